// The development host itself: pin texts and its answers to bad libraries.
#include <gtest/gtest.h>

#include "module_library.h"
#include "pin_text.h"

using host::ChoiceEntry;

// The cases expect an entry without "=" to take the value after the previous one, starting at 0,
// and "=n" to set it. For example, "a,b=5,c" gives 0, then 5, then 6.
TEST(PinText, ChoiceListsNumberEntries) {
    struct Case {
        const char* list;
        std::vector<int32_t> values;
    } cases[] = {
        {"OFF,ON", {0, 1}},
        {"1=1,2,3,4", {1, 2, 3, 4}},
        {"On=1,Off=0", {1, 0}},
        {"10.920=0,21.840,43.680", {0, 1, 2}},
        {"Noise=255", {255}},
        {"a,b=5,c", {0, 5, 6}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> values;
        for (const ChoiceEntry& entry : host::ParseChoiceList(c.list)) values.push_back(entry.value);
        EXPECT_EQ(values, c.values) << c.list;
    }
    // The text keeps only the part before "=", even when that part reads like a number.
    auto entries = host::ParseChoiceList("10.920=0,21.840");
    EXPECT_EQ(entries[0].text, "10.920");
    EXPECT_EQ(entries[1].text, "21.840");
}

TEST(PinText, VoltsAndRanges) {
    // The expected results are the volt text divided by ten: "10.00" gives 1.0 and "-2.5" gives
    // -0.25. Empty text and non-numeric text give a false result.
    EXPECT_EQ(host::ParseVolts("10.00"), 1.0f);
    EXPECT_EQ(host::ParseVolts("-2.5"), -0.25f);
    EXPECT_EQ(host::ParseVolts("0"), 0.0f);
    EXPECT_FALSE(host::ParseVolts(""));
    EXPECT_FALSE(host::ParseVolts("ten"));
    // A range needs four comma-separated numbers; with only two the result is false.
    auto range = host::ParseRange("5,-5,5,-5");
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, (std::vector<float>{5, -5, 5, -5}));
    EXPECT_FALSE(host::ParseRange("5,-5"));
}

// A missing file must give an error naming the module, and a library that loads but lacks the
// export must give an error naming getModuleProperties.
TEST(ModuleLibraryLoad, BadPathsAndLibrariesWithoutExportsGiveClearErrors) {
    std::string error;
    EXPECT_EQ(host::ModuleLibrary::Load(host::ModuleLibraryPath(host::ExecutableDirectory(), "no_such_module"), &error),
              nullptr);
    EXPECT_NE(error.find("no_such_module"), std::string::npos) << error;
    // Cleared so the second check cannot pass on the message left by the first load.
    error.clear();
    EXPECT_EQ(host::ModuleLibrary::Load(host::ModuleLibraryPath(host::ExecutableDirectory(), "no_exports"), &error),
              nullptr);
    EXPECT_NE(error.find("getModuleProperties"), std::string::npos) << error;
}
