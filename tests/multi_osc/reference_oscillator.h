// A slow per-sample reference of the oscillator's three rendering routines,
// written from their formulas, for comparing the module's output with. It
// covers static and streaming inputs set before the open, drift off.
#ifndef TESTS_MULTI_OSC_REFERENCE_OSCILLATOR_H
#define TESTS_MULTI_OSC_REFERENCE_OSCILLATOR_H

#include <vector>

#include "osc_fixture.h"

namespace osc_test {

// One input: a static value or a stream.
struct Input {
    float value = 0.0f;
    host::Signal stream;  // set: the input streams
    bool streams() const { return static_cast<bool>(stream); }
    float at(int64_t clock) const { return stream ? stream(clock) : value; }
};

struct ReferenceSetup {
    enum Routine { kBlockAccurate, kRealtime, kRealtimePhase } routine = kBlockAccurate;
    float sample_rate = 44100.0f;
    int32_t block_size = 64;
    int32_t pitch_mode = 0;
    int32_t limit_system = 1;
    int32_t remove_root = 0;
    float limit_hz = 20000.0f;
    int active_waves = 1;
    Input root{0.5f, nullptr};
    Input pitch_ref{0.5f, nullptr};
    int waveform[4] = {0, 0, 0, 0};
    int harmonic_count[4] = {256, 256, 256, 256};
    Input level[4] = {{1.0f, nullptr}, {}, {}, {}};
    Input tuning[4] = {{0.1f, nullptr}, {0.2f, nullptr}, {0.3f, nullptr}, {0.4f, nullptr}};
    Input phase_pw[4];
};

// Applies the setup to an instance before its open (pitch mode, accuracy and
// every input).
void ApplySetup(const ReferenceSetup& setup, host::Instance& osc);

// The reference output for `samples` samples in blocks of the block size.
std::vector<float> ReferenceOutput(const ReferenceSetup& setup, const host::WavetableProvider& tables, int64_t samples);

}  // namespace osc_test

#endif
