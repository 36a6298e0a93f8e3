// `modhost validate` as a library: every check of the catalogue on one
// module library, with a seed that makes each run repeatable.
#ifndef HOST_VALIDATION_VALIDATOR_H
#define HOST_VALIDATION_VALIDATOR_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "check_catalogue.h"
#include "sequence_generator.h"

namespace validation {

struct ValidationOptions {
    // The module's declaration; empty: the one beside the library, or none.
    std::string declaration;
    uint64_t seed = 1;
    int sequences = 10000;  // random sequences; splitting and interleaving run a tenth and a twentieth
    int cycles = 1000;      // create, open and close cycles of each kind
    bool strict = false;    // also send what a conforming host never sends
    // Strict runs: sequences per value of each hostile class, opens of one
    // object, instances alive at once.
    int hostile_repeats = 2;
    int opens = 1000;
    int live_instances = 200;
    HostileClasses hostile_classes = kEveryHostileClass;
    // Instances run at once on threads of their own; the threads check runs
    // from 2 on, its sequences a tenth of `sequences`.
    int threads = 1;
    bool threads_only = false;  // the threads check alone
    // Checks run by name (none named: all) and left out by name; a step
    // runs for its own check or the driver checks it plays sequences for.
    std::vector<CheckId> selected_checks;
    std::vector<CheckId> skipped_checks;
    bool replaying = false;  // one case replayed: the report lists only the checks it ran
    std::function<void(const std::string&)> progress;       // told the name of each check as it starts
    std::function<void(const std::string&)> case_progress;  // told each hostile case as it starts
    // Told after each sequence of the long checks (sequences, splitting,
    // interleaving): the check's name, sequences done and to do.
    std::function<void(const std::string& check, int done, int count)> sequence_progress;
};

struct CheckReport {
    CheckId id = CheckId::kDescriptor;
    CheckOutcome outcome;
    bool skipped = false;
    std::string skip_reason;
    bool listed = true;  // false: a check this kind of run never makes, left out of the report's lines
    // Lines under a failure: the smallest case found, the last calls before
    // a crash, the command that replays it.
    std::vector<std::string> details;
};

struct LibraryReport {
    std::string path;
    std::string identifier;
    std::string error;  // why the library could not be validated at all (its declaration's fault among them)
    std::vector<CheckReport> checks;
    bool passed() const;
};

LibraryReport ValidateLibrary(const std::string& path, const ValidationOptions& options);

// The random sequence the seed gives the library (the robustness run's, or
// with `splitting` the one the splitting check uses), one action a line;
// `declaration` as in ValidationOptions.
std::vector<std::string> ShowSequence(const std::string& path, const std::string& declaration, uint64_t seed,
                                      bool strict, bool splitting);

// One line per check: "PASS  name  (runs)", "FAIL  name  seed N: first counter-example",
// each failure's details indented below it.
std::vector<std::string> FormatReport(const LibraryReport& report);

// One check's failure as a line: "seed N: first counter-example [K failures]".
std::string DescribeFailure(const CheckOutcome& outcome);

// Counts for the closing line: checks passed, failed and skipped (of those
// listed), and failures found in all.
struct ReportCounts {
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    int64_t findings = 0;
};
ReportCounts CountChecks(const LibraryReport& report);

}  // namespace validation

#endif
