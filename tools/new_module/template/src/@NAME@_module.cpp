// The shell and routines of @NAME@: Open, the notifications, the routine
// table and the status report.
#include "@NAME@_module.h"

#include "@NAME@_laws.h"
#include "@NAME@_pins.h"

namespace @NAME@ {

template <class Law, class GainRead>
void Module::ProcessGain(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;  // a call of no samples reads and writes nothing
    CountTowardsSleep(m_settled.countdown(), sample_count);
    GainRead::template Apply<Law>(m_audio_in + start_offset, m_gain + start_offset, m_audio_out + start_offset,
                                  sample_count);
}

namespace {

// Rows: "Law" entry value; columns: the gain static, streaming.
constexpr ProcessFunctionRef kRoutines[kLawCount][2] = {
    {ProcessRef<Module, &Module::ProcessGain<LinearGain, StaticGain>>(),
     ProcessRef<Module, &Module::ProcessGain<LinearGain, StreamingGain>>()},
    {ProcessRef<Module, &Module::ProcessGain<SquaredGain, StaticGain>>(),
     ProcessRef<Module, &Module::ProcessGain<SquaredGain, StreamingGain>>()},
};

}  // namespace

void Module::Open() {
    SEModule_base::Open();  // builds the pins first
    m_settled.Open(BlockSize());
    // BuiltPin answers null for a pin the host did not give; PinAt would not.
    m_out_pin = BuiltPin(kAudioOutPin);
}

void Module::PinStatusChanged(SEPin* pin) {
    const bool streaming = pin->m_status == PIN_STREAMING;
    switch (pin->m_index) {
        case kAudioInPin:
            m_audio_level = streaming ? 1.0f : pin->CurrentValue();
            m_audio_streaming = streaming ? 1 : 0;
            break;
        case kGainPin:
            m_gain_level = streaming ? 1.0f : pin->CurrentValue();
            m_gain_streaming = streaming ? 1 : 0;
            break;
        default:
            break;
    }
    ChooseRoutine();

    // Every notification re-reports the output and restarts the countdown
    // to sleep.
    const int32_t state = OutputState();
    if (m_out_pin != nullptr) m_out_pin->TransmitStatus(SampleClock(), state);
    m_settled.Reported(state);
}

void Module::ChooseRoutine() {
    // An unknown list value takes the linear law.
    const int32_t law = m_law == kSquaredLaw ? kSquaredLaw : kLinearLaw;
    SetProcessFunction(kRoutines[law][m_gain_streaming]);
}

// The output can change while either input streams, unless one of them holds
// a static 0 (or a NaN, which counts as 0).
int32_t Module::OutputState() const {
    return ScaledOutputState(m_audio_level * m_gain_level, m_audio_streaming + m_gain_streaming);
}

}  // namespace @NAME@
