// The delay module's processing routines: seven instantiations of one
// template over the sample step of delay_step.h, and the two idle routines.
#include "delay_module.h"

#include <algorithm>

#include "delay_step.h"

namespace delay_damp {

// The Delay_Time sample at the block's first sample is read as whole
// samples; the other two sources read between samples.
template <Module::DelayFrom Delay>
auto Module::DelayRead(int32_t start_offset) const {
    if constexpr (Delay == DelayFrom::kBlockStartWhole) {
        return WholeDelayRead{WholeDelay(DelaySamples(m_delay_time[start_offset], m_time_factor))};
    } else if constexpr (Delay == DelayFrom::kNotifiedLevel) {
        return FixedDelayRead{Split(DelaySamples(m_time_level, m_time_factor))};
    } else {
        return ModulatedDelayRead{m_delay_time + start_offset, m_time_factor};
    }
}

template <Module::FeedbackFrom Feedback>
auto Module::FeedbackPath(int32_t start_offset) const {
    if constexpr (Feedback == FeedbackFrom::kNone) {
        return NoFeedback{};
    } else if constexpr (Feedback == FeedbackFrom::kLevels) {
        return DampedFeedback<SteadyControl>{{m_damping_level}, {m_feedback_level}, m_filter_state};
    } else {
        return DampedFeedback<SampledControl>{{m_damping + start_offset}, {m_feedback + start_offset}, m_filter_state};
    }
}

template <Module::DelayFrom Delay, Module::FeedbackFrom Feedback>
void Module::ProcessDelay(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;
    if (m_settle.SettlesAtStart(start_offset)) {
        // The last block was quiet to its end: this one is the settled routine's.
        SettleFrom(SampleClock());
        ProcessSettled(start_offset, sample_count);
        return;
    }
    const Ring ring{m_buffer.get(), static_cast<uint32_t>(m_index_mask)};
    auto feedback = FeedbackPath<Feedback>(start_offset);
    const uint32_t write =
        RunDelayLine(ring, static_cast<uint32_t>(m_write_index), m_audio_in + start_offset, m_delay_out + start_offset,
                     sample_count, DelayRead<Delay>(start_offset), feedback);
    // Kept wrapped: the same slot as the plain count, and it never overflows.
    m_write_index = static_cast<int32_t>(write & ring.mask);
    m_filter_state = feedback.FilterState();  // 0 after a Dry block
    DetectSettledOutput(start_offset, sample_count);
}

// While the input is silent and static and Sleep Mode is on: once the watch
// has seen the settle time of quiet samples, the output is reported settled
// from the end of the block on.
void Module::DetectSettledOutput(int32_t start_offset, int32_t sample_count) {
    if (m_settle.Look(m_delay_out + start_offset, start_offset, sample_count, m_audio_level, m_open_block_size))
        SettleFrom(static_cast<int32_t>(static_cast<uint32_t>(SampleClock()) + static_cast<uint32_t>(sample_count)));
}

// The output holds from `clock` on: the settled routine takes over, and the
// output changes once more, at that clock, and then stays.
void Module::SettleFrom(int32_t clock) {
    m_settle.Settled();
    SetProcessFunction(ProcessRef<Module, &Module::ProcessSettled>());
    ReportOutput(clock, PIN_ONE_OFF);
}

// Settling does not restart the countdown that a switch-off set: once it
// has run out, every idle block asks to sleep.
void Module::ProcessSettled(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;
    CountTowardsSleep(m_sleep, sample_count);
    std::fill(m_delay_out + start_offset, m_delay_out + start_offset + sample_count, m_audio_level);
}

void Module::ProcessInactive(int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;
    std::fill(m_delay_out + start_offset, m_delay_out + start_offset + sample_count, 0.0f);
    CountTowardsSleep(m_sleep, sample_count);
}

namespace {

template <Module::DelayFrom Delay, Module::FeedbackFrom Feedback>
constexpr ProcessFunctionRef DelayRoutine() {
    return ProcessRef<Module, &Module::ProcessDelay<Delay, Feedback>>();
}

}  // namespace

// The routine table, by the name ChooseRoutine (delay_module.cpp) picks.
const ProcessFunctionRef Module::kRoutines[kRoutineCount] = {
    /* StaticTime        */ DelayRoutine<DelayFrom::kBlockStartWhole, FeedbackFrom::kSamples>(),
    /* StaticTimeDry     */ DelayRoutine<DelayFrom::kBlockStartWhole, FeedbackFrom::kNone>(),
    /* Modulated         */ DelayRoutine<DelayFrom::kEverySample, FeedbackFrom::kSamples>(),
    /* ModulatedTime     */ DelayRoutine<DelayFrom::kEverySample, FeedbackFrom::kLevels>(),
    /* ModulatedTimeDry  */ DelayRoutine<DelayFrom::kEverySample, FeedbackFrom::kNone>(),
    /* ModulatedFixed    */ DelayRoutine<DelayFrom::kNotifiedLevel, FeedbackFrom::kLevels>(),
    /* ModulatedFixedDry */ DelayRoutine<DelayFrom::kNotifiedLevel, FeedbackFrom::kNone>(),
};

}  // namespace delay_damp
