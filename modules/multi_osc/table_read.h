// Reading a wave's table at a position: one sample at a time, and two at a
// time for the rendering loops. Both give the same bits for the same position.
#ifndef MULTI_OSC_TABLE_READ_H
#define MULTI_OSC_TABLE_READ_H

#include <stdint.h>

#include <cmath>
#include <cstring>

#include "sample_pairs.h"
#include "wavetable_layout.h"

namespace multi_osc {

// Positions are in table units (2048 per cycle) and only reduced once per
// block, so within a block they grow: past 2^31 units already with a root
// near +26 V at 44.1 kHz in blocks of 64. Their floor is exact up to 2^51
// units; beyond that, or when not a number, a position reads entry 0:
// nothing is ever read outside the table.
constexpr double kLargestReadPosition = 2251799813685248.0;  // 2^51 table units

// Read(T, x): linear interpolation between entry j = floor(x) mod 2048 and
// its right-hand neighbour (entry 2048 continues the cycle); negative
// positions wrap to the table's end. The floor is the one the pair read
// takes (FloorOfPair), lane for lane: the nearest whole number from the
// bias, one step down where that lies above x.
inline double ReadTable(const float* table, double x) {
    if (!(std::fabs(x) < kLargestReadPosition)) x = 0.0;
    const double biased = x + kWholeNumberBias;
    double whole = biased - kWholeNumberBias;
    uint64_t bits;
    std::memcpy(&bits, &biased, sizeof bits);
    auto low_bits = static_cast<uint32_t>(bits);  // the whole number, modulo 2^32
    if (x < whole) {
        whole -= 1.0;
        --low_bits;
    }
    const double fraction = x - whole;
    const auto j = static_cast<int32_t>(low_bits & (kTableLength - 1));
    const double left = table[j];
    return left + fraction * (table[j + 1] - left);
}

// Two reads: entries `first` and `second` (already reduced modulo 2048), each
// with its right-hand neighbour, interpolated at the two fractions.
inline __m128d InterpolatePair(const float* table, int32_t first, int32_t second, __m128d fraction) {
    // One 64-bit load brings an entry and its neighbour.
    const __m128d first_pair = LoadFloatPair(table + first);
    const __m128d second_pair = LoadFloatPair(table + second);
    const __m128d left = _mm_unpacklo_pd(first_pair, second_pair);
    const __m128d right = _mm_unpackhi_pd(first_pair, second_pair);
    return _mm_add_pd(_mm_mul_pd(_mm_sub_pd(right, left), fraction), left);
}

// ReadTable at two positions of any size, sign or value.
struct AnyPositions {
    static __m128d Read(const float* table, __m128d x) {
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
        x = _mm_and_pd(x, _mm_cmplt_pd(magnitude, _mm_set1_pd(kLargestReadPosition)));
        const FloorPair floor = FloorOfPair(x);
        int32_t whole[4];
        StoreForIntegerUnit(whole, floor.whole);
        return InterpolatePair(table, whole[0] & (kTableLength - 1), whole[2] & (kTableLength - 1),
                               _mm_sub_pd(x, floor.value));
    }
};

// ReadTable at two positions known to lie in [0, 2^31): floor is truncation
// there, and no position needs to be replaced.
struct NonNegativePositions {
    static __m128d Read(const float* table, __m128d x) {
        const __m128i truncated = _mm_cvttpd_epi32(x);
        int32_t whole[4];
        StoreForIntegerUnit(whole, truncated);
        return InterpolatePair(table, whole[0] & (kTableLength - 1), whole[1] & (kTableLength - 1),
                               _mm_sub_pd(x, _mm_cvtepi32_pd(truncated)));
    }
};

// A bound for positions in a block that the NonNegativePositions reads may
// take: half their range, so that the rounding of the position additions
// can never carry a position past 2^31.
constexpr double kNonNegativePositionBound = 1073741824.0;  // 2^30 table units

}  // namespace multi_osc

#endif
