// Two samples at a time in SSE2 doubles: loading and storing float pairs,
// an exact floor, and a quick range test over a buffer. Code built on these
// computes in each lane exactly what its one-sample form computes (the same
// operations on the same doubles, in the same order), so a sample renders to
// the same bits in a pair or alone.
#ifndef MULTI_OSC_SAMPLE_PAIRS_H
#define MULTI_OSC_SAMPLE_PAIRS_H

#include <emmintrin.h>
#include <stdint.h>

#include <cstring>

namespace multi_osc {

// Two adjacent floats, widened to doubles. The conversion reads its operand
// from memory itself: the compiler would load it into a register first, and
// the separate widening costs a vector port that the arithmetic needs. The
// memory operand also tells the compiler what is read, so stores before it
// stay before it.
inline __m128d LoadFloatPair(const float* first) {
    struct TwoFloats {
        float value[2];
    };
    __m128d widened;
    __asm__("cvtps2pd %1, %0" : "=x"(widened) : "m"(*reinterpret_cast<const TwoFloats*>(first)));
    return widened;
}

// Both lanes rounded to floats, as the one-sample conversion rounds, and
// stored side by side.
inline void StoreFloatPair(float* first, __m128d values) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(first), _mm_castps_si128(_mm_cvtpd_ps(values)));
}

// Stores four 32-bit integers for the integer unit to load one by one. The
// empty assembler statement tells the compiler the memory may have changed,
// so it cannot take the values out of the vector register instead: those
// extractions would compete with the arithmetic for the vector ports, where
// loads do not.
inline void StoreForIntegerUnit(int32_t (&words)[4], __m128i values) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), values);
    __asm__("" : "+m"(words));
}

// Adding 1.5 * 2^52 to a double below 2^51 in size leaves no fraction bits:
// the sum is the nearest whole number plus the bias, and the low bits of its
// pattern hold that whole number in two's complement.
constexpr double kWholeNumberBias = 6755399441055744.0;

struct FloorPair {
    __m128d value;  // floor(x), exact
    __m128i whole;  // floor(x) in the low 32 bits of each 64-bit lane
};

// floor of two doubles below 2^51 in size, as a double and as an integer,
// without a conversion instruction: round to the nearest whole number, then
// step down where that went above x.
inline FloorPair FloorOfPair(__m128d x) {
    const __m128d bias = _mm_set1_pd(kWholeNumberBias);
    const __m128d biased = _mm_add_pd(x, bias);
    const __m128d nearest = _mm_sub_pd(biased, bias);
    const __m128d rounded_up = _mm_cmplt_pd(x, nearest);  // all ones: -1 as an integer
    FloorPair floor;
    floor.value = _mm_add_pd(nearest, _mm_and_pd(rounded_up, _mm_set1_pd(-1.0)));
    floor.whole = _mm_add_epi64(_mm_castpd_si128(biased), _mm_castpd_si128(rounded_up));
    return floor;
}

// Whether every value lies in [+0.0, bound), for a bound whose pattern has
// only its top byte set (2^n with n odd: 2, 8, 32, ..., 8192); -0.0 and NaN
// count as outside. For such a bound the test needs only each value's top
// byte (sign and high exponent bits): it must lie below the bound's. A
// byte-wise maximum keeps the largest top byte, one instruction per four
// values.
inline bool AllBelow(const float* values, int32_t count, float bound) {
    uint32_t bound_bits;
    std::memcpy(&bound_bits, &bound, sizeof bound_bits);
    const uint32_t bound_top = bound_bits >> 24;
    __m128i largest = _mm_setzero_si128();
    int32_t k = 0;
    for (; k + 4 <= count; k += 4)
        largest = _mm_max_epu8(largest, _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k)));
    uint32_t words[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), largest);
    uint32_t top = 0;
    for (const uint32_t word : words) top = (word >> 24) > top ? word >> 24 : top;
    for (; k < count; ++k) {
        uint32_t bits;
        std::memcpy(&bits, values + k, sizeof bits);
        top = (bits >> 24) > top ? bits >> 24 : top;
    }
    return top < bound_top;
}

}  // namespace multi_osc

#endif
