// A module's declaration: what the tools must know about that one module
// beyond its pin descriptions, written by its author in NAME.validation.json
// beside the library, pins named as the module describes them. The host knows
// no module by name: each part of it reads the sections it serves (the
// driver the links it lends, the renderer a filter section's view, the
// validator what it allows the module), and a module without a declaration
// gets none of them.
#ifndef HOST_DRIVER_DECLARATION_FILE_H
#define HOST_DRIVER_DECLARATION_FILE_H

#include <optional>
#include <string>
#include <vector>

#include "declaration_json.h"
#include "declared_pins.h"

namespace host {

class ModuleLibrary;

// Where a library's declaration lies: "dir/delay_damp.dll" gives
// "dir/delay_damp.validation.json".
std::string DeclarationPathBeside(const std::string& library_path);

// The text of the file at `path`; nothing, and `error` naming the path, when
// it cannot be read.
std::optional<std::string> ReadDeclarationText(const std::string& path, std::string* error);

// The declaration beside `library` as JSON, its path in `path`: nothing
// (and no error) where there is none. A file that is there but is no JSON
// object is an error.
std::optional<Json> DeclarationBeside(const ModuleLibrary& library, std::string* path, std::string* error);

// The address input a declaration's "wavetable_pin" names among `pins`, -1
// when it names none. Throws DeclarationFault for a pin the module does not
// describe, or one of another kind.
int32_t DeclaredWavetablePin(const Json& declaration, const std::vector<PinInfo>& pins);

}  // namespace host

#endif
