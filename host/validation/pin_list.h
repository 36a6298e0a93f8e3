// Lists of pin numbers, as a module's traits give them.
#ifndef HOST_VALIDATION_PIN_LIST_H
#define HOST_VALIDATION_PIN_LIST_H

#include <algorithm>
#include <cstdint>
#include <vector>

namespace validation {

inline bool Contains(const std::vector<int32_t>& pins, int32_t pin) {
    return std::find(pins.begin(), pins.end(), pin) != pins.end();
}

}  // namespace validation

#endif
