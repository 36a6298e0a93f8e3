// The oscillator's shell: Open, the pin notifications and the choice of the
// processing routine.
#include "multi_osc_module.h"

#include <atomic>

#include "float_bits.h"

#include "pitch_tables.h"

namespace multi_osc {

namespace {

constexpr int32_t kMaxHarmonics = 256;  // tables per waveform in the provider's set

// The instance noise seed: a bijective mix of a running instance number, so
// instances differ and the value is never 0. Hosts may create instances on
// several threads at once: each takes its own number.
std::atomic<uint32_t> s_instances_made{0};
uint32_t NextNoiseSeed() {
    uint32_t z = (s_instances_made.fetch_add(1, std::memory_order_relaxed) + 1) * 0x9E3779B9u;
    z ^= z >> 16;
    z *= 0x85EBCA6Bu;
    z ^= z >> 13;
    z *= 0xC2B2AE35u;
    z ^= z >> 16;
    return z != 0 ? z : 1u;
}

}  // namespace

Module::Module(HostCallback callback, intptr_t host_value)
    : SEModule_base(callback, host_value), m_inner_process(kRoutines[kBlockAccurate]), m_noise_seed(NextNoiseSeed()) {}

void Module::Open() {
    SEModule_base::Open();
    m_open_block_size = BlockSize();
    // A rate that is no positive finite number must not rebuild the tables
    // every instance of the library reads: this one runs at the library's.
    const float rate = UsableSampleRate(SampleRate());
    StartDrift(rate, m_open_block_size);
    PrepareLibraryTables(rate);
    // Only pins this open built: a host that counted fewer pins than the
    // module describes leaves it without an output to report on and without
    // a link, so it stays idle.
    m_status_pin = BuiltPin(kWaveOutPin);
    m_prev_sync = -1.0f;  // so the first positive "Sync" value counts as an edge
    for (double& phase : m_phase) phase = 0.0;
    m_linear_scale = 0.0f;
    m_noise_acc = 0;
    m_active_waves = 1;
    SEPin* const link = BuiltPin(kLinkPin);
    m_link_connected = link != nullptr && link->IsConnected() ? 1 : 0;
}

void Module::SetRootIncrement(float pitch) {
    switch (m_pitch_mode) {
        case kOctMode:
            m_root_increment = PitchToIncrement<Rounding::kNearest>(pitch);
            break;
        case kKhzMode:
            m_linear_scale = s_khz_scale;
            m_root_increment = static_cast<double>(pitch) * s_khz_scale;
            break;
        case kHzMode:
            m_linear_scale = s_hz_scale;
            m_root_increment = static_cast<double>(pitch) * s_hz_scale;
            break;
        default:
            break;  // an unknown mode keeps the increment
    }
}

void Module::PinStatusChanged(SEPin* pin) {
    // Without a wavetable provider at Open the module stays silent and idle.
    if (m_link_connected == 0) return;
    const int32_t index = pin->m_index;
    const bool streams = pin->m_status == PIN_STREAMING;

    if (index >= kWaveform1Pin && index < kWaveform1Pin + kWaveCount) return;  // read every block
    if (index >= kHarmonics1Pin && index < kHarmonics1Pin + kWaveCount) {
        const int32_t wave = index - kHarmonics1Pin;
        const int32_t count = m_harmonics[wave] < 0 ? 1 : m_harmonics[wave] + 1;
        // The provider holds 256 tables per waveform: a stored value beyond
        // the list must not address past them.
        m_harmonic_count[wave] = count < kMaxHarmonics ? count : kMaxHarmonics;
        return;
    }
    if (index >= kLevel1Pin && index < kLevel1Pin + kWaveCount) {
        m_level_value[index - kLevel1Pin] = streams ? 1.0f : pin->CurrentValue();
        return;  // the routine chosen last stays
    }
    if (index >= kTuning1Pin && index < kTuning1Pin + kWaveCount) {
        m_tuning_streaming[index - kTuning1Pin] = streams ? 1 : 0;
        ChooseRoutine();
        return;
    }
    if (index >= kPhasePw1Pin && index < kPhasePw1Pin + kWaveCount) {
        m_phase_streaming[index - kPhasePw1Pin] = streams ? 1 : 0;
        ChooseRoutine();
        return;
    }

    switch (index) {
        case kRootPitchPin:
            m_root_streaming = streams ? 1 : 0;
            SetRootIncrement(pin->CurrentValue());
            ChooseRoutine();
            break;
        case kDriftDepthPin:
            SetDriftDepth(streams, streams ? 1.0f : pin->CurrentValue());
            break;
        case kDriftRatePin:
            SetDriftRate(m_drift_rate, UsableSampleRate(SampleRate()), m_open_block_size);
            break;
        case kSyncPin:
            if (streams) {
                m_prev_sync = -1.0f;
                m_sync_streaming = 1;
            } else {
                m_sync_streaming = 0;
                const float value = pin->CurrentValue();
                if (!(m_prev_sync > 0.0f) && value > 0.0f)
                    for (double& phase : m_phase) phase = 0.0;
                m_prev_sync = value;
            }
            ChooseRoutine();
            break;
        case kFreqLimitPin: {
            const float limit = 10.0f * pin->CurrentValue();  // 1 V reads as 1 Hz
            m_limit_hz = limit > 1.0f ? limit : 1.0f;          // also for NaN
            break;
        }
        case kPitchModePin:
            if (SEPin* const root = BuiltPin(kRootPitchPin)) SetRootIncrement(root->CurrentValue());
            ChooseRoutine();
            break;
        case kHoldPin:
            HoldChanged();
            break;
        case kActivePin:
            ActiveChanged();
            break;
        default:
            ChooseRoutine();
            break;
    }
}

void Module::ReportOutput(int32_t status) {
    if (m_status_pin != nullptr) m_status_pin->TransmitStatus(SampleClock(), status);
}

void Module::HoldChanged() {
    if (m_hold == 0 && m_active != 0) {
        ReportOutput(PIN_STREAMING);
        ChooseRoutine();
        return;
    }
    SetProcessFunction(kRoutines[kHold]);
    m_sleep.Restart(m_open_block_size);
    ReportOutput(PIN_ONE_OFF);
}

void Module::ActiveChanged() {
    if (m_active != 0) {
        if (m_hold != 0) {
            // HOLD keeps the output frozen (and the held routine asks to
            // sleep): it is settled, not streaming.
            ReportOutput(PIN_ONE_OFF);
            return;
        }
        ReportOutput(PIN_STREAMING);
        ChooseRoutine();
        return;
    }
    for (double& phase : m_phase) phase = 0.0;
    SetProcessFunction(kRoutines[kSilence]);
    DrawOnNextBlock();
    m_sleep.Restart(m_open_block_size);
    ReportOutput(PIN_ONE_OFF);
}

int32_t Module::ActiveWaveCount() const {
    // The list offers 1 to 4; a stored value outside it must not reach past
    // the four waves. At 0 or below no wave counts (wave 1 still renders).
    if (m_active_waves < 0) return 0;
    return m_active_waves < kWaveCount ? m_active_waves : kWaveCount;
}

void Module::ChooseRoutine() {
    if (m_hold != 0 || m_active == 0) return;  // ProcessHold or ProcessSilence stays

    // Only waves that are rendered and switched on count.
    int32_t streaming = m_root_streaming;
    m_phase_streaming_count = 0;
    for (int32_t wave = 0; wave < ActiveWaveCount(); ++wave) {
        if (IsPositiveZero(m_level_value[wave])) continue;  // a wave switched off by a static 0
        streaming += m_tuning_streaming[wave];
        m_phase_streaming_count += m_phase_streaming[wave];
    }

    RoutineId renderer = kBlockAccurate;
    if (m_mod_accuracy != 0 && streaming != 0) renderer = m_phase_streaming_count != 0 ? kRealtimePhase : kRealtime;

    if (m_sync_streaming == 0) {
        SetProcessFunction(kRoutines[renderer]);
        return;
    }
    m_inner_process = kRoutines[renderer];
    if (m_sync_accuracy == 0)
        SetProcessFunction(kRoutines[kSyncSimple]);
    else if (m_pitch_mode == kOctMode)
        SetProcessFunction(kRoutines[kSyncExactOct]);
    else
        SetProcessFunction(kRoutines[kSyncExactLinear]);
}

}  // namespace multi_osc
