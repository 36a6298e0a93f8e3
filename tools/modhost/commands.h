// The modhost commands: what each takes from the command line, and the
// routine that runs it. Only main.cpp knows the command-line parser, so that
// its templates are compiled once.
#ifndef TOOLS_MODHOST_COMMANDS_H
#define TOOLS_MODHOST_COMMANDS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "section_response.h"

namespace modhost {

// `modhost describe LIB...`: identity, about text and pin table.
struct DescribeOptions {
    std::vector<std::string> paths;
};
int Describe(const DescribeOptions& options);

// `modhost render PATCH -o OUT.wav`: runs a patch file into a WAV file.
struct RenderOptions {
    std::string patch;
    std::string output;
    std::string modules;
    std::optional<double> seconds;
};
int Render(const RenderOptions& options);

// `modhost response LIB --type NAME ... -o OUT.csv`: a filter section's response.
struct ResponseOptions {
    std::string library;
    std::string output;
    host::SectionRequest request;
    int points = 256;
};
int Response(const ResponseOptions& options);

// `modhost validate LIB... [--seed N --sequences N --strict --threads N]`: the validator.
struct ValidateOptions {
    std::vector<std::string> paths;
    std::string declaration;  // the one library's declaration; empty: the file beside each library, if any
    uint64_t seed = 1;
    int sequences = 10000;
    int cycles = 1000;
    bool strict = false;
    int threads = 1;  // instances at once, each on a thread of its own (the threads check from 2 on)
    bool threads_only = false;
    bool denormals = false;
    bool verbose = false;
    bool show_sequence = false;
    bool splitting = false;
    std::vector<std::string> held_back;  // hostile classes left out
    bool all_contract_reports = false;   // print every report the library files, not the first few
    std::vector<std::string> checks;     // run these checks alone (none: every one)
    std::vector<std::string> skipped;    // leave these checks out
    bool list_checks = false;
    std::string report;                  // JUnit XML written here
    std::string replay;                  // one case, in this process
    bool in_process = false;             // no worker processes
    bool worker = false;                 // a worker of another run (validation_worker.h)
    double timeout = 60.0;               // a worker silent this long hangs
    double shrink_seconds = 20.0;        // per failing sequence
    std::string program = "modhost";     // as the user called it, for the replay lines
};
int Validate(const ValidateOptions& options);

}  // namespace modhost

#endif
