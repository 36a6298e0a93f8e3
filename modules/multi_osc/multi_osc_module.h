// The multi-oscillator: up to four waves, each with its own tuning ratio to a
// common root pitch, level, phase offset or pulse width, waveform and number
// of harmonics, summed into "Wave.Out". Band-limited tables come from an
// outside provider over the link pin; a frequency-limit system thins the
// harmonics per block; hard sync, hold, analogue drift and an Active switch
// complete it.
//
// This class is the module shell: pins, notifications and the choice of the
// processing routine. The per-sample work lives in wave_kernels.h, the pitch
// conversion in pitch_tables.h and the drift in analogue_drift.h.
#ifndef MULTI_OSC_MULTI_OSC_MODULE_H
#define MULTI_OSC_MULTI_OSC_MODULE_H

#include <stdint.h>

#include "SEModule_base.h"

#include "analogue_drift.h"
#include "multi_osc_pins.h"

namespace multi_osc {

class Module : public SEModule_base, private AnalogueDrift {
public:
    Module(HostCallback callback, intptr_t host_value);

    bool DescribePin(int32_t index, SEPinProperties* properties) override;
    void Open() override;
    void PinStatusChanged(SEPin* pin) override;

    // The processing routines, each instantiated once per combination (the
    // table in voice_rendering.cpp names them).
    // ProcessBlockAccurate, ProcessRealtime, ProcessRealtimePhase: render all waves.
    template <class Pitch, bool kPhasePerSample>
    void ProcessWaves(int32_t start_offset, int32_t sample_count);
    // ProcessSyncExactOct, ProcessSyncExactLinear, ProcessSyncSimple: cut the
    // block at rising "Sync" edges and let m_inner_process render the stretches.
    template <class EdgePhase>
    void ProcessSync(int32_t start_offset, int32_t sample_count);
    // ProcessHold (repeats the last sample) and ProcessSilence (zeros).
    template <bool kHold>
    void ProcessHoldOrSilence(int32_t start_offset, int32_t sample_count);

private:
    enum RoutineId {
        kBlockAccurate,
        kRealtime,
        kRealtimePhase,
        kSyncExactOct,
        kSyncExactLinear,
        kSyncSimple,
        kHold,
        kSilence,
        kRoutineCount
    };
    static const ProcessFunctionRef kRoutines[kRoutineCount];

    // Pitch of one rendered call: read once per block, or per sample.
    struct BlockRatePitch;
    struct PerSamplePitch;
    // The phase all waves take at a sync edge.
    struct OctEdgePhase;
    struct LinearEdgePhase;
    struct ZeroEdgePhase;
    enum WaveCase { kPlainStaticCase, kPlainStreamingCase, kPulseCase, kNoiseCase, kSilentCase };

    // ---- Notifications (multi_osc_module.cpp)
    void SetRootIncrement(float pitch);
    void HoldChanged();
    void ActiveChanged();
    void ChooseRoutine();
    void ReportOutput(int32_t status);
    int32_t ActiveWaveCount() const;  // "# Active Waves", held to 0 to 4

    // ---- Rendering (voice_rendering.cpp)
    float LimitReference(int32_t start_offset) const;
    bool SelectTable(int32_t wave, float reference, int32_t start_offset, const float** table);
    WaveCase CaseOf(int32_t wave, const float* table, bool phase_per_sample) const;
    template <class Output, class Advance>
    void RenderOneWave(int32_t wave, WaveCase wave_case, const float* table, int32_t start_offset,
                       int32_t sample_count, Advance advance);
    void RenderStretch(int32_t start_offset, int32_t sample_count);

    // ---- Pin buffers and values (bound to the pins; the host keeps them current)
    float* m_wave_out = nullptr;
    float* m_level[kWaveCount] = {};
    float* m_tuning[kWaveCount] = {};
    float* m_phase_pw[kWaveCount] = {};
    int32_t m_harmonic_count[kWaveCount] = {1, 1, 1, 1};
    float m_level_value[kWaveCount] = {};  // static level, 1.0 while streaming; +0.0 skips waves 2-4
    int32_t m_tuning_streaming[kWaveCount] = {};
    int32_t m_phase_streaming[kWaveCount] = {};
    float* m_root_pitch = nullptr;
    float* m_sync = nullptr;
    float* m_freq_limit = nullptr;
    float* m_drift_depth = nullptr;
    float* m_pitch_ref = nullptr;
    float* m_increment_buffer = nullptr;  // pin 36: scratch for one root increment per sample
    float m_prev_sync = -1.0f;            // last "Sync" value seen
    float m_limit_hz = 1.0f;              // frequency limit in Hz, at least 1
    double m_root_increment = 0.0;        // cycles per sample, from the latest notification
    double m_phase[kWaveCount] = {};  // cycles, in [0, 1) between blocks
    float m_linear_scale = 0.0f;          // s_khz_scale or s_hz_scale of the linear pitch mode
    uint32_t m_noise_acc = 0;
    uint32_t m_noise_key = 0;
    int32_t m_root_streaming = 0;
    int32_t m_sync_streaming = 0;
    int32_t m_phase_streaming_count = 0;
    int32_t m_open_block_size = 0;
    // Counted by ProcessHold and ProcessSilence alone; restarted as either begins.
    SleepCountdown m_sleep = SleepCountdown::RunOut();
    float m_last_output = 0.0f;    // the last "Wave.Out" sample any routine wrote: what HOLD repeats
    void* m_link = nullptr;        // "TZ_Osc_Link_2k": the provider's array of table addresses
    int32_t m_link_connected = 0;  // the link was connected at Open
    ProcessFunctionRef m_inner_process;  // renders the stretches between sync edges
    // The harmonic count each wave's table choice computed last, with what it
    // was computed from: blocks whose wave frequency and limit have not
    // changed skip the division.
    struct HarmonicsMemo {
        uint32_t limit_bits = 0;
        uint32_t wave_hz_bits = 0;
        int32_t harmonic_count = 0;  // 0: nothing remembered yet
        int32_t harmonics = 0;
    };
    HarmonicsMemo m_harmonics_memo[kWaveCount];
    SEPin* m_status_pin = nullptr;       // "Wave.Out"
    int16_t m_waveform[kWaveCount] = {};
    int16_t m_harmonics[kWaveCount] = {};  // list values: 0 is 1 harmonic
    int16_t m_pitch_mode = 0;
    int16_t m_mod_accuracy = 0;
    int16_t m_sync_accuracy = 0;
    int16_t m_remove_root = 0;
    int16_t m_hold = 0;
    int16_t m_active = 0;
    int16_t m_limit_system = 0;
    int16_t m_wave_quality = 0;  // only "High": table reads always interpolate
    int16_t m_drift_rate = 0;
    int16_t m_active_waves = 1;
    const uint32_t m_noise_seed;  // fixed per instance, different between instances, never 0
};

}  // namespace multi_osc

#endif
