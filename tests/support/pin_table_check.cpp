/*
 * Compares every field of each pin an instance publishes, in order, with an expected table, and
 * checks each pin binds a distinct variable.
 */
#include "pin_table_check.h"

#include <gtest/gtest.h>

#include <set>

namespace testing_support {

void ExpectPinTable(const host::Instance& instance, const std::vector<ExpectedPin>& expected) {
    // On a size mismatch this returns at once, so the loop never indexes past either table.
    ASSERT_EQ(instance.pins().size(), expected.size());
    std::set<void*> variables;
    for (size_t i = 0; i < expected.size(); ++i) {
        const host::PinInfo& pin = instance.pin(static_cast<int>(i));
        SCOPED_TRACE(testing::Message() << "pin " << i << " \"" << expected[i].name << "\"");
        EXPECT_EQ(pin.name, expected[i].name);
        EXPECT_EQ(pin.direction, expected[i].direction);
        EXPECT_EQ(pin.datatype, expected[i].datatype);
        EXPECT_EQ(pin.default_value, expected[i].default_value);
        EXPECT_EQ(pin.value_list, expected[i].value_list);
        EXPECT_EQ(pin.flags, expected[i].flags);
        EXPECT_NE(pin.variable_address, nullptr);
        // insert yields false for an address already seen.
        EXPECT_TRUE(variables.insert(pin.variable_address).second) << "shares its member with another pin";
    }
}

}  // namespace testing_support
