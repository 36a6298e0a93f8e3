// Rounding the denominator coefficients b1 and b2 to float without letting
// a stable section become unstable.
//
// The poles of 1 + b1 z^-1 + b2 z^-2 lie strictly inside the unit circle
// exactly when -1 < b2 < 1 and |b1| < 1 + b2. Near 0 Hz (very low cutoffs in
// Oct mode, below about 4e-5 of the sample rate: under 2 Hz at 44.1 kHz) and near
// the Nyquist frequency a section's poles sit closer to the circle than a
// float can resolve: b2 rounds to 1.0, or 1 + b1 + b2 (1 - b1 + b2 near the
// Nyquist frequency), a few 1e-12, rounds to 0 or below, and the engine that
// runs the section grows without bound. Where the section computed in double
// is stable, b2 is held at the float just below 1 and b1 at the float just
// inside 1 + b2: the poles stay inside, as close to the circle as a float
// allows. Wherever plain rounding keeps the section stable (every cutoff
// from a few hertz up at the usual rates) nothing changes.
//
// A section on or outside the circle by its formula (b2 of 1 or more: BPF
// and BPF Peak at their maximum resonance, Res/Q or Gain beyond their
// published range) is rounded as it comes.
#ifndef BIQUAD_COEFF_GEN_POLE_ROUNDING_H
#define BIQUAD_COEFF_GEN_POLE_ROUNDING_H

#include <stdint.h>

#include <cmath>
#include <cstring>

#include "double_pair.h"

namespace biquad_coeff_gen {

constexpr double kFloatBelowOne = 1.0 - 0x1p-24;

// How far outside the stability triangle a section computed in double may
// lie and still count as stable: its own rounding (about 1e-16) at the
// Nyquist frequency, where the exact poles meet at z = -1.
constexpr double kTriangleSlack = 0x1p-30;

// The largest float strictly below `limit`, for 0 < limit <= 2.
inline double FloatBelow(double limit) {
    float f = static_cast<float>(limit);
    if (static_cast<double>(f) >= limit) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        --bits;  // a positive float's predecessor
        std::memcpy(&f, &bits, sizeof f);
    }
    return f;
}

// b1 and b2 in, float values (widened) out.
inline void KeepPolesInside(double& b1, double& b2) {
    double b1f = static_cast<float>(b1);
    double b2f = static_cast<float>(b2);
    if (b2 > -1.0 && b2 < 1.0) {
        if (b2f >= 1.0) b2f = kFloatBelowOne;
        const double limit = 1.0 + b2f;
        if (std::fabs(b1f) >= limit && std::fabs(b1) < 1.0 + b2 + kTriangleSlack)
            b1f = std::copysign(FloatBelow(limit), b1);
    }
    b1 = b1f;
    b2 = b2f;
}

// Whether a section rounded plainly to floats b1f, b2f may need the rule
// above: its "reach" max(|b1f| - b2f, b2f) is 1 or more. The difference
// rounded to float is 1 or more wherever |b1f| >= 1 + b2f holds exactly (a
// rounded value never falls below a float the exact one was not below), and
// b2f >= 1 is exact; so no section that needs the rule escapes the test, and
// the few that pass it needlessly are left as they were by the rule itself.
// A NaN reaches nowhere, as the rule leaves it alone.
constexpr float kCircleReach = 1.0f;

inline bool MayLeaveCircle(float b1f, float b2f) {
    const float reach = std::fabs(b1f) - b2f;
    return b2f >= kCircleReach || reach >= kCircleReach;
}

// Sections rounded plainly and stored; the result is their reach, for the
// caller to gather over a run of samples with FartherReach and to test once
// with AnyMayLeaveCircle. The test reads only the floats the outputs take
// anyway: conversions between float and double are what the per-sample loop
// spends most of its time on, and the test adds none.
inline __m128 ReachOf(__m128 b1f, __m128 b2f) {
    const __m128 magnitude = _mm_and_ps(b1f, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    // maxps returns its second operand when either is a NaN: b2f, or the
    // difference, never a NaN that b2f alone would not give.
    return _mm_max_ps(_mm_sub_ps(magnitude, b2f), b2f);
}

// Two sections (one pair of samples): the reach in the low two lanes, 0 in
// the others.
inline __m128 StoreDenominatorPlainly(float* b1_out, float* b2_out, DoublePair b1, DoublePair b2) {
    const __m128 b1f = _mm_cvtpd_ps(b1.v);
    const __m128 b2f = _mm_cvtpd_ps(b2.v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b1_out), _mm_castps_si128(b1f));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b2_out), _mm_castps_si128(b2f));
    return ReachOf(b1f, b2f);
}

// Four sections (two pairs of consecutive samples): one 16-byte store per
// coefficient, and the reach of all four in one register, for half the
// operations per sample.
inline __m128 StoreDenominatorPlainly(float* b1_out, float* b2_out, DoublePair b1_first, DoublePair b1_second,
                                      DoublePair b2_first, DoublePair b2_second) {
    const __m128 b1f = _mm_movelh_ps(_mm_cvtpd_ps(b1_first.v), _mm_cvtpd_ps(b1_second.v));
    const __m128 b2f = _mm_movelh_ps(_mm_cvtpd_ps(b2_first.v), _mm_cvtpd_ps(b2_second.v));
    _mm_storeu_ps(b1_out, b1f);
    _mm_storeu_ps(b2_out, b2f);
    return ReachOf(b1f, b2f);
}

// maxps keeps `so_far` where `reach` is a NaN.
inline __m128 FartherReach(__m128 reach, __m128 so_far) { return _mm_max_ps(reach, so_far); }

inline bool AnyMayLeaveCircle(__m128 reach) {
    return _mm_movemask_ps(_mm_cmpge_ps(reach, _mm_set1_ps(kCircleReach))) != 0;
}

}  // namespace biquad_coeff_gen

#endif
