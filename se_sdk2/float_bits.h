// Decisions taken on a float's bit pattern rather than its value. Some C
// libraries' signbit and fabs are calls or x87 instructions; these forms
// vectorise on every target, and they tell -0.0 from +0.0 and read a NaN's
// sign, which comparisons cannot.
#ifndef SE_SDK2_FLOAT_BITS_H
#define SE_SDK2_FLOAT_BITS_H

#include <stdint.h>

#include <cstring>

constexpr uint32_t kFloatSignBit = 0x80000000u;

inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float FloatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// -0.0 and a negative NaN have the sign bit set.
inline bool SignBitSet(float value) { return (FloatBits(value) & kFloatSignBit) != 0; }

inline float Magnitude(float value) { return FloatFromBits(FloatBits(value) & ~kFloatSignBit); }

inline bool IsPositiveZero(float value) { return FloatBits(value) == 0; }

// +0.0 and -0.0 are not positive; a NaN with its sign bit clear is.
inline bool IsPositive(float value) {
    const uint32_t bits = FloatBits(value);
    return (bits & kFloatSignBit) == 0 && bits != 0;
}

#endif
