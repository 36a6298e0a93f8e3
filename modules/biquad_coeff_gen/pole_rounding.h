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

namespace biquad {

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

// Two sections at once: plain rounding, and the scalar rule for both lanes
// only when one of them needs it (cutoffs at the extremes).
inline void KeepPolesInside(DoublePair& b1, DoublePair& b2) {
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d b1f = _mm_cvtps_pd(_mm_cvtpd_ps(b1.v));
    const __m128d b2f = _mm_cvtps_pd(_mm_cvtpd_ps(b2.v));
    const __m128d stable_b2 = _mm_and_pd(_mm_cmplt_pd(b2.v, one), _mm_cmpgt_pd(b2.v, _mm_set1_pd(-1.0)));
    const __m128d b1_beyond = _mm_cmpge_pd(Abs(DoublePair{b1f}).v, _mm_add_pd(one, b2f));
    const __m128d suspect = _mm_and_pd(stable_b2, _mm_or_pd(_mm_cmpge_pd(b2f, one), b1_beyond));
    if (_mm_movemask_pd(suspect) == 0) {
        b1.v = b1f;
        b2.v = b2f;
        return;
    }
    double first[2], second[2];
    _mm_storeu_pd(first, b1.v);
    _mm_storeu_pd(second, b2.v);
    KeepPolesInside(first[0], second[0]);
    KeepPolesInside(first[1], second[1]);
    b1.v = _mm_loadu_pd(first);
    b2.v = _mm_loadu_pd(second);
}

}  // namespace biquad

#endif
