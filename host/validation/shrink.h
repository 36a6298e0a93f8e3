// Reduces a failing random sequence as property-based testers do: a
// shorter length while it still fails (by halves), then fewer actions
// (dropping runs of them, then single ones), the length once more, and at
// last one block in place of several, each step kept only while the same
// check still fails, and all of it bounded in time.
#ifndef HOST_VALIDATION_SHRINK_H
#define HOST_VALIDATION_SHRINK_H

#include <cstdint>
#include <functional>

#include "replay_case.h"

namespace validation {

struct ShrinkStart {
    ReplayCase replay;  // the failing case, unreduced
    int actions = 0;    // its sequence's actions
    int64_t length = 0;
    int32_t block_size = 0;
};

struct ShrinkResult {
    ReplayCase replay;
    int tries = 0;
    bool finished = true;  // false: the time ran out first
};

ShrinkResult Shrink(const ShrinkStart& start, const std::function<bool(const ReplayCase&)>& fails, double seconds);

}  // namespace validation

#endif
