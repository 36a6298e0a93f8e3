// The hostile classes a strict run or a fuzzer holds back, by name: the one
// reader both use refuses a name it does not know.
#include <gtest/gtest.h>

#include "hostile_class_names.h"

namespace {

using validation::ClassBit;
using validation::HostileClass;
using validation::kEveryHostileClass;

// One table row: the names handed to HostileClassesWithout and the class bits it must return for
// them.
struct NamesCase {
    std::vector<std::string> names;
    validation::HostileClasses expected;
};

// An empty list keeps every class, and each named class clears only its own bit. Naming block
// sizes, calls, lifecycle and events must leave just the kRates, kPinCounts and kNoCallback bits.
TEST(HoldBackNames, LeaveOutExactlyTheNamedClasses) {
    const NamesCase cases[] = {
        {{}, kEveryHostileClass},
        {{"rates"}, kEveryHostileClass & ~ClassBit(HostileClass::kRates)},
        {{"pin counts", "no callback"},
         kEveryHostileClass & ~ClassBit(HostileClass::kPinCounts) & ~ClassBit(HostileClass::kNoCallback)},
        {{"block sizes", "calls", "lifecycle", "events"},
         ClassBit(HostileClass::kRates) | ClassBit(HostileClass::kPinCounts) | ClassBit(HostileClass::kNoCallback)},
    };
    for (const NamesCase& c : cases) {
        std::string unknown;
        const auto classes = validation::HostileClassesWithout(c.names, &unknown);
        // This is an ASSERT because the next line dereferences classes. A failure prints the name
        // reported as unknown.
        ASSERT_TRUE(classes) << unknown;
        EXPECT_EQ(*classes, c.expected) << ::testing::PrintToString(c.names);
    }
}

// Names must match exactly: a near miss, another case, a hyphen for the space or a leading space
// is each refused.
TEST(HoldBackNames, RefuseAnUnknownName) {
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"rate"}, {"rates", "Events"}, {"pin-counts"}, {" calls"}}) {
        std::string unknown;
        EXPECT_FALSE(validation::HostileClassesWithout(names, &unknown)) << ::testing::PrintToString(names);
        // In {"rates", "Events"} the known name comes first, so the name reported back is the
        // refused one, the last.
        EXPECT_EQ(unknown, names.back());
    }
}

// Empty pieces are dropped: "events,,calls," gives two names and "" gives none, so a stray comma
// never becomes a name.
TEST(HoldBackNames, SplitAListAtItsCommas) {
    EXPECT_EQ(validation::SplitNameList("rates,pin counts"), (std::vector<std::string>{"rates", "pin counts"}));
    EXPECT_EQ(validation::SplitNameList("events,,calls,"), (std::vector<std::string>{"events", "calls"}));
    EXPECT_TRUE(validation::SplitNameList("").empty());
}

}  // namespace
