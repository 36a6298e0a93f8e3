// The named checks of the validator, each with a one-sentence description,
// and what a failed check reports.
#ifndef HOST_VALIDATION_CHECK_CATALOGUE_H
#define HOST_VALIDATION_CHECK_CATALOGUE_H

#include <cstdint>
#include <string>
#include <vector>

namespace validation {

enum class CheckId {
    kDescriptor,      // getModuleProperties and makeModule
    kPins,            // the pin descriptions
    kLifecycle,       // create, open, close, over and over
    kInstances,       // several instances at once, different rates and block sizes
    kSequences,       // random sequences run to their end
    kBuffers,         // guard zones and writes outside the processed range
    kMemory,          // heap traffic inside processing and events
    kAudioPathCalls,  // locks, waits, sleeps, file I/O inside processing and events
    kTimeBudget,      // no processing call far slower than the module's typical one, again on a repeat
    kSubnormals,      // strict: no subnormal output once the inputs go silent and hold
    kSanitizer,       // no report from a sanitizer in the process
    kOutputSanity,    // finite outputs from sane inputs
    kFloatingPoint,   // the FP control state after every call
    kStatusReports,   // statuses: output pins only, known values, right clocks
    kGivenPins,       // statuses only on pins the host gave the module
    kSleep,           // HOST_SLEEP only while every output is settled
    kSettledOutputs,  // outputs hold while settled
    kProcessEntry,    // process_entry changes only with HOST_PROCESS_CHANGED
    kHostCalls,       // host services asked with valid arguments
    kSplitting,       // whole blocks and random splits agree
    kInterleaving,    // two instances interleaved agree with each alone
    kHostileHost,     // strict: every kind of value a conforming host never sends, case by case
    kThreads,         // --threads: instances of the library on threads of their own at once
    kCount
};

struct CheckInfo {
    CheckId id;
    const char* name;
    const char* description;
};

const std::vector<CheckInfo>& Catalogue();
const CheckInfo& InfoOf(CheckId id);

// One counter-example: which check, and what happened where.
struct Finding {
    CheckId check;
    std::string text;
};

// What the runs found, per check: how often it ran, how often it failed,
// and the first counter-example with the seed that reproduces it.
struct CheckOutcome {
    bool ran = false;
    int64_t runs = 0;
    int64_t failures = 0;
    std::string first_failure;
    uint64_t seed = 0;
    bool seeded = false;  // the counter-example came from a seeded sequence
    std::vector<std::pair<std::string, int64_t>> cases;  // runs by kind of case, in the order first run
};

class CheckTally {
public:
    CheckTally() : m_outcomes(static_cast<size_t>(CheckId::kCount)) {}
    void ran(CheckId check, int64_t runs = 1);
    void failed(CheckId check, const std::string& text);
    void failedWithSeed(CheckId check, const std::string& text, uint64_t seed);
    // One run of `check` of the kind `kind`.
    void ranCase(CheckId check, const std::string& kind);
    // Adds `amount` to the kind `kind` of `check` without counting a run.
    void countCase(CheckId check, const std::string& kind, int64_t amount);
    // Every driver check ran once more; each finding is a failure.
    void addSequence(const std::vector<Finding>& findings, uint64_t seed, const std::string& sequence_text);
    const CheckOutcome& outcome(CheckId check) const { return m_outcomes[static_cast<size_t>(check)]; }

private:
    std::vector<CheckOutcome> m_outcomes;
};

// The checks a CheckedInstance makes on every call.
const std::vector<CheckId>& DriverChecks();

}  // namespace validation

#endif
