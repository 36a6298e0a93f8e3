/*
 * Validates one module library in this process and turns the result into report lines and counts.
 * ValidateLibrary sets the library up, runs each step into one shared CheckTally, then takes one
 * outcome per catalogue entry and passes them to ReportChecks. FormatReport and CountChecks read
 * the LibraryReport with the same precedence: a set-up error first, then skipped, then failed,
 * then passed. ShowSequence uses the same set-up to list a seed's sequence without running it.
 */
#include "validator.h"

#include <algorithm>

#include "sequence_checks.h"
#include "validation_setup.h"
#include "validation_steps.h"

namespace validation {

// A set-up error fails the report even with no checks. Otherwise a skipped check counts as
// passing, and an empty check list passes because all_of is true on an empty range.
bool LibraryReport::passed() const {
    if (!error.empty()) return false;
    return std::all_of(checks.begin(), checks.end(),
                       [](const CheckReport& check) { return check.skipped || check.outcome.failures == 0; });
}

LibraryReport ValidateLibrary(const std::string& path, const ValidationOptions& options) {
    LibraryReport report;
    report.path = path;
    // The library can exist while the set-up is not ready, so the identifier is taken before the
    // readiness test; this lets FormatReport name it in the set-up failure line.
    const ValidationSetup setup = SetUpValidation(path, options.declaration);
    if (setup.library) report.identifier = setup.library->identity().identifier;
    if (!setup.ready()) {
        report.error = setup.error;
        return report;
    }
    const Subject subject = SubjectOf(setup);

    CheckTally tally;
    // Every step adds to the one tally, so a check fed by several steps sums their runs and
    // failures.
    for (Step step : StepsOf(options)) {
        const std::string name = NameOf(step);
        if (options.progress) options.progress(name);
        StepHooks hooks;
        hooks.case_started = options.case_progress;
        const int units = UnitsOf(step, options);
        // The hook captures `name` and `units` by reference; they are locals of this iteration and
        // stay valid only while RunStep runs this step. The zero-based unit is reported one-based:
        // unit 0 of 1000 is told as 1 of 1000.
        if (options.sequence_progress && HasSequenceUnits(step))
            hooks.unit_done = [&](int unit) { options.sequence_progress(name, unit + 1, units); };
        RunStep(subject, step, options, 0, tally, hooks);
    }
    std::vector<CheckOutcome> outcomes;
    // Outcomes follow catalogue order, one per entry, including checks that no step touched.
    for (const CheckInfo& info : Catalogue()) outcomes.push_back(tally.outcome(info.id));
    report.checks = ReportChecks(outcomes, options, AbilitiesOf(subject));
    return report;
}

std::vector<std::string> ShowSequence(const std::string& path, const std::string& declaration, uint64_t seed,
                                      bool strict, bool splitting) {
    const ValidationSetup setup = SetUpValidation(path, declaration);
    // On a failed set-up, the only line returned is the error text.
    if (!setup.ready()) return {setup.error};
    const Subject subject = SubjectOf(setup);
    const Sequence sequence = SequenceForSeed(
        subject, seed, splitting ? SequenceStyle::kSplittable : SequenceStyle::kAnything, strict && !splitting);
    std::vector<std::string> lines{sequence.describe()};
    // Adds one line per input pin; the sequence's per-pin arrays are indexed by the pin's own
    // index.
    for (const host::PinInfo& pin : subject.pins)
        if (pin.isInput())
            lines.push_back("  open: pin " + std::to_string(pin.index) + " '" + pin.name + "' status " +
                            std::to_string(sequence.initial_status[pin.index]) + " with " +
                            sequence.initial[pin.index].describe());
    for (const Action& action : sequence.actions)
        lines.push_back("  clock " + std::to_string(action.clock) + ": " + action.describe());
    return lines;
}

std::vector<std::string> FormatReport(const LibraryReport& report) {
    std::vector<std::string> lines;
    // The identifier is used when present; an empty one falls back to the path.
    const std::string who = report.identifier.empty() ? report.path : report.identifier;
    if (!report.error.empty()) {
        lines.push_back("FAIL  " + who + "  set-up: " + report.error);
        return lines;
    }
    for (const CheckReport& check : report.checks) {
        // Unlisted checks produce no line, although they are still in `checks`.
        if (!check.listed) continue;
        const char* name = InfoOf(check.id).name;
        const CheckOutcome& outcome = check.outcome;
        if (check.skipped) {
            lines.push_back("SKIP  " + who + "  " + name + ": " + check.skip_reason);
        } else if (outcome.failures > 0) {
            lines.push_back("FAIL  " + who + "  " + name + ": " + DescribeFailure(outcome));
            for (const std::string& detail : check.details) lines.push_back("      " + detail);
        } else {
            std::string line = "PASS  " + who + "  " + name + "  (" + std::to_string(outcome.runs) + " runs";
            // For example, 5 runs with cases ("a", 2) and ("b", 3) give "PASS  who  name  (5 runs:
            // a 2, b 3)".
            for (size_t i = 0; i < outcome.cases.size(); ++i)
                line += (i == 0 ? ": " : ", ") + outcome.cases[i].first + " " + std::to_string(outcome.cases[i].second);
            lines.push_back(line + ")");
        }
    }
    return lines;
}

std::string DescribeFailure(const CheckOutcome& outcome) {
    std::string line;
    // For example, seed 7 with 3 failures gives "seed 7: <first> [3 failures]"; with a single
    // failure the bracket is left off.
    if (outcome.seeded) line += "seed " + std::to_string(outcome.seed) + ": ";
    line += outcome.first_failure;
    if (outcome.failures > 1) line += " [" + std::to_string(outcome.failures) + " failures]";
    return line;
}

ReportCounts CountChecks(const LibraryReport& report) {
    ReportCounts counts;
    // A set-up error counts as one failed check and one finding, whatever `checks` holds.
    if (!report.error.empty()) {
        counts.failed = 1;
        counts.findings = 1;
        return counts;
    }
    for (const CheckReport& check : report.checks) {
        if (!check.listed) continue;
        if (check.skipped) {
            ++counts.skipped;
        } else if (check.outcome.failures > 0) {
            ++counts.failed;
            // A check with 4 failures adds 1 to `failed` and 4 to `findings`.
            counts.findings += check.outcome.failures;
        } else {
            ++counts.passed;
        }
    }
    return counts;
}

}  // namespace validation
