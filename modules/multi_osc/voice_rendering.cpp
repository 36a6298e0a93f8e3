// The oscillator's processing routines: rendering the four waves (per block
// or per sample), hard sync, hold and silence.
#include "multi_osc_module.h"

#include <algorithm>
#include <cmath>

#include "float_bits.h"

#include "harmonic_limit.h"
#include "pitch_tables.h"
#include "wave_kernels.h"
#include "wavetable_layout.h"

namespace multi_osc {

// ---- Pitch of one rendered call -------------------------------------------------
// A Tuning float is the ratio divided by 10 (1.0 V is the root itself), hence
// the factor 10 on the root increment. The drift factor D multiplies it too.

// ProcessBlockAccurate: pitch and tuning read at the block's first sample.
struct Module::BlockRatePitch {
    double root_cycles;  // cycles per sample per unit of Tuning

    BlockRatePitch(Module& module, int32_t start_offset, int32_t, float drift) {
        double root = module.m_root_increment;
        if (module.m_root_streaming != 0) {
            const float pitch = module.m_root_pitch[start_offset];
            root = module.m_pitch_mode != kOctMode ? static_cast<double>(pitch) * module.m_linear_scale
                                                   : PitchToIncrement<Rounding::kNearest>(pitch);
        }
        root_cycles = root * drift * 10.0;
    }
    ConstantAdvance For(const Module& module, int32_t wave, int32_t start_offset) const {
        const double cycles = root_cycles * module.m_tuning[wave][start_offset];
        return ConstantAdvance{kTableLength * cycles};
    }
};

// ProcessRealtime and ProcessRealtimePhase: one root increment per sample, in
// table units, computed once into the scratch buffer and shared by all waves.
struct Module::PerSamplePitch {
    const float* root_units;
    bool root_units_small;  // see PerSampleAdvance::KeepsWithin

