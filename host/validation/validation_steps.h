// A validation run as a list of steps, each one check's runs (the driver
// checks ride along on the steps that play sequences), and each sequence
// step made of units, one sequence each, so that a run can be split among
// processes and a unit named, replayed and reduced on its own.
#ifndef HOST_VALIDATION_VALIDATION_STEPS_H
#define HOST_VALIDATION_VALIDATION_STEPS_H

#include <functional>
#include <string>
#include <vector>

#include "check_catalogue.h"
#include "validation_subject.h"
#include "validator.h"

namespace validation {

enum class Step {
    kDescriptor,
    kPins,
    kLifecycle,
    kInstances,
    kSequences,
    kSplitting,
    kInterleaving,
    kTimeBudget,
    kSubnormals,
    kHostileHost,
    kThreads,
    kCount
};

// The check a step is named after and fails when it cannot finish.
CheckId CheckOf(Step step);
const char* NameOf(Step step);
bool StepNamed(const std::string& name, Step* step);

// Whether the run's options select a check: named by --check (or none
// named) and not by --skip.
bool Selected(const ValidationOptions& options, CheckId check);
// The steps the options call for, in the order they run: a step runs when
// its own check is selected, or a driver check it plays sequences for is,
// unless its own check is skipped by name.
std::vector<Step> StepsOf(const ValidationOptions& options);

// Units of a step: its sequences for sequences, splitting and
// interleaving (sequence i plays the seed plus i), one otherwise.
int UnitsOf(Step step, const ValidationOptions& options);
bool HasSequenceUnits(Step step);

struct StepHooks {
    std::function<void(int unit)> unit_done;                 // a unit of a sequence step has run
    std::function<void(const std::string&)> case_started;   // a hostile case starts
};

// Runs a step's units from `first_unit` on, findings into `tally`. A
// sanitizer report heard while the step ran is a finding of the sanitizer
// check, so that a worker passes it on like any other.
void RunStep(const Subject& subject, Step step, const ValidationOptions& options, int first_unit, CheckTally& tally,
             const StepHooks& hooks);

// What the process that ran the checks could watch: heap calls, the other
// audio-path calls, a sanitizer's reports. A worker tells its parent as a
// short text.
struct RunAbilities {
    bool heap = false;
    bool blocking = false;
    bool sanitizer = false;
};
RunAbilities AbilitiesOf(const Subject& subject);
std::string AbilitiesText(const RunAbilities& abilities);
RunAbilities AbilitiesFromText(const std::string& text);

// The report's lines per check from the tally, with the checks this run
// leaves out, or this process could not watch, marked skipped.
std::vector<CheckReport> ReportChecks(const std::vector<CheckOutcome>& outcomes, const ValidationOptions& options,
                                      const RunAbilities& abilities);

}  // namespace validation

#endif
