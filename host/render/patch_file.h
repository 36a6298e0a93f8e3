// A patch in JSON: module libraries, instances with pin values by pin name,
// connections, automation, sample rate, block size and length.
//
//   {
//     "sample_rate": 44100, "block_size": 256, "seconds": 4,
//     "modules": {
//       "osc":    {"library": "multi_osc", "pins": {"Pitch": 0.0, "Wave1": "Saw"}},
//       "engine": {"library": "builtin:filter_engine"}
//     },
//     "connections": [["osc.Out", "engine.Audio In"]],
//     "automation": [{"time": 2.0, "pin": "osc.Pitch", "value": 1.0}],
//     "outputs": ["engine.Audio Out"]
//   }
//
// "builtin:filter_engine" and "builtin:mixer" name the host's own modules.
// Sample pin values are in volts (10 V is 1.0), or a signal:
// {"ramp": [from_volts, to_volts]} across the patch, {"sine": {"hz": 0.5,
// "volts": 5, "offset": 0}}; choice pins take an entry's text or its number.
// The link pin a module's declaration names is given the host's wavetable set.
//
// Every key is known or refused (patch_shape.h): "description" and "comment"
// hold a user's notes, "$schema" names docs/schema/patch.schema.json for an
// editor. Errors read "FILE:LINE:COLUMN: /json/pointer: what".
#ifndef HOST_RENDER_PATCH_FILE_H
#define HOST_RENDER_PATCH_FILE_H

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "patch_graph.h"

namespace host {

// Says which file, instance and pin a patch is wrong about.
class PatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Patch {
    std::vector<std::unique_ptr<ModuleLibrary>> libraries;  // outlive the graph
    std::unique_ptr<PatchGraph> graph;
    int64_t length_samples = 0;
    float sample_rate = 44100.0f;
    std::vector<std::string> output_names;  // "node.pin", one per tap
};

struct PatchLoadOptions {
    std::string module_directory;  // where library names are looked up
    // The patch's length instead of its "seconds" (ramps span this length).
    std::optional<double> seconds;
    bool keep_taps = true;  // the graph keeps every output sample (off for streaming)
};

// The limits a patch's numbers must keep.
inline constexpr double kLongestPatchSeconds = 86400.0;  // a day
inline constexpr int32_t kLargestBlockSize = 65536;

// Reads and builds a patch, opened and ready to process. Throws PatchError.
Patch LoadPatch(const std::string& path, const PatchLoadOptions& options);
Patch LoadPatchText(const std::string& text, const std::string& file_name, const PatchLoadOptions& options);

}  // namespace host

#endif
