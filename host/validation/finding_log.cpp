/*
 * Keeps one instance's findings, dropping waived checks and texts beyond the per-check limit, and
 * names pins for their texts.
 */
#include "finding_log.h"

#include <algorithm>

namespace validation {

void FindingLog::add(CheckId check, const std::string& text) {
    if (std::find(m_waived.begin(), m_waived.end(), check) != m_waived.end()) return;
    int& texts = m_texts_per_check[static_cast<size_t>(check)];
    if (texts >= kTextsPerCheck) return;
    ++texts;
    m_findings.push_back({check, text});
}

std::string PinName(const std::vector<host::PinInfo>& pins, int32_t pin) {
    // Out-of-range or negative indices still get a name, with only the number.
    if (pin < 0 || static_cast<size_t>(pin) >= pins.size()) return "pin " + std::to_string(pin);
    return "pin " + std::to_string(pin) + " '" + pins[static_cast<size_t>(pin)].name + "'";
}

}  // namespace validation
