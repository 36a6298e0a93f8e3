// The four modules under the validator, with a fixed seed: every check must
// pass. A module this build does not have is not tested.
#include <gtest/gtest.h>

#include <sstream>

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
    // A conforming host's run leaves out the hostile host, and a run on one
    // thread the threads check, without a line for it.
    EXPECT_TRUE(Check(report, validation::CheckId::kHostileHost).skipped);
    EXPECT_TRUE(Check(report, validation::CheckId::kThreads).skipped);
    for (const std::string& line : validation::FormatReport(report)) EXPECT_EQ(line.find("threads"), std::string::npos);
}

TEST_P(ModuleValidation, PassesEveryCheckAsAStrictHost) {
    const validation::ValidationOptions options = Options(80, 10, true);
    const validation::LibraryReport report = validation::ValidateLibrary(LibraryPath(GetParam()), options);
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_TRUE(report.passed()) << FailingLines(report);
    const validation::CheckReport& hostile = Check(report, validation::CheckId::kHostileHost);
    ASSERT_FALSE(hostile.skipped);
    EXPECT_GT(hostile.outcome.runs, 0);
}

// Four instances at once, each on a thread of its own: every process query
// answers its own instance's routine and every driver check holds. (The tsan
// preset runs the same check under ThreadSanitizer for the races themselves.)
TEST_P(ModuleValidation, PassesTheThreadsCheckWithFourThreads) {
    validation::ValidationOptions options = Options(400, 10);
    options.threads = 4;
    options.threads_only = true;
    const validation::LibraryReport report = validation::ValidateLibrary(LibraryPath(GetParam()), options);
    ASSERT_TRUE(report.error.empty()) << report.error;
    EXPECT_TRUE(report.passed()) << FailingLines(report);
    const validation::CheckReport& threads = Check(report, validation::CheckId::kThreads);
    ASSERT_FALSE(threads.skipped);
    EXPECT_EQ(threads.outcome.runs, 40);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ModuleValidation);
INSTANTIATE_TEST_SUITE_P(Modules, ModuleValidation, ::testing::ValuesIn(PresentModules()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
