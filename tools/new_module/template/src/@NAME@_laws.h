// The per-sample arithmetic of @NAME@: each law as a small struct, so that
// every processing routine is one template instantiated per law.
#ifndef @GUARD@_@GUARD@_LAWS_H
#define @GUARD@_@GUARD@_LAWS_H

#include <stdint.h>

namespace @NAME@ {

// A gain sample of 1.0 (10 V) passes the input unchanged.
struct LinearGain {
    static float Factor(float gain) { return gain; }
};
// The squared law spreads the quiet end of the control over more of its travel.
struct SquaredGain {
    static float Factor(float gain) { return gain * gain; }
};

// Reads the gain once per call while the control holds still, ...
struct StaticGain {
    template <class Law>
    static void Apply(const float* in, const float* gain, float* out, int32_t count) {
        const float factor = Law::Factor(gain[0]);
        for (int32_t i = 0; i < count; ++i) out[i] = in[i] * factor;
    }
};
// ... and at every sample while it streams.
struct StreamingGain {
    template <class Law>
    static void Apply(const float* in, const float* gain, float* out, int32_t count) {
        for (int32_t i = 0; i < count; ++i) out[i] = in[i] * Law::Factor(gain[i]);
    }
};

}  // namespace @NAME@

#endif
