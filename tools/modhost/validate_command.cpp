// `modhost validate LIB... [--declaration FILE --seed N --sequences N --cycles N --strict --threads N]`:
// runs the validator's catalogue of checks on each library and prints one
// line per check; exits non-zero when any check fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "commands.h"
#include "contract_report_summary.h"
#include "hostile_class_names.h"
#include "terminal.h"
#include "validate_denormals.h"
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
    ProgressLine(const std::string& library, const ContractReportSummary& out) : m_library(library), m_out(out) {}
    ~ProgressLine() { clear(); }
    void show(const std::string& check, int done, int count) {
        // About a hundred updates a check: the terminal is slower than a sequence.
        if (count > 100 && done % (count / 100) != 0 && done != count) return;
        char line[256];
        const int length = std::snprintf(line, sizeof line, "\r  %s: %s %d of %d\033[K", m_library.c_str(),
                                         check.c_str(), done, count);
        if (length > 0) m_out.writeAround(line, std::min(static_cast<size_t>(length), sizeof line - 1));
        m_shown = true;
    }
    void clear() {
        if (m_shown) m_out.writeAround("\r\033[K", 4);
        m_shown = false;
    }

private:
    std::string m_library;
    const ContractReportSummary& m_out;
    bool m_shown = false;
};

}  // namespace

int Validate(const ValidateOptions& arguments) {
    int status = 0;
    std::string unknown;
    const auto classes = validation::HostileClassesWithout(arguments.held_back, &unknown);
    if (!classes) {
        std::cerr << "modhost validate: no hostile class '" << unknown << "'\n";
        return 2;
    }
    if (!arguments.declaration.empty() && arguments.paths.size() != 1) {
        std::cerr << "modhost validate: --declaration belongs to one library; name one\n";
        return 2;
    }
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
        options.threads_only = arguments.threads_only && arguments.threads >= 2;
        options.hostile_classes = *classes;
        if (arguments.verbose) {
            options.progress = [](const std::string& check) { std::cerr << "  .. " << check << "\n"; };
            options.case_progress = [](const std::string& hostile) { std::cerr << "     " << hostile << "\n"; };
        }
        const auto began = std::chrono::steady_clock::now();
        const bool terminal = StandardErrorIsTerminal() && !arguments.verbose;
        ContractReportSummary contract_reports(arguments.all_contract_reports ? -1 : kContractReportsShown);
        ProgressLine progress(path, contract_reports);
        if (terminal)
            options.sequence_progress = [&](const std::string& check, int done, int count) {
                progress.show(check, done, count);
            };
        const validation::LibraryReport report = validation::ValidateLibrary(path, options);
        progress.clear();
        contract_reports.stop();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        for (const std::string& line : validation::FormatReport(report)) std::cout << line << "\n";
        contract_reports.print(std::cout, arguments.all_contract_reports || !report.passed());
        std::cout << (report.passed() ? "passed" : "FAILED") << ": " << path << " (seed " << arguments.seed << ", "
                  << arguments.sequences << " sequences" << (arguments.strict ? ", strict" : "")
                  << (arguments.threads >= 2 ? ", " + std::to_string(arguments.threads) + " threads" : "") << ", " << seconds
                  << " s)\n"
                  << std::flush;
        if (!report.passed()) status = 1;
    }
    return status;
}
}  // namespace modhost
