#include "delay_module.h"

#include <algorithm>

#include "delay_line_length.h"
#include "delay_pins.h"
#include "delay_time.h"
#include "se_library.h"

using namespace delay;

namespace {
// Shared by every delay in the library and rewritten by each one's Open: the
// line sizes and time factors follow the most recently opened instance.
float s_sample_rate = 44100.0f;
float s_factor_seconds = delay::SecondsFactor(44100.0f);
float s_factor_milliseconds = delay::MillisecondsFactor(44100.0f);
}  // namespace

void Module::Open() {
    SEModule_base::Open();
    m_open_block_size = BlockSize();
    // Null when the host counted fewer pins than the module describes: then
    // there is no output to report on.
    m_out_pin = BuiltPin(kDelayOutPin);
    // A rate that is no positive finite number would turn every time factor
    // of the library to 0, infinity or NaN, also for the instances already
    // running: such an open keeps the rate the library has (44100 Hz until
    // an instance opens at a usable one).
    // Written only when the rate changes: instances opening at once at the
    // rate in force then only read.
    if (delay::IsUsableRate(SampleRate()) && SampleRate() != s_sample_rate) {
        s_sample_rate = SampleRate();
        s_factor_milliseconds = delay::MillisecondsFactor(s_sample_rate);
        s_factor_seconds = delay::SecondsFactor(s_sample_rate);
    }
    m_mono_mode = 0;
    m_gate_armed = 0;
    m_time_factor = 0.0f;
    m_max_delay = kDefaultMaxDelay;
    m_time_streaming = 0;
    m_feedback_streaming = 0;
    m_damping_streaming = 0;
    // A second open on the same object frees the line. A main routine would
    // go on running on the freed memory: back to the routine that touches
    // nothing until a notification chooses again. The idle routines need no
    // line; they stay, so the output keeps what was reported of it and the
    // host its sleep requests.
    m_buffer.reset();
    const ProcessEntry current = CurrentProcessFunction().entry;
    if (current != ProcessRef<Module, &Module::ProcessInactive>().entry &&
        current != ProcessRef<Module, &Module::ProcessSettled>().entry)
        SetProcessFunction(ProcessRef<SEModule_base, &SEModule_base::ProcessNothing>());
}

void Module::Restart() {
    SEModule_base::Restart();
    if (m_mono_mode != 0) m_gate_armed = -1;
}

void Module::PinStatusChanged(SEPin* pin) {
    const bool streaming = pin->m_status == PIN_STREAMING;
    bool resize = false;
    switch (pin->m_index) {
        case kAudioInPin:
            m_audio_streaming = streaming ? 1 : 0;
            m_audio_level = streaming ? 1.0f : pin->CurrentValue();
            break;
        case kDelayTimePin:
            m_time_streaming = streaming ? 1 : 0;
            m_time_level = pin->CurrentValue();
            break;
        case kFeedbackPin:
            m_feedback_streaming = streaming ? 1 : 0;
            m_feedback_level = streaming ? 1.0f : pin->CurrentValue();
            break;
        case kDampingPin:
            m_damping_streaming = streaming ? 1 : 0;
            if (!streaming) m_damping_level = pin->CurrentValue();  // while it streams the routines read samples
            break;
        case kActivePin:
            if (m_active == 0) {
                m_buffer.reset();  // off: the memory goes back at once
                GoInactive();
            }
            break;  // on: the line is made below when there is none
        case kMaxDelayPin:
            resize = m_allocated_max_delay != m_max_delay;
            break;
        case kTimeModePin:
            SetTimeFactor();
            break;
        case kGatePin:
            PolyReset(pin);
            return;  // a gate changes nothing else
        default:  // Mode, Sleep Mode, Mono Mode: read where they are used
            break;
    }
    if (m_active == 0) return;

    // The line is made on switch-on and resized on a Max Delay change. A host
    // may also write Active before notifying it, so any notification that
    // finds the module on without a line makes one first.
    if (!m_buffer || resize) {
        if (!AllocateBuffer()) {
            GoInactive();  // no memory: silent and settled, all else kept
            return;
        }
    }

    // While on, every notification reports the output as moving again.
    ReportOutput(SampleClock(), PIN_STREAMING);
    m_settle_watch = 0;
    m_settle_block_counts = 0;
    m_settle_at_next_block = 0;
    if (m_sleep_mode != 0) {
        // Only a silent static input lets the output settle at 0.
        m_settle_watch = m_audio_level == 0.0f ? 1 : 0;
        m_settle_reload = delay::SettleSamples(s_sample_rate, m_time_level, m_time_factor);
        m_settle_countdown = m_settle_reload;
    }
    SetProcessFunction(MainRoutine());
}

ProcessFunctionRef Module::MainRoutine() const {
    const bool no_feedback = m_feedback_level == 0.0f;
    if (m_mode == kModeStaticTime)
        return no_feedback ? ProcessRef<Module, &Module::ProcessStaticTimeDry>()
                           : ProcessRef<Module, &Module::ProcessStaticTime>();
    if (static_cast<float>(m_damping_streaming + m_feedback_streaming) * m_feedback_level != 0.0f)
        return ProcessRef<Module, &Module::ProcessModulated>();
    if (m_time_streaming != 0)
        return no_feedback ? ProcessRef<Module, &Module::ProcessModulatedTimeDry>()
                           : ProcessRef<Module, &Module::ProcessModulatedTime>();
    return no_feedback ? ProcessRef<Module, &Module::ProcessModulatedFixedDry>()
                       : ProcessRef<Module, &Module::ProcessModulatedFixed>();
}

void Module::GoInactive() {
    SetProcessFunction(ProcessRef<Module, &Module::ProcessInactive>());
    ReportOutput(SampleClock(), PIN_ONE_OFF);
    m_sleep.Restart(m_open_block_size);
}

void Module::ReportOutput(int32_t clock, int32_t status) {
    if (m_out_pin != nullptr) m_out_pin->TransmitStatus(clock, status);
}

bool Module::AllocateBuffer() {
    m_buffer.reset();  // before the new one: both would never be needed at once
    m_allocated_max_delay = m_max_delay;
    const int32_t length = delay::DelayLineLength(m_max_delay, s_sample_rate);
    m_buffer.reset(delay::AllocateLineSamples(length));
    if (!m_buffer) return false;
    m_buffer_length = length;
    m_index_mask = length - 1;
    m_write_index = 0;
    // The filter belongs to the line's memory: a fresh line starts silent
    // even when the damping holds the filter's value.
    m_filter_state = 0.0f;
    return true;
}

void Module::ClearLine() {
    std::fill(m_buffer.get(), m_buffer.get() + m_buffer_length, 0.0f);
    m_filter_state = 0.0f;
}

void Module::SetTimeFactor() {
    switch (m_time_mode) {
        case kTimeSeconds:
            m_time_factor = s_factor_seconds;
            break;
        case kTimeMilliseconds:
            m_time_factor = s_factor_milliseconds;
            break;
        case kTimeSamples:
            m_time_factor = delay::kSamplesFactor;
            break;
        default:  // an unknown mode keeps the factor it had
            break;
    }
}

// A voice restarting in a polyphonic chain clears the line on its gate. In
// mono mode only the first gate after each Restart does, so legato notes
// keep their echoes. The write position stays where it is.
void Module::PolyReset(SEPin* gate) {
    if (m_mono_mode != 0 && m_gate_armed == 0) return;
    if (!(gate->CurrentValue() > 0.0f)) return;
    m_gate_armed = 0;
    if (m_active == 0 || !m_buffer) return;
    ClearLine();
}
