// How long the delay line is for a "Max Delay(s)" entry and a sample rate.
#ifndef DELAY_DAMP_DELAY_LINE_LENGTH_H
#define DELAY_DAMP_DELAY_LINE_LENGTH_H

#include <stdint.h>

namespace delay {

// Line length in samples per "Max Delay(s)" list value, for sample rates up
// to 48 kHz. Powers of two, so that every index wraps with a mask; the list
// texts are the seconds each length holds at 48 kHz.
constexpr int32_t kMaxDelayLengths[] = {
    524288,  // "10.920=0"
    262144,  // "5.460"
    131072,  // "2.730"
    65536,   // "1.360"
    32768,   // "0.680"
    16384,   // "0.340"
    8192,    // "0.170"
    4096,    // "0.085 (4096sm)"
    2048,    // "0.040 (2048sm)"
    1024,    // "0.020 (1024sm)"
    512,     // "0.010 (512sm)"
    256,     // "0.005 (256sm)"
};
constexpr int32_t kMaxDelayEntries = sizeof kMaxDelayLengths / sizeof kMaxDelayLengths[0];

// Above each of these rates (Hz) the line doubles, so the listed seconds hold
// at 48, 96, 192 and 384 kHz.
constexpr float kRateBandTopsHz[] = {48000.0f, 96000.0f, 192000.0f};

// Length of the line for a Max Delay list value; a value outside the list
// (a hand-edited patch) takes the nearest entry.
inline int32_t DelayLineLength(int32_t max_delay, float sample_rate) {
    const int32_t entry = max_delay < 0 ? 0 : (max_delay >= kMaxDelayEntries ? kMaxDelayEntries - 1 : max_delay);
    int32_t length = kMaxDelayLengths[entry];
    for (float band_top_hz : kRateBandTopsHz)
        if (sample_rate > band_top_hz) length *= 2;
    return length;
}

}  // namespace delay

#endif
