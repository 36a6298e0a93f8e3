// Whether a block of output has stayed at its settled level.
#ifndef DELAY_DAMP_SETTLE_DETECTION_H
#define DELAY_DAMP_SETTLE_DETECTION_H

#include <math.h>
#include <stdint.h>

namespace delay {

// An output further than this from the settled level (1e-13 V) still moves.
constexpr float kSettleThreshold = 1e-14f;

// True when no sample differs from `level` by more than the threshold. A
// sample that is not a number never counts as differing.
inline bool StaysAtLevel(const float* samples, int32_t count, float level) {
    for (int32_t i = 0; i < count; ++i)
        if (fabsf(samples[i] - level) > kSettleThreshold) return false;
    return true;
}

}  // namespace delay

#endif
