/*
 * Parses the texts of a pin description: comma lists, decimal and whole numbers, choice lists that
 * number their entries, volts scaled to sample values, and four-number ranges. Each parser returns
 * nothing, rather than a partial value, when its text does not read in full.
 */
#include "pin_text.h"

#include <cerrno>
#include <cstdlib>

namespace host {

namespace {
// Always yields at least one part: "" gives one empty part, and "a,,b" gives "a", "", "b".
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    // errno is cleared first because strtod sets it only on failure; ERANGE then marks a value
    // outside the range of double.
    errno = 0;
    double value = std::strtod(begin, &end);
    while (*end == ' ') ++end;
    // Trailing spaces are accepted here, while ParseInteger accepts none.
    if (end == begin || *end != '\0' || errno == ERANGE) return std::nullopt;
    return value;
}
}  // namespace

std::vector<ChoiceEntry> ParseChoiceList(const std::string& list) {
    std::vector<ChoiceEntry> entries;
    if (list.empty()) return entries;
    int32_t next = 0;
    for (const std::string& part : SplitCommas(list)) {
        // The value follows the last '=': an entry's text may itself hold one.
        size_t equals = part.rfind('=');
        std::optional<int32_t> explicit_value;
        // E.g. "On=5" reads 5; in "a=b" the tail is no integer, so the whole part "a=b" becomes
        // the text and takes the running value.
        if (equals != std::string::npos) explicit_value = ParseInteger(part.substr(equals + 1));
        if (explicit_value) {
            entries.push_back({part.substr(0, equals), *explicit_value});
        } else {
            entries.push_back({part, next});
        }
        // For "Off,On=5,Max" the values are 0, 5 and 6.
        next = entries.back().value + 1;
    }
    return entries;
}

std::optional<int32_t> ChoiceByText(const std::string& list, const std::string& text) {
    // With duplicate texts, the first entry wins.
    for (const ChoiceEntry& entry : ParseChoiceList(list))
        if (entry.text == text) return entry.value;
    return std::nullopt;
}

std::optional<float> ParseVolts(const std::string& text) {
    auto volts = ParseNumber(text);
    if (!volts) return std::nullopt;
    // E.g. "10.00" gives 1.0 and "-2.5" gives -0.25.
    return static_cast<float>(*volts / kVoltsPerUnit);
}

std::optional<int32_t> ParseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(begin, &end, 10);
    // long may be 64 bits wide, so the explicit bounds reject values that strtol accepts but
    // int32_t cannot hold.
    if (end == begin || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<std::vector<float>> ParseRange(const std::string& text) {
    std::vector<float> numbers;
    for (const std::string& part : SplitCommas(text)) {
        auto number = ParseNumber(part);
        if (!number) return std::nullopt;
        // The four numbers are kept as written, not divided by kVoltsPerUnit.
        numbers.push_back(static_cast<float>(*number));
    }
    if (numbers.size() != 4) return std::nullopt;
    return numbers;
}

}  // namespace host
