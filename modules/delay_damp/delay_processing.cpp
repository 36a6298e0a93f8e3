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

// Once per host block (a call from the block's first sample), while the
// input is silent and Sleep Mode is on: count quiet samples, and after the
// settle time of them report the output settled from the next block on.
// Only the samples this call wrote are read, and only those are counted, so
// a block cut short, or a host whose blocks shrank after the open, neither
// reads past the buffer nor settles before the quiet time has passed.
void Module::DetectSettledOutput(int32_t start, int32_t count) {
    if (m_settle_watch == 0 || start != 0) return;
    const int32_t checked = std::max(0, std::min(count, m_open_block_size));
    if (!delay::StaysAtLevel(m_delay_out, checked, m_audio_level)) {
        m_settle_countdown = m_settle_reload;
        return;
    }
    m_settle_countdown -= std::min(checked, m_settle_countdown);  // stops at 0
    if (m_settle_countdown <= 0) {
        SetProcessFunction(ProcessRef<Module, &Module::ProcessSettled>());
        const auto next_block = static_cast<int32_t>(static_cast<uint32_t>(SampleClock()) + static_cast<uint32_t>(count));
        ReportOutput(next_block, PIN_ONE_OFF);
    }
}

// The countdown that a switch-off sets is not reloaded here: once it has
// run out, every idle block asks to sleep. It stops at 0 instead of running
// on, so hours of idle blocks cannot wrap it.
void Module::CountDownToSleep(int32_t count) {
    m_sleep_countdown = m_sleep_countdown > count ? m_sleep_countdown - count : 0;
    if (m_sleep_countdown <= 0) HostCall(HOST_SLEEP, 0, 0, nullptr, 0.0f);
}

void Module::ProcessSettled(int32_t start, int32_t count) {
    if (count <= 0) return;
    CountDownToSleep(count);
    std::fill(m_delay_out + start, m_delay_out + start + count, m_audio_level);
}

void Module::ProcessInactive(int32_t start, int32_t count) {
    if (count <= 0) return;
    std::fill(m_delay_out + start, m_delay_out + start + count, 0.0f);
    CountDownToSleep(count);
}
