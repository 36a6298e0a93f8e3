#include "buffer_check.h"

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

bool BufferCheck::compare(int32_t pin, SampleBuffer& buffer, WriteRule rule, bool first_sample_free, int32_t start,
                          int32_t count, BufferViolation* violation) const {
    const bool output = rule == WriteRule::kCallRange;
    *violation = {pin, -1, output, start, count};
    if (!buffer.checkAndRestoreGuards()) return true;
    if (rule == WriteRule::kAnywhere) return false;
    const auto& before = m_snapshots[static_cast<size_t>(pin)];
    const float* now = buffer.data();
    const int64_t end = static_cast<int64_t>(start) + (count > 0 ? count : 0);
    for (int32_t k = 0; k < buffer.length(); ++k) {
        if (std::memcmp(&now[k], &before[static_cast<size_t>(k)], sizeof(float)) == 0) continue;
        const bool inside = output && k >= start && k < end;
        if (inside || (output && first_sample_free && k == 0)) continue;
        violation->sample = k;
        return true;
    }
    return false;
}

}  // namespace host
