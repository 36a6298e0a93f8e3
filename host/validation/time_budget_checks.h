// The time budget of a processing call: a call far slower than the module's
// own typical call of its length is a wait that nothing else catches (a spin
// on the clock, a system call no stand-in sees). Judged by ratios within one
// run, so a slow machine moves every call alike, and confirmed by playing the
// sequence again: a busy machine stalls some call at random, a waiting
// module stalls the same call every time.
#ifndef HOST_VALIDATION_TIME_BUDGET_CHECKS_H
#define HOST_VALIDATION_TIME_BUDGET_CHECKS_H

#include <cstdint>

#include "check_catalogue.h"
#include "validation_subject.h"

namespace validation {

struct TimeBudgetSettings {
    uint64_t seed = 1;  // sequence i uses seed + i
    int count = 10;
};

void RunTimeBudget(const Subject& subject, const TimeBudgetSettings& settings, CheckTally& tally);

}  // namespace validation

#endif
