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

void BufferCheck::snapshot(int32_t pin, const SampleBuffer& buffer) {
    auto& copy = m_snapshots[static_cast<size_t>(pin)];
    copy.assign(buffer.data(), buffer.data() + buffer.length());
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
                          int32_t count, BufferViolation* violation) const {
    const bool output = rule == WriteRule::kCallRange;
    *violation = {pin, -1, output, start, count};
    if (!buffer.checkAndRestoreGuards()) return true;
    if (rule == WriteRule::kAnywhere) return false;
    const float* before = m_snapshots[static_cast<size_t>(pin)].data();
    const float* now = buffer.data();
    const int32_t length = buffer.length();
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
    int32_t changed = FirstChange(now, before, first_checked, std::max(free_from, first_checked));
    if (changed < 0) changed = FirstChange(now, before, std::max(free_to, first_checked), length);
    if (changed < 0) return false;
    violation->sample = changed;
    return true;
}

}  // namespace host
