// The findings of one instance: every rule it broke, named by its check.
// Only the first two texts of a check are kept (the first counter-examples
// are what a reader needs), and checks that mean nothing for this host are
// not judged at all.
#ifndef HOST_VALIDATION_FINDING_LOG_H
#define HOST_VALIDATION_FINDING_LOG_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "check_catalogue.h"
#include "instance.h"

namespace validation {

class FindingLog {
public:
    explicit FindingLog(std::vector<CheckId> waived) : m_waived(std::move(waived)) {}

    void add(CheckId check, const std::string& text);
    const std::vector<Finding>& findings() const { return m_findings; }

private:
    static constexpr int kTextsPerCheck = 2;

    std::vector<CheckId> m_waived;
    std::vector<Finding> m_findings;
    std::array<int, static_cast<size_t>(CheckId::kCount)> m_texts_per_check{};
};

// A pin as findings name it: "pin 2 'Out'", or "pin 7" where none is described.
std::string PinName(const std::vector<host::PinInfo>& pins, int32_t pin);

}  // namespace validation

#endif
