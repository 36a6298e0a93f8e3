/*
 * Lists each check with its name and description, in the order of CheckId, so that a check's entry
 * is found by its number; a compile-time test keeps that order. Catalogue() copies the list into a
 * vector once, InfoOf() indexes it, and DriverChecks() names the checks that every sequence run
 * exercises. CheckTally keeps one outcome per check: whether it ran, its runs, its counted cases
 * by kind, its failure count, the text of its first failure and the seed of a first failure that
 * carried one. addSequence() marks the driver checks as run and records at most one failure per
 * check for each sequence.
 */
#include "check_catalogue.h"

#include <iterator>

namespace validation {

namespace {

// In the order of CheckId: a check's entry is found by its number.
constexpr CheckInfo kCatalogue[] = {
    {CheckId::kDescriptor, "descriptor",
     "getModuleProperties answers index 0 alike every time and nothing else; makeModule refuses other indices and kinds"},
    {CheckId::kPins, "pins",
     "pin descriptions answer alike every time, false beyond the last pin and below 0, keep the patch-store rule, "
     "and give defaults and lists that parse"},
    {CheckId::kLifecycle, "lifecycle",
     "create, open and close audio and GUI objects over and over without leaking or failing"},
    {CheckId::kInstances, "instances",
     "several instances live at once at different sample rates and block sizes"},
    {CheckId::kSequences, "sequences", "random event and processing sequences run to their end"},
    {CheckId::kBuffers, "buffers",
     "nothing is written outside the processed range of an output or into an input or a guard zone"},
    {CheckId::kMemory, "memory",
     "no heap allocation or release inside a processing call, an event or a restart, beyond documented ones"},
    {CheckId::kAudioPathCalls, "audio-path-calls",
     "no lock or wait, sleep or yield, or file or console I/O inside a processing call, an event or a restart"},
    {CheckId::kTimeBudget, "time-budget",
     "no processing call far slower than the module's typical call of its length, slow again when the case repeats"},
    {CheckId::kSubnormals, "subnormal-outputs",
     "strict runs: once every input goes silent and holds, no output carries a subnormal float"},
    {CheckId::kSanitizer, "sanitizer",
     "where a sanitizer's runtime is in the process: no report from it while the module is validated"},
    {CheckId::kOutputSanity, "output-sanity", "every output sample is finite while every input is sane"},
    {CheckId::kFloatingPoint, "fp-state", "the MXCSR and x87 control word are unchanged after every call"},
    {CheckId::kStatusReports, "status-reports",
     "statuses are reported on output pins only, as PIN_ONE_OFF or PIN_STREAMING, at the right sample clock"},
    {CheckId::kGivenPins, "given-pins",
     "statuses are reported only on pins below the count HOST_PIN_COUNT gave, however many the module describes"},
    {CheckId::kSleep, "sleep", "HOST_SLEEP comes only from processing, while every output was last reported settled"},
    {CheckId::kSettledOutputs, "settled-outputs", "an output reported PIN_ONE_OFF holds its value"},
    {CheckId::kProcessEntry, "process-entry",
     "process_entry changes only together with HOST_PROCESS_CHANGED, and the process query names it"},
    {CheckId::kHostCalls, "host-calls", "host services are asked with known opcodes and valid pin indices"},
    {CheckId::kSplitting, "splitting",
     "the same sequence in whole blocks and in random splits gives the same outputs"},
    {CheckId::kInterleaving, "interleaving",
     "two instances processed interleaved give what each gives alone"},
    {CheckId::kHostileHost, "hostile-host",
     "strict runs: rates, block sizes, calls, pin counts, events and lifecycles no conforming host sends harm "
     "neither the host nor other instances, case by case"},
    {CheckId::kThreads, "threads",
     "--threads N: N instances, each on a thread of its own, opened at once at one rate and processed at once, "
     "each answer and output as alone"},
};

// Holds only when the catalogue has exactly CheckId::kCount entries and entry i has the id
// numbered i; adding a CheckId without an entry in the same place stops the build.
constexpr bool InEnumOrder() {
    constexpr size_t count = std::size(kCatalogue);
    if (count != static_cast<size_t>(CheckId::kCount)) return false;
    for (size_t i = 0; i < count; ++i)
        if (static_cast<size_t>(kCatalogue[i].id) != i) return false;
    return true;
}
static_assert(InEnumOrder(), "the catalogue lists every check once, in the order of CheckId");

}  // namespace

const std::vector<CheckInfo>& Catalogue() {
    // Built once, on the first call; C++ makes concurrent first calls wait for that one
    // initialisation.
    static const std::vector<CheckInfo> catalogue(std::begin(kCatalogue), std::end(kCatalogue));
    return catalogue;
}

// at() throws std::out_of_range for an id beyond the list, such as CheckId::kCount itself.
const CheckInfo& InfoOf(CheckId id) { return Catalogue().at(static_cast<size_t>(id)); }

// The checks addSequence marks as run for every sequence, whether or not it found anything.
const std::vector<CheckId>& DriverChecks() {
    static const std::vector<CheckId> checks = {
        CheckId::kBuffers,   CheckId::kMemory,  CheckId::kAudioPathCalls, CheckId::kOutputSanity, CheckId::kFloatingPoint,
        CheckId::kStatusReports, CheckId::kGivenPins,  CheckId::kSleep,        CheckId::kSettledOutputs,
        CheckId::kProcessEntry,  CheckId::kHostCalls};
    return checks;
}

// Marks the check as run and adds to its runs; it never records a failure.
void CheckTally::ran(CheckId check, int64_t runs) {
    CheckOutcome& outcome = m_outcomes[static_cast<size_t>(check)];
    outcome.ran = true;
    outcome.runs += runs;
}

// Counts one run with ran's default runs and one case of the given kind.
void CheckTally::ranCase(CheckId check, const std::string& kind) {
    ran(check);
    countCase(check, kind, 1);
}

// Kinds keep the order they were first seen in: countCase(c, "rate", 2) and then countCase(c,
// "rate", 3) leave a single "rate" entry of 5; it does not mark the check as run.
void CheckTally::countCase(CheckId check, const std::string& kind, int64_t amount) {
    auto& cases = m_outcomes[static_cast<size_t>(check)].cases;
    for (auto& entry : cases) {
        if (entry.first != kind) continue;
        entry.second += amount;
        return;
    }
    cases.emplace_back(kind, amount);
}

void CheckTally::failed(CheckId check, const std::string& text) {
    CheckOutcome& outcome = m_outcomes[static_cast<size_t>(check)];
    outcome.ran = true;
    // Every failure is counted, but only the first one's text is kept.
    if (outcome.failures++ == 0) outcome.first_failure = text;
}

void CheckTally::failedWithSeed(CheckId check, const std::string& text, uint64_t seed) {
    CheckOutcome& outcome = m_outcomes[static_cast<size_t>(check)];
    // Read before failed() raises the count, so the seed is kept only when this call is the
    // check's first failure; a check whose first failure came without a seed never gets one.
    const bool first = outcome.failures == 0;
    failed(check, text);
    if (first) {
        outcome.seed = seed;
        outcome.seeded = true;
    }
}

// A finding for a check outside DriverChecks is still recorded, since failed() marks that check as
// run too.
void CheckTally::addSequence(const std::vector<Finding>& findings, uint64_t seed, const std::string& sequence_text) {
    for (CheckId check : DriverChecks()) ran(check);
    std::vector<bool> seen(static_cast<size_t>(CheckId::kCount), false);
    for (const Finding& finding : findings) {
        // E.g. three memory findings from one sequence add one failure to memory, with the first
        // finding's text and the sequence text in parentheses.
        if (seen[static_cast<size_t>(finding.check)]) continue;  // one failure per sequence and check
        seen[static_cast<size_t>(finding.check)] = true;
        failedWithSeed(finding.check, finding.text + " (" + sequence_text + ")", seed);
    }
}

}  // namespace validation
