#include "validator.h"

#include <algorithm>

#include "descriptor_checks.h"
#include "hostile_checks.h"
#include "lifecycle_checks.h"
#include "sanitizer_reports.h"
#include "sequence_checks.h"
#include "subnormal_checks.h"
#include "thread_checks.h"
#include "time_budget_checks.h"
#include "validation_setup.h"

namespace validation {

bool LibraryReport::passed() const {
    if (!error.empty()) return false;
    return std::all_of(checks.begin(), checks.end(),
                       [](const CheckReport& check) { return check.skipped || check.outcome.failures == 0; });
}

LibraryReport ValidateLibrary(const std::string& path, const ValidationOptions& options) {
    LibraryReport report;
    report.path = path;
    const ValidationSetup setup = SetUpValidation(path, options.declaration);
    if (setup.library) report.identifier = setup.library->identity().identifier;
    if (!setup.ready()) {
        report.error = setup.error;
        return report;
    }
    const Subject subject = SubjectOf(setup);
    const int64_t sanitizer_reports_before = SanitizerReports();

    std::string current_check;
    auto announce = [&](CheckId id) {
        current_check = InfoOf(id).name;
        if (options.progress) options.progress(current_check);
    };
    CheckTally tally;
    SequenceCheckSettings settings;
    settings.seed = options.seed;
    settings.strict = options.strict;
    settings.hostile_classes = options.hostile_classes;
    if (options.sequence_progress)
        settings.progress = [&](int done, int count) { options.sequence_progress(current_check, done, count); };

    // A threads-only run leaves out every single-threaded check: what it is
    // for, a race, needs instances on several threads.
    if (!options.threads_only) {
        announce(CheckId::kDescriptor);
        CheckDescriptor(subject, tally);
        announce(CheckId::kPins);
        CheckPinDescriptions(subject, tally);
        announce(CheckId::kLifecycle);
        CheckLifecycle(subject, std::max(2, options.cycles), options.seed, tally);
        announce(CheckId::kInstances);
        CheckSeveralInstances(subject, std::max(1, options.sequences / 100), options.seed, tally);
        announce(CheckId::kSequences);
        settings.count = std::max(1, options.sequences);
        RunRandomSequences(subject, settings, tally);
        announce(CheckId::kSplitting);
        settings.count = std::max(1, options.sequences / 10);
        RunSplitting(subject, settings, tally);
        announce(CheckId::kInterleaving);
        settings.count = std::max(1, options.sequences / 20);
        RunInterleaving(subject, settings, tally);
        announce(CheckId::kTimeBudget);
        RunTimeBudget(subject, {options.seed, std::clamp(options.sequences / 100, 2, 20)}, tally);
        if (options.strict) {
            announce(CheckId::kSubnormals);
            SubnormalSettings subnormals;
            subnormals.seed = options.seed;
            subnormals.count = std::clamp(options.sequences / 200, 2, 8);
            RunSubnormalOutputs(subject, subnormals, tally);
            announce(CheckId::kHostileHost);
            HostileSettings hostile;
            hostile.seed = options.seed;
            hostile.repeats = std::max(1, options.hostile_repeats);
            hostile.opens = std::max(2, options.opens);
            hostile.live_instances = std::max(2, options.live_instances);
            hostile.progress = options.case_progress;
            hostile.classes = options.hostile_classes;
            RunHostileHost(subject, hostile, tally);
        }
    }
    if (options.threads >= 2) {
        announce(CheckId::kThreads);
        ThreadCheckSettings threaded;
        threaded.seed = options.seed;
        threaded.threads = options.threads;
        const int sequences = std::max(1, options.sequences / 10);
        threaded.rounds = (sequences + options.threads - 1) / options.threads;
        RunThreads(subject, threaded, tally);
    }
    const bool sanitizer = SanitizerPresent();
    if (sanitizer) {
        tally.ran(CheckId::kSanitizer);
        const int64_t reports = SanitizerReports() - sanitizer_reports_before;
        if (reports > 0)
            tally.failed(CheckId::kSanitizer, FirstSanitizerReport() + (reports > 1 ? " and " + std::to_string(reports - 1) + " more report(s)" : ""));
    }

    for (const CheckInfo& info : Catalogue()) {
        CheckReport check;
        check.id = info.id;
        check.outcome = tally.outcome(info.id);
        if (info.id == CheckId::kMemory && !subject.countable.heap) {
            check.skipped = true;
            check.skip_reason = "heap traffic cannot be counted in this build";
        }
        if (info.id == CheckId::kAudioPathCalls && !subject.countable.blocking) {
            check.skipped = true;
            check.skip_reason = "locks, sleeps and file I/O cannot be counted in this build";
        }
        if (info.id == CheckId::kSanitizer && !sanitizer) {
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
        report.checks.push_back(check);
    }
    return report;
}

std::vector<std::string> ShowSequence(const std::string& path, const std::string& declaration, uint64_t seed,
                                      bool strict, bool splitting) {
    const ValidationSetup setup = SetUpValidation(path, declaration);
    if (!setup.ready()) return {setup.error};
    const Subject subject = SubjectOf(setup);
    const Sequence sequence = SequenceForSeed(
        subject, seed, splitting ? SequenceStyle::kSplittable : SequenceStyle::kAnything, strict && !splitting);
    std::vector<std::string> lines{sequence.describe()};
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
    const std::string who = report.identifier.empty() ? report.path : report.identifier;
    if (!report.error.empty()) {
        lines.push_back("FAIL  " + who + "  set-up: " + report.error);
        return lines;
    }
    for (const CheckReport& check : report.checks) {
        if (!check.listed) continue;
        const char* name = InfoOf(check.id).name;
        const CheckOutcome& outcome = check.outcome;
        if (check.skipped) {
            lines.push_back("SKIP  " + who + "  " + name + ": " + check.skip_reason);
        } else if (outcome.failures > 0) {
            std::string line = "FAIL  " + who + "  " + name + ": ";
            if (outcome.seeded) line += "seed " + std::to_string(outcome.seed) + ": ";
            line += outcome.first_failure;
            if (outcome.failures > 1) line += " [" + std::to_string(outcome.failures) + " failures]";
            lines.push_back(line);
        } else {
            std::string line = "PASS  " + who + "  " + name + "  (" + std::to_string(outcome.runs) + " runs";
            for (size_t i = 0; i < outcome.cases.size(); ++i)
                line += (i == 0 ? ": " : ", ") + outcome.cases[i].first + " " + std::to_string(outcome.cases[i].second);
            lines.push_back(line + ")");
        }
    }
    return lines;
}

}  // namespace validation
