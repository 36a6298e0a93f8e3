// The panner's shell and routines: Open, the notifications, the routine
// table and the status reports.
#include "panner_module.h"

#include "pan_kernels.h"
#include "pan_laws.h"
#include "panner_pins.h"
#include "volume_laws.h"

namespace panner {

template <class PanLaw, class VolumeLaw>
void Module::ProcessPan(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;  // a block of no samples writes nothing
    CountTowardsSleep(m_settled.countdown(), sample_count);

    const float* audio = m_audio_in + start_offset;
    const float* volume = m_volume + start_offset;
    const float* pan = m_pan + start_offset;
    float* left = m_left_out + start_offset;
    float* right = m_right_out + start_offset;
    if (m_controls_streaming != 0) {
        PanEverySample<PanLaw, VolumeLaw>(audio, volume, pan, left, right, sample_count);
    } else {
        // Static controls: the samples at the start offset stand for the block.
        ApplyGains(audio, TotalGains<PanLaw, VolumeLaw>(pan[0], volume[0]), left, right, sample_count);
    }
}

void Module::ProcessSilence(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;
    CountTowardsSleep(m_settled.countdown(), sample_count);
    for (int32_t i = start_offset; i < start_offset + sample_count; ++i) {
        m_left_out[i] = 0.0f;
        m_right_out[i] = 0.0f;
    }
}

namespace {

// Rows: "Pan_Mode" entry value; columns: "Linear", "Analogue" volume law.
constexpr ProcessFunctionRef kRoutines[kPanModeCount][2] = {
    {ProcessRef<Module, &Module::ProcessPan<BalancedPan, LinearVolume>>(),
     ProcessRef<Module, &Module::ProcessPan<BalancedPan, AnalogueVolume>>()},
    {ProcessRef<Module, &Module::ProcessPan<AnaloguePan, LinearVolume>>(),
     ProcessRef<Module, &Module::ProcessPan<AnaloguePan, AnalogueVolume>>()},
    {ProcessRef<Module, &Module::ProcessPan<Peak1Pan, LinearVolume>>(),
     ProcessRef<Module, &Module::ProcessPan<Peak1Pan, AnalogueVolume>>()},
    {ProcessRef<Module, &Module::ProcessPan<Peak2Pan, LinearVolume>>(),
     ProcessRef<Module, &Module::ProcessPan<Peak2Pan, AnalogueVolume>>()},
    {ProcessRef<Module, &Module::ProcessPan<Peak3Pan, LinearVolume>>(),
     ProcessRef<Module, &Module::ProcessPan<Peak3Pan, AnalogueVolume>>()},
    {ProcessRef<Module, &Module::ProcessPan<EdgePan, LinearVolume>>(),
     ProcessRef<Module, &Module::ProcessPan<EdgePan, AnalogueVolume>>()},
};

constexpr ProcessFunctionRef kNothing = ProcessRef<SEModule_base, &SEModule_base::ProcessNothing>();

}  // namespace

void Module::Open() {
    SEModule_base::Open();
    m_settled.Open(BlockSize());
    // Null where the host counted fewer pins than the panner describes (or
    // none): such a host gets no status reports rather than a write past
    // the pin array. Asked of this open's pins, so a later open with
    // another count is answered by the pins it built.
    m_left_pin = BuiltPin(kLeftPin);
    m_right_pin = BuiltPin(kRightPin);
}

void Module::PinStatusChanged(SEPin* pin) {
    const bool streaming = pin->m_status == PIN_STREAMING;
    switch (pin->m_index) {
        case kAudioInPin:
            m_audio_level = streaming ? 1.0f : pin->CurrentValue();
            m_audio_streaming = streaming ? 1 : 0;
            break;
        case kVolumePin:
            m_volume_level = streaming ? 1.0f : pin->CurrentValue();
            m_volume_streaming = streaming ? 1 : 0;
            break;
        case kPanPin:
            // The pan value itself is read from the buffer by the routines.
            m_pan_streaming = streaming ? 1 : 0;
            break;
        case kPanModePin:
        case kVolumeModePin:
            ChooseRoutine();
            break;
        default:
            break;
    }

    // Every notification, whatever its pin, re-reports both outputs and
    // restarts the countdown to sleep.
    m_controls_streaming = m_pan_streaming + m_volume_streaming;
    const int32_t state = OutputState();
    ReportOutputs(state);
    m_settled.Reported(state);
}

void Module::ChooseRoutine() {
    const int32_t column = m_volume_mode == kLinearVolumeMode ? 0 : 1;
    if (m_pan_mode >= 0 && m_pan_mode < kPanModeCount) {
        SetProcessFunction(kRoutines[m_pan_mode][column]);
    } else if (CurrentProcessFunction().entry == kNothing.entry) {
        // An unknown pan law keeps the law in place. With none chosen yet the
        // outputs are written silent rather than left as the host's buffers
        // happen to hold them.
        SetProcessFunction(ProcessRef<Module, &Module::ProcessSilence>());
    }
}

// Left and Right can change while any of Audio_In, Pan or Volume streams,
// unless Audio_In or Volume holds a static 0 (or a NaN, which counts as 0).
int32_t Module::OutputState() const {
    return ScaledOutputState(m_audio_level * m_volume_level, m_audio_streaming + m_controls_streaming);
}

void Module::ReportOutputs(int32_t state) {
    const int32_t clock = SampleClock();
    if (m_left_pin != nullptr) m_left_pin->TransmitStatus(clock, state);
    if (m_right_pin != nullptr) m_right_pin->TransmitStatus(clock, state);
}

}  // namespace panner
