// modhost: the development host on the command line. Every command's options
// are declared here; the commands themselves live in a file each.
#include <CLI/CLI.hpp>

#include "commands.h"

namespace {

// Each Add function registers one subcommand. Its options write straight into an options struct
// that main owns. Its callback, which CLI11 runs only when that subcommand was parsed, stores the
// command's status in exit_code. Both are captured by reference, so they must outlive the parse,
// as main's locals do.
void AddDescribe(CLI::App& app, modhost::DescribeOptions& options, int& exit_code) {
    auto* command = app.add_subcommand("describe", "Print each library's identity, about text and pin table");
    // Without at least one path CLI11 reports the missing argument, and the callback never runs.
    command->add_option("LIB", options.paths, "Module library files (.so or .dll)")->required();
    command->callback([&] { exit_code = modhost::Describe(options); });
}

void AddRender(CLI::App& app, modhost::RenderOptions& options, int& exit_code) {
    auto* command = app.add_subcommand("render", "Render a patch file to a WAV file of float samples");
    command->add_option("PATCH", options.patch, "Patch file (JSON)")->required();
    command->add_option("-o,--output", options.output, "WAV file to write")->required();
    command->add_option("--modules", options.modules, "Folder of the module libraries (default: beside modhost)");
    // seconds stays empty unless given, and then the patch's own "seconds" applies.
    command->add_option("--seconds", options.seconds, "Render this long instead of the patch's \"seconds\"");
    command->callback([&] { exit_code = modhost::Render(options); });
}

void AddResponse(CLI::App& app, modhost::ResponseOptions& options, int& exit_code) {
    auto* command = app.add_subcommand(
        "response", "Frequency response of the filter section a module computes (CSV); the module declares its "
                    "section and controls in its declaration's \"filter_section\"");
    command->add_option("LIB", options.library, "The module library")->required();
    command->add_option("--type", options.request.type, "Filter type: an entry of the type control's list")->required();
    // These are set before the options are added, so any the user leaves out keep 5, 2 and 5
    // volts, as the help texts state.
    options.request.pitch_volts = 5.0;
    options.request.res_volts = 2.0;
    options.request.gain_volts = 5.0;
    command->add_option("--pitch", options.request.pitch_volts, "Pitch or frequency control in volts (default 5)");
    command->add_option("--res", options.request.res_volts, "Resonance control in volts (default 2)");
    command->add_option("--gain", options.request.gain_volts, "Gain control in volts (default 5)");
    command->add_option("--mode", options.request.mode,
                        "Frequency mode: an entry of the mode control's list (default: the declared setting)");
    // capture_default_str shows in the help the value the field holds before parsing, here the
    // request's rate and 256 points.
    command->add_option("--rate", options.request.sample_rate, "Sample rate in Hz")->capture_default_str();
    command->add_option("--points", options.points, "Frequencies (log-spaced)")->capture_default_str();
    command->add_option("-o,--output", options.output, "CSV file to write")->required();
    command->callback([&] { exit_code = modhost::Response(options); });
}

void AddValidate(CLI::App& app, modhost::ValidateOptions& options, int& exit_code) {
    auto* command = app.add_subcommand(
        "validate", "Check each library as a careful host would: descriptions, lifecycle, random sequences, buffers, "
                    "memory, FP state, status protocol, splitting and interleaving");
    // Not required here, unlike describe: --list-checks needs no library, so the callback demands
    // one in every other case.
    command->add_option("LIB", options.paths, "Module library files (.so or .dll)");
    command->add_option("--declaration", options.declaration,
                        "The library's declaration of what the validator allows it (default: NAME.validation.json "
                        "beside the library, if there is one; none: the general rules)");
    command->add_option("--seed", options.seed, "Seed of the first random sequence (a failure names its own)");
    command->add_option("--sequences", options.sequences, "Random sequences per library");
    command->add_option("--cycles", options.cycles, "Create, open and close cycles of each kind");
    command->add_flag("--strict", options.strict,
                      "Also send what a conforming host never sends: sample rates and block sizes no host runs at, "
                      "calls outside the block, wrong pin counts, no callback, opens again and before the open, odd "
                      "event targets, types, time stamps and bursts, unknown opcodes; and the hostile-host check, "
                      "case by case (docs/validation.md)");
    // With delimiter(','), "--hold-back rates,calls" and repeating the option both add names to
    // held_back.
    command->add_option("--hold-back", options.held_back,
                        "With --strict: leave out these hostile classes (rates, block sizes, calls, pin counts, "
                        "no callback, lifecycle, events)")
        ->delimiter(',');
    // PositiveNumber refuses 0 and negatives, so threads stays at least 1.
    command->add_option("--threads", options.threads,
                        "From 2 on, also run that many instances at once, each on a thread of its own, with "
                        "conforming sequences (the threads check, a tenth of --sequences)")
        ->check(CLI::PositiveNumber);
    command->add_flag("--threads-only", options.threads_only,
                      "With --threads: the threads check alone (a build under ThreadSanitizer needs no other)");
    command->add_flag("--denormals", options.denormals,
                      "Instead of the checks, measure the cost per block at normal and at denormal signal levels");
    command->add_flag("--show-sequence", options.show_sequence,
                      "Instead of the checks, print the random sequence of --seed (with --strict as the run had it)");
    command->add_flag("--splitting", options.splitting, "With --show-sequence: the splitting check's sequence");
    command->add_flag("-v,--verbose", options.verbose, "Name each check as it starts");
    command->add_flag("--all-contract-reports", options.all_contract_reports,
                      "Print every contract report the library files, and a count per text (by default one line counts them)");
    command->add_flag("--list-checks", options.list_checks, "Print the name and rule of every check, then stop");
    command->add_option("--check", options.checks, "Run these checks alone (names as --list-checks prints them)")
        ->delimiter(',');
    command->add_option("--skip", options.skipped, "Leave these checks out")->delimiter(',');
    command->add_option("--report", options.report,
                        "Also write the results as JUnit XML to this file (a test suite per library, a test case per check)");
    command->add_option("--timeout", options.timeout,
                        "Seconds a worker may run one sequence, case or check without a sign before it counts as hung")
        ->check(CLI::PositiveNumber);
    // NonNegativeNumber lets 0 through, which the help names as no shrinking.
    command->add_option("--shrink-seconds", options.shrink_seconds,
                        "Seconds spent reducing each failing sequence to a smaller one that still fails (0: none)")
        ->check(CLI::NonNegativeNumber);
    command->add_option("--replay", options.replay,
                        "Replay one case, as a failure's replay line names it, in this process (for a debugger)");
    command->add_flag("--in-process", options.in_process,
                      "Run every check in this process, without worker processes (a crash then ends the run)");
    // An empty group hides the flag from the help. It marks this process as a worker of another
    // run.
    command->add_flag("--worker", options.worker)->group("");  // the worker of another run
    command->callback([&] {
        // CLI11_PARSE catches an error thrown from the callback and exits with its code. Validate
        // thus sees an empty path list only with --list-checks.
        if (options.paths.empty() && !options.list_checks) throw CLI::RequiredError("LIB");
        exit_code = modhost::Validate(options);
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"modhost: load module libraries as the modular host does, describe, render and validate them"};
    // Exactly one subcommand must be given. When the parse succeeds, one command's callback has
    // run and set exit_code.
    app.require_subcommand(1);
    // Paths, not options: "/work/x.dll" is a file under Wine too. Set before
    // the commands are added, which take it over.
    app.allow_windows_style_options(false);
    int exit_code = 0;
    modhost::DescribeOptions describe;
    modhost::RenderOptions render;
    modhost::ResponseOptions response;
    modhost::ValidateOptions validate;
    // The name as the user typed it goes into the replay lines; with argc 0 the default "modhost"
    // stays.
    if (argc > 0) validate.program = argv[0];
    AddDescribe(app, describe, exit_code);
    AddRender(app, render, exit_code);
    AddResponse(app, response, exit_code);
    AddValidate(app, validate, exit_code);
    // On a parse error, --help or a thrown RequiredError, this returns from main with CLI11's own
    // exit code. Otherwise the callback's status is returned below.
    CLI11_PARSE(app, argc, argv);
    return exit_code;
}
