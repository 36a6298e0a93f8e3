// The per-sample work of one wave: interpolated table reads, the four wave
// cases (plain with a static phase offset, plain with a streaming one, pulse
// and noise) and how a wave's phase advances. Every rendering routine of the
// oscillator runs these same kernels; they test no mode inside their loops.
#ifndef MODULES_MULTI_OSC_WAVE_KERNELS_H
#define MODULES_MULTI_OSC_WAVE_KERNELS_H

#include <stdint.h>

#include <cmath>
#include <cstring>

#include "wavetable_layout.h"

namespace multi_osc {

// Positions are in table units (2048 per cycle) and only reduced once per
// block, so within a block they grow. Beyond +-2^31 units (a million cycles,
// reached only with absurd tuning or phase values) or when not a number, a
// position reads entry 0: nothing is ever read outside the table.
constexpr double kLargestReadPosition = 2147483648.0;

// Read(T, x): linear interpolation between entry j = floor(x) mod 2048 and
// its right-hand neighbour (entry 2048 continues the cycle); negative
// positions wrap to the table's end.
inline double ReadTable(const float* table, double x) {
    if (!(std::fabs(x) < kLargestReadPosition)) x = 0.0;
    // floor(x) by truncation and a step down for negative fractions: no
    // library call per read.
    auto whole = static_cast<int32_t>(x);
    if (x < whole) --whole;
    const double fraction = x - whole;
    const int32_t j = whole & (kTableLength - 1);
    const double left = table[j];
    return left + fraction * (table[j + 1] - left);
}

// A phase in cycles reduced to [0, 1) for the next block. A phase that is no
// longer finite (an infinite tuning or pitch for a moment) restarts at 0
// instead of silencing the wave for good.
inline double WrapPhase(double cycles) {
    const double phase = cycles - std::floor(cycles);
    return std::isfinite(phase) ? phase : 0.0;
}

// ---- How far a wave moves per sample, in table units ----------------------

// Pitch and tuning read once per block.
struct ConstantAdvance {
    double units_per_sample;
    double operator()(int32_t) const { return units_per_sample; }
};

// Pitch and tuning per sample: the root's table units per sample (shared by
// all waves) times the wave's Tuning sample.
struct PerSampleAdvance {
    const float* root_units;  // from the block's first sample
    const float* tuning;      // from the block's first sample
    double operator()(int32_t k) const { return static_cast<double>(root_units[k]) * tuning[k]; }
};

// ---- Where a wave's value goes -----------------------------------------------

// Wave 1 writes "Wave.Out"; waves 2 to 4 add to it. Values are rounded to
// floats only when stored.
struct WriteOutput {
    static void Store(float& out, double value) { out = static_cast<float>(value); }
};
struct AddOutput {
    static void Store(float& out, double value) { out = static_cast<float>(out + value); }
};

// One wave's buffers for one block, each from the block's start offset.
struct WaveSamples {
    const float* table;     // the table chosen for this block; null for a silent wave
    const float* level;     // "Level": multiplies every value
    const float* phase_pw;  // "Phase/PW": 1.0 (10 V) is one cycle
    float* out;             // "Wave.Out"
    int32_t count;
};

// ---- The wave cases -----------------------------------------------------------
// Each case says where its position starts, what one sample reads at a
// position, and what the wave's phase is after the block.

// Plain wave whose Phase/PW is read once per block: the offset moves the
// read position for the block and is taken out of the stored phase again.
struct PlainStaticPhase {
    double offset;  // cycles
    explicit PlainStaticPhase(const WaveSamples& wave) : offset(wave.phase_pw[0]) {}
    double StartPosition(double phase) const { return kTableLength * (phase + offset); }
    double Value(const WaveSamples& wave, double x, int32_t) const { return ReadTable(wave.table, x); }
    double PhaseAfter(double x) const { return WrapPhase(x / kTableLength - offset); }
};

// Plain wave whose Phase/PW streams: each sample reads at its own offset.
struct PlainStreamingPhase {
    explicit PlainStreamingPhase(const WaveSamples&) {}
    static double StartPosition(double phase) { return kTableLength * phase; }
    static double Value(const WaveSamples& wave, double x, int32_t k) {
        return ReadTable(wave.table, x + kTableLength * static_cast<double>(wave.phase_pw[k]));
    }
    static double PhaseAfter(double x) { return WrapPhase(x / kTableLength); }
};

// Pulse wave: the difference of two reads Phase/PW apart. The provider's
// pulse tables hold a wave whose difference forms the pulse; at 0 V the two
// reads cancel.
struct Pulse {
    explicit Pulse(const WaveSamples&) {}
    static double StartPosition(double phase) { return kTableLength * phase; }
    static double Value(const WaveSamples& wave, double x, int32_t k) {
        return ReadTable(wave.table, x + kTableLength * static_cast<double>(wave.phase_pw[k])) -
               ReadTable(wave.table, x);
    }
    static double PhaseAfter(double x) { return WrapPhase(x / kTableLength); }
};

// A wave whose waveform has no table: silent, its phase runs on.
struct Silent {
    explicit Silent(const WaveSamples&) {}
    static double StartPosition(double phase) { return kTableLength * phase; }
    static double Value(const WaveSamples&, double, int32_t) { return 0.0; }
    static double PhaseAfter(double x) { return WrapPhase(x / kTableLength); }
};

// Renders one wave for one block and returns its phase for the next: the
// value at the present position, then the advance.
template <class Case, class Output, class Advance>
double RenderWave(const WaveSamples& wave, double phase, Advance advance) {
    const Case kind(wave);
    double x = kind.StartPosition(phase);
    for (int32_t k = 0; k < wave.count; ++k) {
        Output::Store(wave.out[k], kind.Value(wave, x, k) * wave.level[k]);
        x += advance(k);
    }
    return kind.PhaseAfter(x);
}

// Noise (wave 1 only): an xor-add generator on the instance's seed and a
// running accumulator, scaled to [-0.5, 0.5) times the level. Returns the
// accumulator for the next block.
template <class Output>
uint32_t RenderNoise(const WaveSamples& wave, uint32_t seed, uint32_t accumulator) {
    constexpr double kScale = 1.0 / 4294967296.0;  // 2^-32
    uint32_t w = seed;
    uint32_t v = accumulator;
    for (int32_t k = 0; k < wave.count; ++k) {
        w ^= v;
        v += w;
        int32_t as_signed;
        std::memcpy(&as_signed, &v, sizeof as_signed);
        Output::Store(wave.out[k], as_signed * kScale * wave.level[k]);
    }
    return v;
}

}  // namespace multi_osc

#endif
