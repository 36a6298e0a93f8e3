#include "panner_module.h"

#include <cmath>

#include "pan_kernels.h"
#include "pan_laws.h"
#include "panner_pins.h"
#include "volume_laws.h"

using namespace panner;

template <class PanLaw, class VolumeLaw>
void Module::ProcessPan(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;  // a block of no samples writes nothing
    CountTowardsSleep(m_sleep, sample_count);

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
    CountTowardsSleep(m_sleep, sample_count);
    for (int32_t i = start_offset; i < start_offset + sample_count; ++i) {
        m_left_out[i] = 0.0f;
        m_right_out[i] = 0.0f;
    }
}

namespace {

// The twelve routines: one template instantiated per pan law and volume law.
constexpr auto ProcessBalancedLinear = &Module::ProcessPan<BalancedPan, LinearVolume>;
constexpr auto ProcessBalancedAnalogue = &Module::ProcessPan<BalancedPan, AnalogueVolume>;
constexpr auto ProcessAnalogueLinear = &Module::ProcessPan<AnaloguePan, LinearVolume>;
constexpr auto ProcessAnalogueAnalogue = &Module::ProcessPan<AnaloguePan, AnalogueVolume>;
constexpr auto ProcessPeak1Linear = &Module::ProcessPan<Peak1Pan, LinearVolume>;
constexpr auto ProcessPeak1Analogue = &Module::ProcessPan<Peak1Pan, AnalogueVolume>;
constexpr auto ProcessPeak2Linear = &Module::ProcessPan<Peak2Pan, LinearVolume>;
constexpr auto ProcessPeak2Analogue = &Module::ProcessPan<Peak2Pan, AnalogueVolume>;
constexpr auto ProcessPeak3Linear = &Module::ProcessPan<Peak3Pan, LinearVolume>;
constexpr auto ProcessPeak3Analogue = &Module::ProcessPan<Peak3Pan, AnalogueVolume>;
constexpr auto ProcessEdgeLinear = &Module::ProcessPan<EdgePan, LinearVolume>;
constexpr auto ProcessEdgeAnalogue = &Module::ProcessPan<EdgePan, AnalogueVolume>;

// Rows: "Pan_Mode" entry value; columns: "Linear", "Analogue" volume law.
constexpr ProcessFunctionRef kPanRoutines[kPanModeCount][2] = {
    {ProcessRef<Module, ProcessBalancedLinear>(), ProcessRef<Module, ProcessBalancedAnalogue>()},
    {ProcessRef<Module, ProcessAnalogueLinear>(), ProcessRef<Module, ProcessAnalogueAnalogue>()},
    {ProcessRef<Module, ProcessPeak1Linear>(), ProcessRef<Module, ProcessPeak1Analogue>()},
    {ProcessRef<Module, ProcessPeak2Linear>(), ProcessRef<Module, ProcessPeak2Analogue>()},
    {ProcessRef<Module, ProcessPeak3Linear>(), ProcessRef<Module, ProcessPeak3Analogue>()},
    {ProcessRef<Module, ProcessEdgeLinear>(), ProcessRef<Module, ProcessEdgeAnalogue>()},
};

constexpr ProcessFunctionRef kNothing = ProcessRef<SEModule_base, &SEModule_base::ProcessNothing>();

}  // namespace

void Module::Open() {
    SEModule_base::Open();
    m_sleep_reload = BlockSize();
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
    if (state == PIN_ONE_OFF) {
        m_sleep.Restart(m_sleep_reload);
    } else {
        m_sleep.Stop();
    }
}

void Module::ChooseRoutine() {
    const int32_t column = m_volume_mode == kLinearVolumeMode ? 0 : 1;
    if (m_pan_mode >= 0 && m_pan_mode < kPanModeCount) {
        SetProcessFunction(kPanRoutines[m_pan_mode][column]);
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
    const float level = m_audio_level * m_volume_level;
    if (level == 0.0f || std::isnan(level)) return PIN_ONE_OFF;
    return m_audio_streaming + m_controls_streaming != 0 ? PIN_STREAMING : PIN_ONE_OFF;
}

void Module::ReportOutputs(int32_t state) {
    const int32_t clock = SampleClock();
    if (m_left_pin != nullptr) m_left_pin->TransmitStatus(clock, state);
    if (m_right_pin != nullptr) m_right_pin->TransmitStatus(clock, state);
}
