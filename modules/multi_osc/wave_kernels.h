// The per-sample work of one wave: interpolated table reads, the four wave
// cases (plain with a static phase offset, plain with a streaming one, pulse
// and noise) and how a wave's phase advances. Every rendering routine of the
// oscillator runs these same kernels; they test no mode inside their loops.
#ifndef MULTI_OSC_WAVE_KERNELS_H
#define MULTI_OSC_WAVE_KERNELS_H

#include <stdint.h>

#include <cmath>
#include <cstring>

#include "sample_pairs.h"
#include "table_read.h"
#include "wavetable_layout.h"

namespace multi_osc {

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
    __m128d Pair(int32_t) const { return _mm_set1_pd(units_per_sample); }
    // Whether `count` samples from `start` stay in [0, bound), bound well
    // below 2^31. With a constant non-negative advance positions only grow.
    bool KeepsWithin(double start, int32_t count, double bound) const {
        return start >= 0.0 && start < bound && units_per_sample >= 0.0 && units_per_sample * count < bound;
    }
};

// Pitch and tuning per sample: the root's table units per sample (shared by
// all waves) times the wave's Tuning sample.
struct PerSampleAdvance {
    const float* root_units;  // from the block's first sample
    const float* tuning;      // from the block's first sample
    bool root_units_small;    // every root increment of the block in [0, kRootUnitsBound)
    double operator()(int32_t k) const { return static_cast<double>(root_units[k]) * tuning[k]; }
    __m128d Pair(int32_t k) const { return _mm_mul_pd(LoadFloatPair(root_units + k), LoadFloatPair(tuning + k)); }

    // Bounds under which no advance reaches 2^18 table units per sample
    // (powers of two that AllBelow can test).
    static constexpr float kRootUnitsBound = 8192.0f;  // table units per sample per unit of Tuning
    static constexpr float kTuningBound = 32.0f;       // a ratio of 320
    // Whether `count` samples from `start` stay in [0, bound): every advance
    // non-negative and below the product of the two bounds.
    bool KeepsWithin(double start, int32_t count, double bound) const {
        return root_units_small && start >= 0.0 && start < bound &&
               static_cast<double>(kRootUnitsBound) * kTuningBound * count < bound &&
               AllBelow(tuning, count, kTuningBound);
    }
};

// ---- Where a wave's value goes -----------------------------------------------

// Wave 1 writes "Wave.Out"; waves 2 to 4 add to it. Values are rounded to
// floats only when stored.
struct WriteOutput {
    static void Store(float& out, double value) { out = static_cast<float>(value); }
    static void StorePair(float* out, __m128d values) { StoreFloatPair(out, values); }
};
struct AddOutput {
    static void Store(float& out, double value) { out = static_cast<float>(out + value); }
    static void StorePair(float* out, __m128d values) { StoreFloatPair(out, _mm_add_pd(LoadFloatPair(out), values)); }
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
// Each case says where its position starts, what one sample (and a pair of
// samples) reads at a position, and what the wave's phase is after the block.

// Plain wave whose Phase/PW is read once per block: the offset moves the
// read position for the block and is taken out of the stored phase again.
struct PlainStaticPhase {
    double offset;  // cycles
    explicit PlainStaticPhase(const WaveSamples& wave) : offset(wave.phase_pw[0]) {}
    double StartPosition(double phase) const { return kTableLength * (phase + offset); }
    static constexpr bool kReadsRunningPosition = true;
    double Value(const WaveSamples& wave, double x, int32_t) const { return ReadTable(wave.table, x); }
    template <class Positions>
    __m128d ValuePair(const WaveSamples& wave, __m128d x, int32_t) const {
        return Positions::Read(wave.table, x);
    }
    double PhaseAfter(double x) const { return WrapPhase(x / kTableLength - offset); }
};

// Positions x moved by the Phase/PW samples k and k + 1, in table units.
inline __m128d OffsetPair(const WaveSamples& wave, __m128d x, int32_t k) {
    return _mm_add_pd(x, _mm_mul_pd(_mm_set1_pd(kTableLength), LoadFloatPair(wave.phase_pw + k)));
}

// Plain wave whose Phase/PW streams: each sample reads at its own offset.
struct PlainStreamingPhase {
    explicit PlainStreamingPhase(const WaveSamples&) {}
    static double StartPosition(double phase) { return kTableLength * phase; }
    static double Value(const WaveSamples& wave, double x, int32_t k) {
        return ReadTable(wave.table, x + kTableLength * static_cast<double>(wave.phase_pw[k]));
    }
    static constexpr bool kReadsRunningPosition = false;
    template <class>
    static __m128d ValuePair(const WaveSamples& wave, __m128d x, int32_t k) {
        return AnyPositions::Read(wave.table, OffsetPair(wave, x, k));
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
    static constexpr bool kReadsRunningPosition = false;
    template <class>
    static __m128d ValuePair(const WaveSamples& wave, __m128d x, int32_t k) {
        return _mm_sub_pd(AnyPositions::Read(wave.table, OffsetPair(wave, x, k)), AnyPositions::Read(wave.table, x));
    }
    static double PhaseAfter(double x) { return WrapPhase(x / kTableLength); }
};

// A wave whose waveform has no table: silent, its phase runs on.
struct Silent {
    explicit Silent(const WaveSamples&) {}
    static double StartPosition(double phase) { return kTableLength * phase; }
    static double Value(const WaveSamples&, double, int32_t) { return 0.0; }
    static constexpr bool kReadsRunningPosition = false;
    template <class>
    static __m128d ValuePair(const WaveSamples&, __m128d, int32_t) { return _mm_setzero_pd(); }
    static double PhaseAfter(double x) { return WrapPhase(x / kTableLength); }
};

// Renders one wave's samples from position x and returns the position after
// them: the value at the present position, then the advance. Pairs of
// samples first, an odd last sample alone. The buffers come by value: stores
// to the output could otherwise, for all the compiler knows, change them.
template <class Positions, class Output, class Case, class Advance>
double RenderSamples(const Case kind, const WaveSamples wave, double x, const Advance advance) {
    int32_t k = 0;
    for (; k + 2 <= wave.count; k += 2) {
        const __m128d steps = advance.Pair(k);
        const double x_second = x + _mm_cvtsd_f64(steps);
        const __m128d positions = _mm_setr_pd(x, x_second);
        x = x_second + _mm_cvtsd_f64(_mm_unpackhi_pd(steps, steps));
        const __m128d values = kind.template ValuePair<Positions>(wave, positions, k);
        Output::StorePair(wave.out + k, _mm_mul_pd(values, LoadFloatPair(wave.level + k)));
    }
    if (k < wave.count) {
        Output::Store(wave.out[k], kind.Value(wave, x, k) * wave.level[k]);
        x += advance(k);
    }
    return x;
}

// Renders one wave for one block and returns its phase for the next. When
// every read position of the block is known to stay small and non-negative,
// the reads skip the range check and the floor's step down.
template <class Case, class Output, class Advance>
double RenderWave(const WaveSamples& wave, double phase, Advance advance) {
    const Case kind(wave);
    const double start = kind.StartPosition(phase);
    if constexpr (Case::kReadsRunningPosition) {
        if (advance.KeepsWithin(start, wave.count, kNonNegativePositionBound))
            return kind.PhaseAfter(RenderSamples<NonNegativePositions, Output>(kind, wave, start, advance));
    }
    return kind.PhaseAfter(RenderSamples<AnyPositions, Output>(kind, wave, start, advance));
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
