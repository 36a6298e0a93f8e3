// `modhost validate LIB... [--seed N --sequences N --cycles N --strict]`:
// runs the validator's catalogue of checks on each library and prints one
// line per check; exits non-zero when any check fails.
#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>
#include <memory>

#include "commands.h"
#include "validate_denormals.h"
#include "validator.h"

namespace modhost {

namespace {
struct ValidateArguments {
    std::vector<std::string> paths;
    uint64_t seed = 1;
    int sequences = 10000;
    int cycles = 1000;
    bool strict = false;
    bool denormals = false;
    bool verbose = false;
    bool show_sequence = false;
    bool splitting = false;
};

int Validate(const ValidateArguments& arguments) {
    int status = 0;
    for (const std::string& path : arguments.paths) {
        if (arguments.show_sequence) {
            for (const std::string& line :
                 validation::ShowSequence(path, arguments.seed, arguments.strict, arguments.splitting))
                std::cout << line << "\n";
            continue;
        }
        if (arguments.denormals) {
            status |= RunDenormalBenchmark(path, std::cout);
            continue;
        }
        validation::ValidationOptions options;
        options.seed = arguments.seed;
        options.sequences = arguments.sequences;
        options.cycles = arguments.cycles;
        options.strict = arguments.strict;
        if (arguments.verbose) options.progress = [](const std::string& check) { std::cerr << "  .. " << check << "\n"; };
        const auto began = std::chrono::steady_clock::now();
        const validation::LibraryReport report = validation::ValidateLibrary(path, options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        for (const std::string& line : validation::FormatReport(report)) std::cout << line << "\n";
        std::cout << (report.passed() ? "passed" : "FAILED") << ": " << path << " (seed " << arguments.seed << ", "
                  << arguments.sequences << " sequences" << (arguments.strict ? ", strict" : "") << ", " << seconds
                  << " s)\n"
                  << std::flush;
        if (!report.passed()) status = 1;
    }
    return status;
}
}  // namespace

void AddValidateCommand(CLI::App& app, int& exit_code) {
    auto arguments = std::make_shared<ValidateArguments>();
    auto* command = app.add_subcommand(
        "validate", "Check each library as a careful host would: descriptions, lifecycle, random sequences, buffers, "
                    "memory, FP state, status protocol, splitting and interleaving");
    command->add_option("LIB", arguments->paths, "Module library files (.so or .dll)")->required();
    command->add_option("--seed", arguments->seed, "Seed of the first random sequence (a failure names its own)");
    command->add_option("--sequences", arguments->sequences, "Random sequences per library");
    command->add_option("--cycles", arguments->cycles, "Create, open and close cycles of each kind");
    command->add_flag("--strict", arguments->strict,
                      "Also send what a conforming host never sends: odd statuses and event types, events on outputs, "
                      "unknown opcodes, empty calls, rate and block size after the open");
    command->add_flag("--denormals", arguments->denormals,
                      "Instead of the checks, measure the cost per block at normal and at denormal signal levels");
    command->add_flag("--show-sequence", arguments->show_sequence,
                      "Instead of the checks, print the random sequence of --seed (with --strict as the run had it)");
    command->add_flag("--splitting", arguments->splitting, "With --show-sequence: the splitting check's sequence");
    command->add_flag("-v,--verbose", arguments->verbose, "Name each check as it starts");
    command->callback([arguments, &exit_code] { exit_code |= Validate(*arguments); });
}

}  // namespace modhost
