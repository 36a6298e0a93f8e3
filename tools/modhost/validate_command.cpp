// `modhost validate LIB... [--declaration FILE --seed N --sequences N --cycles N --strict --threads N]`:
// runs the validator's catalogue of checks on each library, in worker
// processes that a crash or a hang of the module ends instead of the run,
// and prints each finding as it comes, one line per check and a closing
// line; exits non-zero when any check fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "commands.h"
#include "contract_report_summary.h"
#include "hostile_class_names.h"
#include "isolated_validation.h"
#include "junit_report.h"
#include "replay_case.h"
#include "terminal.h"
#include "validate_denormals.h"
#include "validate_isolation.h"
#include "validation_setup.h"
#include "validation_steps.h"
#include "validation_worker.h"
#include "validator.h"

namespace modhost {

namespace {
// Contract reports shown as they come; the rest are counted. A passing run
// shows none: they are the module's answers to what the validator sends on
// purpose, and the summary counts them in one line.
constexpr int64_t kContractReportsShown = 0;

// One line on the terminal, rewritten as a long run goes on (10^5 strict
// sequences take minutes), and cleared before the report.
class ProgressLine {
public:
    // Writes go through the contract report summary rather than straight to standard error. The
    // summary is held by reference, so it must outlive this line.
    ProgressLine(const std::string& library, const ContractReportSummary& out) : m_library(library), m_out(out) {}
    ~ProgressLine() { clear(); }
    void show(const std::string& check, int done, int count) {
        // About a hundred updates a check: the terminal is slower than a sequence.
        if (count > 100 && done % (count / 100) != 0 && done != count) return;
        char line[256];
        // The leading carriage return goes back to the start of the line, and the trailing escape
        // erases what is left of a longer earlier line.
        const int length = std::snprintf(line, sizeof line, "\r  %s: %s %d of %d\033[K", m_library.c_str(),
                                         check.c_str(), done, count);
        // snprintf returns the length it would have written, so it is capped to what the buffer
        // holds. A 300-character line is passed as 255 bytes.
        if (length > 0) m_out.writeAround(line, std::min(static_cast<size_t>(length), sizeof line - 1));
        m_shown = true;
    }
    void clear() {
        // The four bytes are the carriage return and the three-byte erase-line escape. Nothing is
        // written unless show() wrote first.
        if (m_shown) m_out.writeAround("\r\033[K", 4);
        m_shown = false;
    }

private:
    std::string m_library;
    const ContractReportSummary& m_out;
    bool m_shown = false;
};

}  // namespace

namespace {

// Appends the id of every catalogue entry whose name matches. There is no break, so a name that
// occurs twice in the catalogue adds both. It stops at the first unknown name, and ids already
// appended stay in place.
bool ChecksNamed(const std::vector<std::string>& names, std::vector<validation::CheckId>* checks) {
    for (const std::string& name : names) {
        bool known = false;
        for (const validation::CheckInfo& info : validation::Catalogue()) {
            if (name != info.name) continue;
            checks->push_back(info.id);
            known = true;
        }
        if (!known) {
            std::cerr << "modhost validate: no check '" << name << "' (--list-checks names them)\n";
            return false;
        }
    }
    return true;
}

// One case in this process: the report of the checks it ran.
validation::LibraryReport ReplayCase(const std::string& path, const validation::ValidationOptions& options,
                                     const validation::ReplayCase& replay) {
    validation::LibraryReport report;
    report.path = path;
    // A setup that fails still records the library's identifier if the library loaded, so the
    // report can name it next to the error.
    const validation::ValidationSetup setup = validation::SetUpValidation(path, options.declaration);
    if (setup.library) report.identifier = setup.library->identity().identifier;
    if (!setup.ready()) {
        report.error = setup.error;
        return report;
    }
    const validation::Subject subject = validation::SubjectOf(setup);
    // Only the sequences step prints its case, flushed before the replay runs, so the description
    // survives a crash inside the module.
    if (replay.step == validation::Step::kSequences)
        std::cout << "case: " << validation::SequenceOfCase(subject, replay, options).describe() << "\n" << std::flush;
    validation::CheckTally tally;
    validation::ReplayInProcess(subject, replay, options, tally);
    std::vector<validation::CheckOutcome> outcomes;
    // One outcome per catalogue entry, in catalogue order, including checks this case never
    // touched.
    for (const validation::CheckInfo& info : validation::Catalogue()) outcomes.push_back(tally.outcome(info.id));
    report.checks = validation::ReportChecks(outcomes, options, validation::AbilitiesOf(subject));
    return report;
}

void PrintClosingLine(const validation::LibraryReport& report, const ValidateOptions& arguments, double seconds) {
    const validation::ReportCounts counts = validation::CountChecks(report);
    // The threads text is a temporary string whose c_str stays valid until the end of this full
    // expression, which covers the printf call.
    std::printf("%s: %s: %d checks passed, %d failed, %d skipped; %lld finding%s (seed %llu, %d sequences%s%s) in %.1f s\n",
                report.passed() ? "passed" : "FAILED", report.path.c_str(), counts.passed, counts.failed,
                counts.skipped, static_cast<long long>(counts.findings), counts.findings == 1 ? "" : "s",
                static_cast<unsigned long long>(arguments.seed), arguments.sequences, arguments.strict ? ", strict" : "",
                arguments.threads >= 2 ? (", " + std::to_string(arguments.threads) + " threads").c_str() : "",
                seconds);
    std::fflush(stdout);
}

}  // namespace

int Validate(const ValidateOptions& arguments) {
    // Every line reaches its reader as it is written, so that a run killed
    // from outside leaves what it found.
    std::cout << std::unitbuf;
    if (arguments.list_checks) {
        for (const validation::CheckInfo& info : validation::Catalogue())
            std::printf("%-16s %s\n", info.name, info.description);
        return 0;
    }
    int status = 0;
    std::string unknown;
    // Invalid arguments exit with status 2, and failed checks with status 1.
    const auto classes = validation::HostileClassesWithout(arguments.held_back, &unknown);
    if (!classes) {
        std::cerr << "modhost validate: no hostile class '" << unknown << "'\n";
        return 2;
    }
    // A declaration given explicitly applies to one library, so it is refused when zero or several
    // paths are named.
    if (!arguments.declaration.empty() && arguments.paths.size() != 1) {
        std::cerr << "modhost validate: --declaration belongs to one library; name one\n";
        return 2;
    }
    std::vector<validation::CheckId> selected;
    std::vector<validation::CheckId> skipped;
    if (!ChecksNamed(arguments.checks, &selected) || !ChecksNamed(arguments.skipped, &skipped)) return 2;
    validation::ReplayCase replay;
    if (!arguments.replay.empty()) {
        std::string error;
        if (!validation::ParseReplayCase(arguments.replay, &replay, &error)) {
            std::cerr << "modhost validate: --replay: " << error << "\n";
            return 2;
        }
    }
    std::vector<TimedReport> reports;
    for (const std::string& path : arguments.paths) {
        if (arguments.show_sequence) {
            for (const std::string& line :
                 validation::ShowSequence(path, arguments.declaration, arguments.seed, arguments.strict,
                                         arguments.splitting))
                std::cout << line << "\n";
            continue;
        }
        if (arguments.denormals) {
            status |= RunDenormalBenchmark(path, arguments.declaration, std::cout);
            continue;
        }
        validation::ValidationOptions options;
        options.declaration = arguments.declaration;
        options.seed = arguments.seed;
        options.sequences = arguments.sequences;
        options.cycles = arguments.cycles;
        options.strict = arguments.strict;
        options.threads = arguments.threads;
        // Threads-only is dropped unless at least two threads were asked for.
        options.threads_only = arguments.threads_only && arguments.threads >= 2;
        options.hostile_classes = *classes;
        options.selected_checks = selected;
        options.skipped_checks = skipped;
        // A worker returns on the first path, so a worker invocation handles exactly one library.
        if (arguments.worker) return validation::RunValidationWorker(path, options, std::cin);
        if (arguments.verbose) {
            options.progress = [](const std::string& check) { std::cerr << "  .. " << check << "\n"; };
            options.case_progress = [](const std::string& hostile) { std::cerr << "     " << hostile << "\n"; };
        }
        const auto began = std::chrono::steady_clock::now();
        // Verbose mode already writes per-check lines to standard error, so the rewritten progress
        // line is used only when verbose is off.
        const bool terminal = StandardErrorIsTerminal() && !arguments.verbose;
        ContractReportSummary contract_reports(arguments.all_contract_reports ? -1 : kContractReportsShown);
        // Declared after contract_reports so it is destroyed first. Its destructor's clear() then
        // still writes through a live summary.
        ProgressLine progress(path, contract_reports);
        if (terminal)
            options.sequence_progress = [&](const std::string& check, int done, int count) {
                progress.show(check, done, count);
            };
        validation::LibraryReport report;
        // Replay runs one case in this process, in_process runs the whole catalogue here, and
        // otherwise worker processes run it, so a crash or hang ends a worker rather than the run.
        if (!arguments.replay.empty()) {
            options.replaying = true;
            report = ReplayCase(path, options, replay);
        } else if (arguments.in_process) {
            report = validation::ValidateLibrary(path, options);
        } else {
            validation::IsolationSettings isolation;
            isolation.worker = WorkerCommand(arguments, path);
            isolation.timeout_seconds = arguments.timeout;
            isolation.shrink_seconds = arguments.shrink_seconds;
            isolation.replay_command = [&](const std::string& code) { return ReplayCommand(arguments, path, code); };
            isolation.found = [&](const std::string& finding) {
                // The partial progress line is erased first, so the finding starts on a clean
                // line.
                progress.clear();
                std::cout << "found: " << finding << "\n";
            };
            isolation.error_line = [](const std::string& line) { std::cerr << line << "\n"; };
            report = validation::ValidateInWorkers(path, options, isolation);
        }
        // The progress line is erased and the summary stopped before the report is printed, so
        // neither interleaves with it.
        progress.clear();
        contract_reports.stop();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        for (const std::string& line : validation::FormatReport(report)) std::cout << line << "\n";
        // Individual contract reports are printed when asked for or when the library failed. A
        // passing run gets the count only.
        contract_reports.print(std::cout, arguments.all_contract_reports || !report.passed());
        PrintClosingLine(report, arguments, seconds);
        // A failure sets status 1, but the loop goes on to the remaining libraries.
        if (!report.passed()) status = 1;
        reports.push_back({report, seconds});
    }
    if (!arguments.report.empty()) {
        std::ofstream out(arguments.report);
        WriteJUnitReport(reports, out);
        // The stream state is tested after writing, so a failed open or write both exit with 2,
        // overriding the check status.
        if (!out) {
            std::cerr << "modhost validate: cannot write " << arguments.report << "\n";
            return 2;
        }
    }
    return status;
}
}  // namespace modhost
