// Subnormal outputs: once every input goes silent and holds, a module's
// state decays; where it decays into the subnormal range (a smoother, a
// filter or a feedback line without a floor), each sample costs many times
// its due on most processors, and what reaches the next module's input
// costs there too. Found on the outputs themselves, with no scenario: a few
// random sequences, each followed by silence on every sample input, held for
// seconds.
#ifndef HOST_VALIDATION_SUBNORMAL_CHECKS_H
#define HOST_VALIDATION_SUBNORMAL_CHECKS_H

#include <cstdint>

#include "check_catalogue.h"
#include "validation_subject.h"

namespace validation {

struct SubnormalSettings {
    uint64_t seed = 1;  // sequence i uses seed + i
    int count = 4;
    double hold_seconds = 3.0;  // silence after each sequence
};

void RunSubnormalOutputs(const Subject& subject, const SubnormalSettings& settings, CheckTally& tally);

}  // namespace validation

#endif
