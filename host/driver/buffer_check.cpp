#include "buffer_check.h"

#include <algorithm>
#include <cstring>

namespace host {

std::string BufferViolation::describe(const std::string& pin_name) const {
    const std::string call = "a call on [" + std::to_string(start) + ", " + std::to_string(start + count) + ")";
    const std::string pin_text = "pin " + std::to_string(pin) + " '" + pin_name + "': ";
    if (sample < 0) return pin_text + "guard zone written by " + call;
    return pin_text + "sample " + std::to_string(sample) + " written by " + call +
           (output ? " (outside the call's range)" : " (an input)");
}

void BufferCheck::widen(PinCopy& copy, int32_t from, int32_t to) {
    if (from >= to) return;
    if (copy.stale_from >= copy.stale_to) {
        copy.stale_from = from;
        copy.stale_to = to;
        return;
    }
    copy.stale_from = std::min(copy.stale_from, from);
    copy.stale_to = std::max(copy.stale_to, to);
}

void BufferCheck::changed(int32_t pin, int32_t from, int32_t to) {
    widen(m_pins[static_cast<size_t>(pin)], std::max(from, 0), to);
}

void BufferCheck::snapshot(int32_t pin, const SampleBuffer& buffer) {
    PinCopy& copy = m_pins[static_cast<size_t>(pin)];
    const auto length = static_cast<size_t>(buffer.length());
    if (copy.samples.size() != length) {
        copy.samples.assign(buffer.data(), buffer.data() + length);
    } else if (copy.stale_from < copy.stale_to) {
        const int32_t to = std::min(copy.stale_to, buffer.length());
        if (copy.stale_from < to)
            std::memcpy(copy.samples.data() + copy.stale_from, buffer.data() + copy.stale_from,
                        static_cast<size_t>(to - copy.stale_from) * sizeof(float));
    }
    copy.stale_from = copy.stale_to = 0;
}

namespace {
// The first sample in [from, to) whose bits differ, or -1. Whole runs are
// compared at once (a buffer is thousands of samples, a call often a dozen):
// the sample itself is looked for only where a run differs.
int32_t FirstChange(const float* now, const float* before, int32_t from, int32_t to) {
    if (from >= to || std::memcmp(now + from, before + from, static_cast<size_t>(to - from) * sizeof(float)) == 0)
        return -1;
    for (int32_t k = from; k < to; ++k)
        if (std::memcmp(&now[k], &before[k], sizeof(float)) != 0) return k;
    return -1;
}
}  // namespace

bool BufferCheck::compare(int32_t pin, SampleBuffer& buffer, WriteRule rule, bool first_sample_free, int32_t start,
                          int32_t count, BufferViolation* violation) {
    PinCopy& copy = m_pins[static_cast<size_t>(pin)];
    const int32_t length = buffer.length();
    const bool output = rule == WriteRule::kCallRange;
    *violation = {pin, -1, output, start, count};
    const bool guards_intact = buffer.checkAndRestoreGuards();
    if (!guards_intact || rule == WriteRule::kAnywhere || copy.samples.size() != static_cast<size_t>(length)) {
        // What the module did inside the buffer is not known: all of it is copied again.
        widen(copy, 0, length);
        return !guards_intact;
    }
    // An output may change inside the call's range (clipped to the buffer:
    // a hostile call may lie outside it) and, where the pin allows it, its
    // sample 0; an input nowhere.
    int32_t free_from = 0, free_to = 0;
    if (output && count > 0) {
        const int64_t end = static_cast<int64_t>(start) + count;
        free_from = static_cast<int32_t>(std::min<int64_t>(std::max(start, 0), length));
        free_to = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(end, free_from), length));
    }
    const int32_t first_checked = output && first_sample_free ? 1 : 0;
    const float* before = copy.samples.data();
    const float* now = buffer.data();
    int32_t changed = FirstChange(now, before, first_checked, std::max(free_from, first_checked));
    if (changed < 0) changed = FirstChange(now, before, std::max(free_to, first_checked), length);
    if (changed >= 0) {
        violation->sample = changed;
        widen(copy, 0, length);
        return true;
    }
    widen(copy, free_from, free_to);
    if (first_checked > 0) widen(copy, 0, 1);
    return false;
}

}  // namespace host
