// The delay module's processing routines: seven instantiations of one
// template over the sample step of delay_step.h, and the two idle routines.
#include <algorithm>

#include "delay_module.h"
#include "delay_step.h"
#include "settle_detection.h"

// Where a routine's delay comes from: the Delay_Time sample at the block's
// first sample, read as whole samples; the level of its last notification;
// or every sample. The last two read between samples.
template <Module::DelayFrom Delay>
auto Module::DelayRead(int32_t start) const {
    if constexpr (Delay == DelayFrom::kBlockStartWhole) {
        return delay::WholeDelayRead{delay::WholeDelay(delay::DelaySamples(m_delay_time[start], m_time_factor))};
    } else if constexpr (Delay == DelayFrom::kNotifiedLevel) {
        return delay::FixedDelayRead{delay::Split(delay::DelaySamples(m_time_level, m_time_factor))};
    } else {
        return delay::ModulatedDelayRead{m_delay_time + start, m_time_factor};
    }
}

// Where damping and feedback come from: nowhere (Dry), the levels of their
// last notifications, or their samples.
template <Module::FeedbackFrom Feedback>
auto Module::FeedbackPath(int32_t start) const {
    if constexpr (Feedback == FeedbackFrom::kNone) {
        return delay::NoFeedback{};
    } else if constexpr (Feedback == FeedbackFrom::kLevels) {
        return delay::DampedFeedback<delay::SteadyControl>{{m_damping_level}, {m_feedback_level}, m_filter_state};
    } else {
        return delay::DampedFeedback<delay::SampledControl>{{m_damping + start}, {m_feedback + start}, m_filter_state};
    }
}

template <Module::DelayFrom Delay, Module::FeedbackFrom Feedback>
void Module::ProcessDelay(int32_t start, int32_t count) {
    if (count <= 0) return;
    if (m_settle_at_next_block != 0 && start == 0) {
        // The last block was quiet to its end: this one is the settled routine's.
        SettleFrom(SampleClock());
        ProcessSettled(start, count);
        return;
    }
    const delay::Ring ring{m_buffer.get(), static_cast<uint32_t>(m_index_mask)};
    auto feedback = FeedbackPath<Feedback>(start);
    const uint32_t write = delay::RunDelayLine(ring, static_cast<uint32_t>(m_write_index), m_audio_in + start,
                                               m_delay_out + start, count, DelayRead<Delay>(start), feedback);
    // Kept wrapped: the same slot as the plain count, and it never overflows.
    m_write_index = static_cast<int32_t>(write & ring.mask);
    m_filter_state = feedback.FilterState();  // 0 after a Dry block
    DetectSettledOutput(start, count);
}

void Module::ProcessStaticTime(int32_t start, int32_t count) {
    ProcessDelay<DelayFrom::kBlockStartWhole, FeedbackFrom::kSamples>(start, count);
}
void Module::ProcessStaticTimeDry(int32_t start, int32_t count) {
    ProcessDelay<DelayFrom::kBlockStartWhole, FeedbackFrom::kNone>(start, count);
}
void Module::ProcessModulated(int32_t start, int32_t count) {
    ProcessDelay<DelayFrom::kEverySample, FeedbackFrom::kSamples>(start, count);
}
void Module::ProcessModulatedTime(int32_t start, int32_t count) {
    ProcessDelay<DelayFrom::kEverySample, FeedbackFrom::kLevels>(start, count);
}
void Module::ProcessModulatedTimeDry(int32_t start, int32_t count) {
    ProcessDelay<DelayFrom::kEverySample, FeedbackFrom::kNone>(start, count);
}
void Module::ProcessModulatedFixed(int32_t start, int32_t count) {
    ProcessDelay<DelayFrom::kNotifiedLevel, FeedbackFrom::kLevels>(start, count);
}
void Module::ProcessModulatedFixedDry(int32_t start, int32_t count) {
    ProcessDelay<DelayFrom::kNotifiedLevel, FeedbackFrom::kNone>(start, count);
}

// While the input is silent and static and Sleep Mode is on: count quiet
// samples, and after the settle time of them report the output settled from
// the next block on. The count goes by host blocks: it begins with a block
// that begins under the watch (a call from its first sample), and takes in
// every call of that block, so a block cut by events counts as much as a
// whole one. A call with a sample further from the level than the threshold
// restarts the count, and the rest of its block counts nothing. Each call
// reads only the samples it wrote, so blocks that shrank after the open
// never make it read past the buffer.
void Module::DetectSettledOutput(int32_t start, int32_t count) {
    if (m_settle_watch == 0) return;
    if (start == 0) m_settle_block_counts = 1;
    if (m_settle_block_counts == 0) return;
    if (!delay::StaysAtLevel(m_delay_out + start, count, m_audio_level)) {
        m_settle_countdown = m_settle_reload;
        m_settle_block_counts = 0;
        m_settle_at_next_block = 0;
        return;
    }
    m_settle_countdown -= std::min(count, m_settle_countdown);  // stops at 0
    if (m_settle_countdown > 0) return;
    // Settled where the block ends, as with a whole block. A call that
    // reaches the block size sent at open ends its block; otherwise the
    // next call from a block's first sample tells that the block has ended.
    if (static_cast<int64_t>(start) + count >= m_open_block_size) {
        SettleFrom(static_cast<int32_t>(static_cast<uint32_t>(SampleClock()) + static_cast<uint32_t>(count)));
    } else {
        m_settle_at_next_block = 1;
    }
}

// The output holds from `clock` on: the settled routine takes over, and the
// output changes once more, at that clock, and then stays.
void Module::SettleFrom(int32_t clock) {
    m_settle_at_next_block = 0;
    SetProcessFunction(ProcessRef<Module, &Module::ProcessSettled>());
    ReportOutput(clock, PIN_ONE_OFF);
}

// Settling does not restart the countdown that a switch-off set: once it
// has run out, every idle block asks to sleep.
void Module::ProcessSettled(int32_t start, int32_t count) {
    if (count <= 0) return;
    CountTowardsSleep(m_sleep, count);
    std::fill(m_delay_out + start, m_delay_out + start + count, m_audio_level);
}

void Module::ProcessInactive(int32_t start, int32_t count) {
    if (count <= 0) return;
    std::fill(m_delay_out + start, m_delay_out + start + count, 0.0f);
    CountTowardsSleep(m_sleep, count);
}