    PerSamplePitch(Module& module, int32_t start_offset, int32_t sample_count, float drift) {
        const float g = static_cast<float>(drift * 10.0f) * static_cast<float>(kTableLength);
        const float* pitch = module.m_root_pitch + start_offset;
        float* units = module.m_increment_buffer;  // scratch, used from its first element
        if (module.m_pitch_mode != kOctMode) {
            const float scale = module.m_linear_scale * g;
            for (int32_t k = 0; k < sample_count; ++k) units[k] = pitch[k] * scale;
        } else {
            PitchesToUnits(pitch, units, sample_count, g);
        }
        root_units = units;
        root_units_small = AllBelow(units, sample_count, PerSampleAdvance::kRootUnitsBound);
    }
    PerSampleAdvance For(const Module& module, int32_t wave, int32_t start_offset) const {
        return PerSampleAdvance{root_units, module.m_tuning[wave] + start_offset, root_units_small};
    }
};

// ---- Table choice ----------------------------------------------------------------

// F: ten times the limit system's reference frequency at the block's first
// sample, so that F times a Tuning float is the wave's frequency in Hz.
inline float Module::LimitReference(int32_t start_offset) const {
    if (m_limit_system == kLimitOff) return 0.0f;
    const float* reference = m_limit_system == kLimitSystemB ? m_pitch_ref : m_root_pitch;
    return static_cast<float>(PitchHz(m_pitch_mode, reference[start_offset]) * 10.0);
}

// SelectTable: the wave's table for this block under the limit system, or
// false when "Remove Root>Limit? Wave2+" skips the wave. Drift and per-sample
// modulation do not enter the wave's frequency.
bool Module::SelectTable(int32_t wave, float reference, int32_t start_offset, const float** table) {
    int32_t harmonics = m_harmonic_count[wave];
    if (m_limit_system != kLimitOff) {
        const float wave_hz = reference * m_tuning[wave][start_offset];
        if (wave > 0 && m_remove_root != 0 && wave_hz >= m_limit_hz) return false;
        HarmonicsMemo& memo = m_harmonics_memo[wave];
        if (memo.harmonic_count != harmonics || memo.wave_hz_bits != FloatBits(wave_hz) ||
            memo.limit_bits != FloatBits(m_limit_hz)) {
            memo.harmonic_count = harmonics;
            memo.wave_hz_bits = FloatBits(wave_hz);
            memo.limit_bits = FloatBits(m_limit_hz);
            memo.harmonics = HarmonicsBelowLimit(m_limit_hz, wave_hz, harmonics);
        }
        harmonics = memo.harmonics;
    }
    *table = TableFor(m_link, m_waveform[wave], harmonics);
    return true;
}

Module::WaveCase Module::CaseOf(int32_t wave, const float* table, bool phase_per_sample) const {
    const int32_t waveform = m_waveform[wave];
    if (wave == 0 && waveform == kNoiseWaveform) return kNoiseCase;
    if (table == nullptr) return kSilentCase;
    if (waveform >= kFirstPulseWaveform) return kPulseCase;
    return phase_per_sample && m_phase_streaming[wave] != 0 ? kPlainStreamingCase : kPlainStaticCase;
}

template <class Output, class Advance>
void Module::RenderOneWave(int32_t wave, WaveCase wave_case, const float* table, int32_t start_offset,
                           int32_t sample_count, Advance advance) {
    const WaveSamples samples{table, m_level[wave] + start_offset, m_phase_pw[wave] + start_offset,
                              m_wave_out + start_offset, sample_count};
    double& phase = m_phase[wave];
    switch (wave_case) {
        case kPlainStaticCase:
            phase = RenderWave<PlainStaticPhase, Output>(samples, phase, advance);
            break;
        case kPlainStreamingCase:
            phase = RenderWave<PlainStreamingPhase, Output>(samples, phase, advance);
            break;
        case kPulseCase:
            phase = RenderWave<Pulse, Output>(samples, phase, advance);
            break;
        case kSilentCase:
            phase = RenderWave<Silent, Output>(samples, phase, advance);
            break;
        case kNoiseCase:
            m_noise_acc = RenderNoise<Output>(samples, m_noise_seed, m_noise_acc);
            m_noise_key = m_noise_seed;
            break;
    }
}

// ---- The rendering routines ------------------------------------------------------
// Every routine returns before reading anything when the count is 0 or less:
// an empty call may come with the start offset at the block's end or beyond
// the buffers, and a negative count has no samples to work on.

template <class Pitch, bool kPhasePerSample>
void Module::ProcessWaves(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;
    if (m_link == nullptr) {
        // A link without an address has no tables to read: silence.
        std::fill_n(m_wave_out + start_offset, sample_count, 0.0f);
        m_last_output = 0.0f;
        return;
    }
    const float drift = UpdateDrift(sample_count, m_drift_depth + start_offset);
    const Pitch pitch(*this, start_offset, sample_count, drift);
    const float reference = LimitReference(start_offset);

    const float* table = nullptr;
    SelectTable(0, reference, start_offset, &table);  // wave 1 always sounds
    RenderOneWave<WriteOutput>(0, CaseOf(0, table, kPhasePerSample), table, start_offset, sample_count,
                               pitch.For(*this, 0, start_offset));

    const int32_t wave_count = ActiveWaveCount();
    for (int32_t wave = 1; wave < wave_count; ++wave) {
        if (IsPositiveZero(m_level_value[wave])) continue;  // switched off by a static 0: keeps its phase
        if (!SelectTable(wave, reference, start_offset, &table)) continue;
        RenderOneWave<AddOutput>(wave, CaseOf(wave, table, kPhasePerSample), table, start_offset, sample_count,
                                 pitch.For(*this, wave, start_offset));
    }
    m_last_output = m_wave_out[start_offset + sample_count - 1];
}

// ---- Hard sync ----------------------------------------------------------------------
// At a rising edge every wave takes the phase the root has reached since the
// sync signal crossed zero: the root's increment per sample times the part of
// the sample interval after the crossing, cur / (cur - prev).

struct Module::OctEdgePhase {
    static double RootCycles(const Module&, float pitch) { return PitchToIncrement<Rounding::kNearest>(pitch); }
};
struct Module::LinearEdgePhase {
    static double RootCycles(const Module& module, float pitch) {
        return static_cast<double>(pitch) * module.m_linear_scale;
    }
};
struct Module::ZeroEdgePhase {
    static double RootCycles(const Module&, float) { return 0.0; }
};

void Module::RenderStretch(int32_t start_offset, int32_t sample_count) {
    m_inner_process.entry(static_cast<SEModule_base*>(this), start_offset, sample_count);
}

template <class EdgePhase>
void Module::ProcessSync(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;
    const float* sync = m_sync + start_offset;
    float previous = m_prev_sync;
    int32_t run = 0;  // first sample of the stretch not yet rendered
    for (int32_t k = 0; k < sample_count; ++k) {
        const float current = sync[k];
        if (!IsPositive(previous) && IsPositive(current)) {
            if (k > run) RenderStretch(start_offset + run, k - run);
            double phase = EdgePhase::RootCycles(*this, m_root_pitch[start_offset + k]) * current /
                           (static_cast<double>(current) - previous);
            if (!std::isfinite(phase)) phase = 0.0;  // an infinite or NaN sync value: restart at 0
            for (double& wave_phase : m_phase) wave_phase = phase;
            run = k;
        }
        previous = current;
    }
    m_prev_sync = previous;
    if (sample_count > run) RenderStretch(start_offset + run, sample_count - run);
}

// ---- Hold and silence -----------------------------------------------------------------
// Both ask the host to sleep once one block size of samples has passed. They
// go on writing the held value (or zeros) in every call all the same: a host
// that keeps calling, or cuts its blocks short, must find the output as it
// was reported, constant, in every sample of its buffers.

template <bool kHold>
void Module::ProcessHoldOrSilence(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;  // counts nothing down, asks nothing
    CountTowardsSleep(m_sleep, sample_count);
    // The last sample written before the hold began: the sample before this
    // call within a block, and what a block shorter than the one sent at open
    // left at its end.
    const float value = kHold ? m_last_output : 0.0f;
    std::fill_n(m_wave_out + start_offset, sample_count, value);
    m_last_output = value;
}

// ---- The routine table ------------------------------------------------------------------

const ProcessFunctionRef Module::kRoutines[kRoutineCount] = {
    /* ProcessBlockAccurate   */ ProcessRef<Module, &Module::ProcessWaves<BlockRatePitch, true>>(),
    /* ProcessRealtime        */ ProcessRef<Module, &Module::ProcessWaves<PerSamplePitch, false>>(),
    /* ProcessRealtimePhase   */ ProcessRef<Module, &Module::ProcessWaves<PerSamplePitch, true>>(),
    /* ProcessSyncExactOct    */ ProcessRef<Module, &Module::ProcessSync<OctEdgePhase>>(),
    /* ProcessSyncExactLinear */ ProcessRef<Module, &Module::ProcessSync<LinearEdgePhase>>(),
    /* ProcessSyncSimple      */ ProcessRef<Module, &Module::ProcessSync<ZeroEdgePhase>>(),
    /* ProcessHold            */ ProcessRef<Module, &Module::ProcessHoldOrSilence<true>>(),
    /* ProcessSilence         */ ProcessRef<Module, &Module::ProcessHoldOrSilence<false>>(),
};

}  // namespace multi_osc
