// A patch's shape, checked before anything is built: every key, at every
// level, is one the reader knows, and every value of the type its key wants.
// A misspelt key would otherwise be ignored and the patch rendered with a
// default the user never chose. docs/schema/patch.schema.json says the same
// for editors; a test holds the two to the same table of patches.
//
// A user's own notes go in "description" (the patch) and "comment" (the
// patch, an instance, an automation entry); "$schema" names the schema for
// an editor. Nothing else is free.
#ifndef HOST_RENDER_PATCH_SHAPE_H
#define HOST_RENDER_PATCH_SHAPE_H

#include <string>

#include <nlohmann/json.hpp>

#include "json_locations.h"

namespace host {

// Where a patch's errors point: "FILE:LINE:COLUMN: /json/pointer: what".
class PatchPlaces {
public:
    PatchPlaces(std::string file, const std::string& text);
    // At the value under `pointer`, or at its member's name (an unknown key).
    [[noreturn]] void fail(const std::string& pointer, const std::string& what) const;
    [[noreturn]] void failAtName(const std::string& pointer, const std::string& what) const;
    // An error with no one place: "FILE: what".
    [[noreturn]] void failInFile(const std::string& what) const;

private:
    [[noreturn]] void failAt(TextPosition position, const std::string& pointer, const std::string& what) const;
    std::string m_file;
    JsonLocations m_locations;
};

// Throws PatchError at the first key or value out of shape.
void CheckPatchShape(const nlohmann::json& root, const PatchPlaces& places);

}  // namespace host

#endif
