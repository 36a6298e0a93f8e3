// Checks the pin table a module describes against the one its users' stored
// patches rely on: every field of every pin, in order, each bound to a member
// of its own.
#ifndef TESTS_SUPPORT_PIN_TABLE_CHECK_H
#define TESTS_SUPPORT_PIN_TABLE_CHECK_H

#include <cstdint>
#include <vector>

#include "instance.h"

namespace testing_support {

struct ExpectedPin {
    const char* name;
    int32_t direction;
    int32_t datatype;
    const char* default_value;  // "" where the module publishes none
    const char* value_list;     // "" where the module publishes none
    int32_t flags;
};

void ExpectPinTable(const host::Instance& instance, const std::vector<ExpectedPin>& expected);

}  // namespace testing_support

#endif
