// The texts of a pin description, read as the host reads them: defaults and
// ranges in volts (a float of 1.0 is 10 V), choice lists with their values.
#ifndef HOST_DRIVER_PIN_TEXT_H
#define HOST_DRIVER_PIN_TEXT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

inline constexpr float kVoltsPerUnit = 10.0f;  // a sample of 1.0 is shown as 10 V

// A pin's sample value for a level in volts, as the module reads it.
constexpr float Volts(double volts) { return static_cast<float>(volts / kVoltsPerUnit); }

struct ChoiceEntry {
    std::string text;
    int32_t value;
};

// "a,b,c" numbers from 0; "x=5" gives 5; an entry without a number is the
// previous value plus one ("1=1,2,3,4" gives 1..4, "10.920=0,..." starts at 0).
std::vector<ChoiceEntry> ParseChoiceList(const std::string& list);

// The value of the entry `text` on `list`; nothing when the list has none.
std::optional<int32_t> ChoiceByText(const std::string& list, const std::string& text);

// A volts text ("10.00", "-2.5") as the pin's float value (volts / 10).
std::optional<float> ParseVolts(const std::string& text);

// A whole-number text ("0", "-1"), as a choice default.
std::optional<int32_t> ParseInteger(const std::string& text);

// A range text of four numbers in volts ("5,-5,5,-5").
std::optional<std::vector<float>> ParseRange(const std::string& text);

}  // namespace host

#endif
