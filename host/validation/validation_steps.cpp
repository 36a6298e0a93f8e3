/*
 * Maps each Step to the check it is named after through the table kSteps, decides from the options
 * which steps run and how many units each has, and runs one step with settings derived from the
 * options. RunStep wraps a step in a count of sanitizer reports. AbilitiesText and
 * AbilitiesFromText carry what a worker could watch as letters, and ReportChecks turns the tally's
 * outcomes into report lines, marking each left-out check with a reason.
 */
#include "validation_steps.h"

#include <algorithm>

#include "descriptor_checks.h"
#include "hostile_checks.h"
#include "lifecycle_checks.h"
#include "sanitizer_reports.h"
#include "sequence_checks.h"
#include "subnormal_checks.h"
#include "thread_checks.h"
#include "time_budget_checks.h"

namespace validation {

namespace {

struct StepInfo {
    Step step;
    CheckId check;
    bool plays_sequences;  // the driver checks judge its calls
};

// Rows must stay in the order of Step's values, because InfoOf indexes this table by that value; a
// reordered row would hand one step another's check. kCount has no row.
constexpr StepInfo kSteps[] = {
    {Step::kDescriptor, CheckId::kDescriptor, false},   {Step::kPins, CheckId::kPins, false},
    {Step::kLifecycle, CheckId::kLifecycle, false},     {Step::kInstances, CheckId::kInstances, true},
    {Step::kSequences, CheckId::kSequences, true},      {Step::kSplitting, CheckId::kSplitting, true},
    {Step::kInterleaving, CheckId::kInterleaving, true}, {Step::kTimeBudget, CheckId::kTimeBudget, true},
    {Step::kSubnormals, CheckId::kSubnormals, true},     {Step::kHostileHost, CheckId::kHostileHost, true},
    {Step::kThreads, CheckId::kThreads, true},
};

const StepInfo& InfoOf(Step step) { return kSteps[static_cast<size_t>(step)]; }

bool Listed(const std::vector<CheckId>& list, CheckId check) {
    return std::find(list.begin(), list.end(), check) != list.end();
}

}  // namespace

CheckId CheckOf(Step step) { return InfoOf(step).check; }
// The step's name is its check's catalogue name, found through the catalogue's InfoOf for a
// CheckId, not this file's InfoOf for a Step.
const char* NameOf(Step step) { return validation::InfoOf(CheckOf(step)).name; }

// Names are matched against the catalogue names of the steps' checks; with no match *step is left
// untouched and false comes back.
bool StepNamed(const std::string& name, Step* step) {
    for (const StepInfo& info : kSteps) {
        if (name != validation::InfoOf(info.check).name) continue;
        *step = info.step;
        return true;
    }
    return false;
}

// A --skip listing beats --check: a check named in both is not selected. An empty --check list
// selects every check not skipped.
bool Selected(const ValidationOptions& options, CheckId check) {
    if (Listed(options.skipped_checks, check)) return false;
    return options.selected_checks.empty() || Listed(options.selected_checks, check);
}

std::vector<Step> StepsOf(const ValidationOptions& options) {
    std::vector<Step> steps;
    for (const StepInfo& info : kSteps) {
        // These gates hold even for a check named by --check: hostile host and subnormals need
        // --strict, threads needs two threads or more, and a threads-only run keeps just the
        // threads step.
        if ((info.step == Step::kHostileHost || info.step == Step::kSubnormals) && !options.strict) continue;
        if (info.step == Step::kThreads && options.threads < 2) continue;
        if (info.step != Step::kThreads && options.threads_only) continue;
        // A step whose own check is skipped by name never runs, even when a driver check it would
        // play sequences for is selected.
        if (Listed(options.skipped_checks, info.check)) continue;
        bool wanted = Selected(options, info.check);
        // Steps that play sequences also run when any driver check is selected, since those checks
        // judge the calls these steps make.
        if (info.plays_sequences)
            for (CheckId check : DriverChecks()) wanted = wanted || Selected(options, check);
        if (wanted) steps.push_back(info.step);
    }
    return steps;
}

bool HasSequenceUnits(Step step) {
    return step == Step::kSequences || step == Step::kSplitting || step == Step::kInterleaving;
}

// With 100 sequences, sequences has 100 units, splitting 10 and interleaving 5; with 5 sequences
// splitting and interleaving still get one unit each.
int UnitsOf(Step step, const ValidationOptions& options) {
    switch (step) {
        case Step::kSequences: return std::max(1, options.sequences);
        case Step::kSplitting: return std::max(1, options.sequences / 10);
        case Step::kInterleaving: return std::max(1, options.sequences / 20);
        default: return 1;
    }
}

namespace {

// Only the sequence steps honour first_unit: the seed moves up by it and the count shrinks by it,
// so starting at unit 3 of 10 plays seeds seed + 3 to seed + 9.
void RunStepChecks(const Subject& subject, Step step, const ValidationOptions& options, int first_unit,
                   CheckTally& tally, const StepHooks& hooks) {
    SequenceCheckSettings settings;
    settings.seed = options.seed + static_cast<uint64_t>(first_unit);
    settings.strict = options.strict;
    settings.hostile_classes = options.hostile_classes;
    settings.count = UnitsOf(step, options) - first_unit;
    // progress counts units done from 1 within this call; adding first_unit - 1 gives the absolute
    // unit, so the first unit done after starting at 3 is reported as unit 3.
    if (hooks.unit_done) settings.progress = [&](int done, int) { hooks.unit_done(first_unit + done - 1); };
    switch (step) {
        case Step::kDescriptor: CheckDescriptor(subject, tally); break;
        case Step::kPins: CheckPinDescriptions(subject, tally); break;
        // Lifecycle gets at least two cycles; instances gets one per 100 sequences, at least one.
        case Step::kLifecycle: CheckLifecycle(subject, std::max(2, options.cycles), options.seed, tally); break;
        case Step::kInstances:
            CheckSeveralInstances(subject, std::max(1, options.sequences / 100), options.seed, tally);
            break;
        case Step::kSequences: RunRandomSequences(subject, settings, tally); break;
        case Step::kSplitting: RunSplitting(subject, settings, tally); break;
        case Step::kInterleaving: RunInterleaving(subject, settings, tally); break;
        case Step::kTimeBudget:
            // One time-budget sequence per 100 sequences, kept between 2 and 20: 1000 sequences
            // play 10, 50 play 2.
            RunTimeBudget(subject, {options.seed, std::clamp(options.sequences / 100, 2, 20)}, tally);
            break;
        case Step::kSubnormals: {
            SubnormalSettings subnormals;
            subnormals.seed = options.seed;
            // One subnormal sequence per 200 sequences, kept between 2 and 8.
            subnormals.count = std::clamp(options.sequences / 200, 2, 8);
            RunSubnormalOutputs(subject, subnormals, tally);
            break;
        }
        case Step::kHostileHost: {
            HostileSettings hostile;
            hostile.seed = options.seed;
            hostile.repeats = std::max(1, options.hostile_repeats);
            hostile.opens = std::max(2, options.opens);
            hostile.live_instances = std::max(2, options.live_instances);
            hostile.progress = hooks.case_started;
            hostile.classes = options.hostile_classes;
            RunHostileHost(subject, hostile, tally);
            break;
        }
        case Step::kThreads: {
            ThreadCheckSettings threaded;
            threaded.seed = options.seed;
            threaded.threads = options.threads;
            const int sequences = std::max(1, options.sequences / 10);
            // Rounds are the ceiling of the sequence count over the threads: 250 sequences give
            // 25, and on 4 threads (25 + 3) / 4 = 7 rounds, 28 instances in all.
            threaded.rounds = (sequences + options.threads - 1) / options.threads;
            RunThreads(subject, threaded, tally);
            break;
        }
        case Step::kCount: break;
    }
}

}  // namespace

void RunStep(const Subject& subject, Step step, const ValidationOptions& options, int first_unit, CheckTally& tally,
             const StepHooks& hooks) {
    // Reports are counted before and after, so only those raised during this step fail the
    // sanitizer check; without a sanitizer the check is not even marked as run.
    const int64_t reports_before = SanitizerReports();
    RunStepChecks(subject, step, options, first_unit, tally, hooks);
    if (!SanitizerPresent()) return;
    tally.ran(CheckId::kSanitizer);
    const int64_t reports = SanitizerReports() - reports_before;
    // One finding stands for all of the step's reports: with three, the text is
    // FirstSanitizerReport's followed by " and 2 more report(s)".
    if (reports > 0)
        tally.failed(CheckId::kSanitizer, FirstSanitizerReport() +
                                              (reports > 1 ? " and " + std::to_string(reports - 1) + " more report(s)" : ""));
}

RunAbilities AbilitiesOf(const Subject& subject) {
    RunAbilities abilities;
    abilities.heap = subject.countable.heap;
    abilities.blocking = subject.countable.blocking;
    abilities.sanitizer = SanitizerPresent();
    return abilities;
}

// One letter per ability in the order h, b, s; with none the text is "-", which AbilitiesFromText
// reads back as all false because it holds none of the letters.
std::string AbilitiesText(const RunAbilities& abilities) {
    std::string text;
    if (abilities.heap) text += 'h';
    if (abilities.blocking) text += 'b';
    if (abilities.sanitizer) text += 's';
    return text.empty() ? "-" : text;
}

RunAbilities AbilitiesFromText(const std::string& text) {
    RunAbilities abilities;
    abilities.heap = text.find('h') != std::string::npos;
    abilities.blocking = text.find('b') != std::string::npos;
    abilities.sanitizer = text.find('s') != std::string::npos;
    return abilities;
}

// Walks the catalogue in its order; outcomes must hold an entry for every CheckId, since at()
// throws otherwise. Each matching rule below overwrites the reason of the one before, so a
// hostile-host check in a non-strict threads-only run reads "threads-only run".
std::vector<CheckReport> ReportChecks(const std::vector<CheckOutcome>& outcomes, const ValidationOptions& options,
                                      const RunAbilities& abilities) {
    std::vector<CheckReport> checks;
    for (const CheckInfo& info : Catalogue()) {
        CheckReport check;
        check.id = info.id;
        check.outcome = outcomes.at(static_cast<size_t>(info.id));
        if (info.id == CheckId::kMemory && !abilities.heap) {
            check.skipped = true;
            check.skip_reason = "heap traffic cannot be counted in this build";
        }
        if (info.id == CheckId::kAudioPathCalls && !abilities.blocking) {
            check.skipped = true;
            check.skip_reason = "locks, sleeps and file I/O cannot be counted in this build";
        }
        if (info.id == CheckId::kSanitizer && !abilities.sanitizer) {
            check.skipped = true;
            check.skip_reason = "no sanitizer in this process";
            check.listed = false;
        }
        if ((info.id == CheckId::kHostileHost || info.id == CheckId::kSubnormals) && !options.strict) {
            check.skipped = true;
            check.skip_reason = "strict runs only (--strict)";
        }
        if (info.id == CheckId::kThreads && options.threads < 2) {
            check.skipped = true;
            check.skip_reason = "runs with --threads 2 or more only";
            check.listed = false;
        }
        if (info.id != CheckId::kThreads && info.id != CheckId::kSanitizer && options.threads_only) {
            check.skipped = true;
            check.skip_reason = "threads-only run";
            check.listed = false;
        }
        // Selection is judged only when no rule above skipped the check; one left out by --skip
        // stays listed, one merely not picked by --check is hidden.
        if (!Selected(options, info.id) && !check.skipped) {
            check.skipped = true;
            const bool by_name = Listed(options.skipped_checks, info.id);
            check.skip_reason = by_name ? "left out (--skip)" : "not selected (--check)";
            check.listed = by_name;
        }
        // A replay runs one case: only what it ran is its report.
        if (options.replaying && !check.outcome.ran) {
            check.skipped = true;
            check.listed = false;
        }
        checks.push_back(check);
    }
    return checks;
}

}  // namespace validation
