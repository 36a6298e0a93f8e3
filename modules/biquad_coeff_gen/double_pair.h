// Two doubles computed side by side in one SSE2 register, so that the
// per-sample loop evaluates two samples per instruction. Each lane of an
// add, subtract, multiply, divide or float/double conversion rounds exactly
// as the scalar instruction does, so a formula written once over the number
// type gives the same bits for a pair as for each of its samples alone.
#ifndef BIQUAD_COEFF_GEN_DOUBLE_PAIR_H
#define BIQUAD_COEFF_GEN_DOUBLE_PAIR_H

#include <emmintrin.h>

#include <cmath>

namespace biquad_coeff_gen {

struct DoublePair {
    __m128d v;
};

inline DoublePair Broadcast(double x) { return {_mm_set1_pd(x)}; }

inline DoublePair operator+(DoublePair a, DoublePair b) { return {_mm_add_pd(a.v, b.v)}; }
inline DoublePair operator-(DoublePair a, DoublePair b) { return {_mm_sub_pd(a.v, b.v)}; }
inline DoublePair operator*(DoublePair a, DoublePair b) { return {_mm_mul_pd(a.v, b.v)}; }
inline DoublePair operator/(DoublePair a, DoublePair b) { return {_mm_div_pd(a.v, b.v)}; }

// A plain double stands for the same value in both lanes.
inline DoublePair operator+(double a, DoublePair b) { return Broadcast(a) + b; }
inline DoublePair operator-(double a, DoublePair b) { return Broadcast(a) - b; }
inline DoublePair operator*(double a, DoublePair b) { return Broadcast(a) * b; }
inline DoublePair operator/(double a, DoublePair b) { return Broadcast(a) / b; }
inline DoublePair operator+(DoublePair a, double b) { return a + Broadcast(b); }
inline DoublePair operator-(DoublePair a, double b) { return a - Broadcast(b); }
inline DoublePair operator*(DoublePair a, double b) { return a * Broadcast(b); }
inline DoublePair operator/(DoublePair a, double b) { return a / Broadcast(b); }

// Sign flip and magnitude touch the sign bit alone, as the scalar ones do
// (a NaN keeps its payload).
inline DoublePair operator-(DoublePair a) { return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))}; }
inline DoublePair Abs(DoublePair a) {
    const __m128d all_but_sign = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    return {_mm_and_pd(a.v, all_but_sign)};
}
inline double Abs(double a) { return std::fabs(a); }

// Per lane: a where a < limit, otherwise limit, a NaN included (minpd
// returns its second operand unless the first compares below it).
inline DoublePair BelowOr(DoublePair a, double limit) { return {_mm_min_pd(a.v, _mm_set1_pd(limit))}; }
inline double BelowOr(double a, double limit) { return a < limit ? a : limit; }

// Two consecutive floats as one 64-bit lane (may_alias: no aliasing trap),
// widened to doubles.
inline __m128 LoadTwoFloats(const float* p) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

inline DoublePair Widen(__m128 two_floats) { return {_mm_cvtps_pd(two_floats)}; }

// Both lanes rounded to float and stored as two consecutive floats.
inline void StoreAsFloats(float* p, DoublePair a) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(a.v)));
}

// The same operations for one sample or two, picked by the number type:
// a constant in every lane, the input floats from p on widened to doubles
// (scaled first in float where a float product is what is wanted), and the
// results rounded to floats and stored from p on.
template <class T>
T Uniform(double x);
template <>
inline double Uniform<double>(double x) {
    return x;
}
template <>
inline DoublePair Uniform<DoublePair>(double x) {
    return Broadcast(x);
}

template <class T>
T LoadWidened(const float* p);
template <>
inline double LoadWidened<double>(const float* p) {
    return *p;
}
template <>
inline DoublePair LoadWidened<DoublePair>(const float* p) {
    return Widen(LoadTwoFloats(p));
}

inline void StoreAsFloats(float* p, double a) { *p = static_cast<float>(a); }

}  // namespace biquad_coeff_gen

#endif
