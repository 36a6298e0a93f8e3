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
    std::vector<std::string> held_back;  // hostile classes left out
};

// The classes a strict run sends: every one but those named.
bool HostileClassesBut(const std::vector<std::string>& names, validation::HostileClasses* classes) {
    *classes = validation::kEveryHostileClass;
    for (const std::string& name : names) {
        bool known = false;
        for (unsigned c = 0; c < static_cast<unsigned>(validation::HostileClass::kCount); ++c) {
            const auto hostile = static_cast<validation::HostileClass>(c);
            if (name != validation::NameOf(hostile)) continue;
            *classes &= ~validation::ClassBit(hostile);
            known = true;
        }
        if (!known) {
            std::cerr << "modhost validate: no hostile class '" << name << "'\n";
            return false;
        }
    }
    return true;
}

int Validate(const ValidateArguments& arguments) {
    int status = 0;
    validation::HostileClasses classes;
    if (!HostileClassesBut(arguments.held_back, &classes)) return 2;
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
        options.hostile_classes = classes;
        if (arguments.verbose) {
            options.progress = [](const std::string& check) { std::cerr << "  .. " << check << "\n"; };
            options.case_progress = [](const std::string& hostile) { std::cerr << "     " << hostile << "\n"; };
        }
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
                      "Also send what a conforming host never sends: sample rates and block sizes no host runs at, "
                      "calls outside the block, wrong pin counts, no callback, opens again and before the open, odd "
                      "event targets, types, time stamps and bursts, unknown opcodes; and the hostile-host check, "
                      "case by case (docs/validation.md)");
    command->add_option("--hold-back", arguments->held_back,
                        "With --strict: leave out these hostile classes (rates, block sizes, calls, pin counts, "
                        "no callback, lifecycle, events)")
        ->delimiter(',');
    command->add_flag("--denormals", arguments->denormals,
                      "Instead of the checks, measure the cost per block at normal and at denormal signal levels");
    command->add_flag("--show-sequence", arguments->show_sequence,
                      "Instead of the checks, print the random sequence of --seed (with --strict as the run had it)");
    command->add_flag("--splitting", arguments->splitting, "With --show-sequence: the splitting check's sequence");
    command->add_flag("-v,--verbose", arguments->verbose, "Name each check as it starts");
    command->callback([arguments, &exit_code] { exit_code |= Validate(*arguments); });
}

}  // namespace modhost
