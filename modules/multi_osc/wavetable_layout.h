// The layout of the wavetable set that an outside provider shares over the
// link pin: an array of table addresses indexed by waveform number.
#ifndef MULTI_OSC_WAVETABLE_LAYOUT_H
#define MULTI_OSC_WAVETABLE_LAYOUT_H

#include <stdint.h>

#include "multi_osc_pins.h"

namespace multi_osc {

constexpr int32_t kTableLength = 2048;     // entries per cycle: table units per cycle
constexpr int32_t kTableStride = 2052;     // floats from one table to the next of a waveform
constexpr int32_t kHarmonicTables = 256;   // tables per waveform, for 1 to 256 harmonics
constexpr int32_t kWavetableEntries = 21;  // waveforms 0 ("Sine") to 20 ("Pulse:Cluster2")

// The table of waveform `waveform` limited to `harmonics` harmonics (1 to
// 256), or null when the set has none: waveforms outside 0 to 20 (noise needs
// no table) and entries the provider left empty are silent.
inline const float* TableFor(const void* link, int32_t waveform, int32_t harmonics) {
    if (waveform < kSineWaveform || waveform >= kWavetableEntries) return nullptr;
    const float* first = static_cast<const float* const*>(link)[waveform];
    if (first == nullptr || waveform == kSineWaveform) return first;  // one sine table serves every count
    return first + static_cast<int32_t>(kTableStride) * (harmonics - 1);
}

}  // namespace multi_osc

#endif
