// Decisions the oscillator takes on a float's bit pattern rather than its
// value: a level word of exactly +0.0 switches a wave off, and a sync sample
// counts as positive only with its sign bit clear and not zero.
#ifndef MODULES_MULTI_OSC_FLOAT_BITS_H
#define MODULES_MULTI_OSC_FLOAT_BITS_H

#include <stdint.h>

#include <cstring>

namespace multi_osc {

inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline bool IsPositiveZero(float value) { return FloatBits(value) == 0; }

// +0.0 and -0.0 are not positive; a NaN with its sign bit clear is.
inline bool IsPositive(float value) {
    const uint32_t bits = FloatBits(value);
    return (bits & 0x80000000u) == 0 && bits != 0;
}

}  // namespace multi_osc

#endif
