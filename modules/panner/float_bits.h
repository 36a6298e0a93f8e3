// Reading a float's sign bit and magnitude from its bits.
#ifndef MODULES_PANNER_FLOAT_BITS_H
#define MODULES_PANNER_FLOAT_BITS_H

#include <stdint.h>

#include <cstring>

namespace panner {

// Sign bit and magnitude read from the bits (-0 and a negative NaN have the
// sign bit set). Some C libraries' signbit and fabs are calls or x87
// instructions; these forms vectorise on every target.
constexpr uint32_t kFloatSignBit = 0x80000000u;

inline uint32_t FloatBits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline bool SignBitSet(float x) { return (FloatBits(x) & kFloatSignBit) != 0; }

inline float Magnitude(float x) {
    const uint32_t bits = FloatBits(x) & ~kFloatSignBit;
    float magnitude;
    std::memcpy(&magnitude, &bits, sizeof magnitude);
    return magnitude;
}

}  // namespace panner

#endif
