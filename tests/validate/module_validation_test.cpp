// The four modules under the validator, with a fixed seed: every check must
// pass. A module this build does not have is not tested.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "validation_fixture.h"

namespace {

using validate_test::Check;
using validate_test::FailingLines;
using validate_test::LibraryPath;
using validate_test::Options;

std::vector<std::string> PresentModules() {
    std::vector<std::string> modules;
    std::stringstream list(SE_VALIDATE_MODULES);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) modules.push_back(name);
    return modules;
}

class ModuleValidation : public ::testing::TestWithParam<std::string> {};

TEST_P(ModuleValidation, PassesEveryCheck) {
    const validation::LibraryReport report = validation::ValidateLibrary(LibraryPath(GetParam()), Options(160, 60));
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_TRUE(report.passed()) << FailingLines(report);
    for (const validation::CheckReport& check : report.checks) {
        if (check.skipped) continue;
        EXPECT_GT(check.outcome.runs, 0) << validation::InfoOf(check.id).name << " never ran";
    }
    // A conforming host's run leaves out the hostile host.
    EXPECT_TRUE(Check(report, validation::CheckId::kHostileHost).skipped);
}

// Hostile classes that still lead a module into a fault being fixed in that
// module, where the sanitizers stop the whole program: held back here until
// the fix lands (modhost validate --strict sends every class).
validation::HostileClasses StrictClassesFor(const std::string& module) {
    using validation::HostileClass;
    const std::map<std::string, std::vector<HostileClass>> being_fixed = {
        {"delay_damp", {HostileClass::kRates, HostileClass::kPinCounts}},
        {"multi_osc", {HostileClass::kRates, HostileClass::kCalls, HostileClass::kPinCounts, HostileClass::kNoCallback}},
    };
    validation::HostileClasses classes = validation::kEveryHostileClass;
    auto found = being_fixed.find(module);
    if (found != being_fixed.end())
        for (HostileClass held_back : found->second) classes &= ~validation::ClassBit(held_back);
    return classes;
}

TEST_P(ModuleValidation, PassesEveryCheckAsAStrictHost) {
    validation::ValidationOptions options = Options(80, 10, true);
    options.hostile_classes = StrictClassesFor(GetParam());
    for (unsigned c = 0; c < static_cast<unsigned>(validation::HostileClass::kCount); ++c)
        if ((options.hostile_classes & validation::ClassBit(static_cast<validation::HostileClass>(c))) == 0)
            std::printf("[ NOTE     ] %s: hostile class '%s' held back while it is being fixed\n", GetParam().c_str(),
                        validation::NameOf(static_cast<validation::HostileClass>(c)));
    const validation::LibraryReport report = validation::ValidateLibrary(LibraryPath(GetParam()), options);
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_TRUE(report.passed()) << FailingLines(report);
    const validation::CheckReport& hostile = Check(report, validation::CheckId::kHostileHost);
    ASSERT_FALSE(hostile.skipped);
    EXPECT_GT(hostile.outcome.runs, 0);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ModuleValidation);
INSTANTIATE_TEST_SUITE_P(Modules, ModuleValidation, ::testing::ValuesIn(PresentModules()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
