// The lines between a validation run and the worker processes it starts.
//
// The parent writes commands on the worker's standard input, one a line:
//   run STEP          every unit of the step
//   replay CASE       one case (replay_case.h), in this process
//   trace CASE        the same, each call into the module told first
//   describe CASE     the case's sequence: its actions, length and block size
// The worker answers on standard output, each line flushed as written:
//   I <identifier> <1 if heap traffic is counted>     once, at the start
//   E <why the library cannot be validated> [<identifier>]   instead, then it ends
//   D <check> <runs> <failures> <seeded> <seed> <first failure> [<case kind> <count>]...
//                     what a unit added to one check
//   K <case>          a hostile case starts
//   U <unit>          a unit of a sequence step has run
//   S                 the step has run
//   C <call>          (trace) a call about to be made
//   R <checks>        the replay has run; the checks that failed, by name, comma-separated
//   A <actions> <length> <block size> <description>   (describe)
//   X <what>          the process is ending on an exception nobody caught
// Fields are separated by tabs; texts carry none.
#ifndef HOST_VALIDATION_WORKER_PROTOCOL_H
#define HOST_VALIDATION_WORKER_PROTOCOL_H

#include <string>
#include <vector>

#include "check_catalogue.h"

namespace validation {

std::vector<std::string> SplitFields(const std::string& line);
// A text made fit for a field: tabs and line ends become spaces.
std::string FieldText(const std::string& text);

// The D lines that take `before` to `after`, one per check that changed;
// `before` becomes `after`.
std::vector<std::string> DeltaLines(std::vector<CheckOutcome>& before, const CheckTally& after);
// Adds a D line's fields to `outcomes`; false when it is no D line. `added_failure`
// tells whether the line brought a check its first failure.
bool MergeDelta(const std::vector<std::string>& fields, std::vector<CheckOutcome>& outcomes, bool* first_failure,
                CheckId* check);

}  // namespace validation

#endif
