// The frequency-limit arithmetic: how many harmonics of a wave fit below the
// limit, and the reference frequency the limit systems measure against.
#ifndef MULTI_OSC_HARMONIC_LIMIT_H
#define MULTI_OSC_HARMONIC_LIMIT_H

#include <stdint.h>

#include "multi_osc_pins.h"
#include "pitch_tables.h"

namespace multi_osc {

// Harmonics of a wave at `wave_hz` that fit below `limit_hz`, at most
// `harmonic_count` and at least 1, so a wave's fundamental always sounds.
// The quotient is truncated toward zero; a negative quotient, one too large
// for 32 bits, or the infinity of a zero frequency leaves the count as set.
inline int32_t HarmonicsBelowLimit(float limit_hz, float wave_hz, int32_t harmonic_count) {
    const double quotient = limit_hz / wave_hz;  // a float division, widened only to compare
    if (!(quotient > -2147483649.0 && quotient < 2147483648.0)) return harmonic_count;
    const auto fitting = static_cast<uint32_t>(static_cast<int32_t>(quotient));
    if (fitting == 0) return 1;
    return fitting < static_cast<uint32_t>(harmonic_count) ? static_cast<int32_t>(fitting) : harmonic_count;
}

// The frequency in Hz of a pitch value `e` in the given pitch mode: the pitch
// table in "Oct" mode (to the nearest 10 cents), 1 V = 1 Hz in "Hz" mode and
// 1 V = 1000 Hz in "Khz" (and any other) mode.
inline double PitchHz(int32_t pitch_mode, float e) {
    switch (pitch_mode) {
        case kOctMode:
            return PitchTableHz(e);
        case kHzMode:
            return e * 10.0;
        default:
            return e * 10000.0;
    }
}

}  // namespace multi_osc

#endif
