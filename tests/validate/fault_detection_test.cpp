// The validator itself: a gain module that keeps every rule passes every
// check, and each faulty build of it fails the check made for its fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gain_faults.h"
#include "validation_fixture.h"

namespace {

using validate_test::Check;
using validate_test::FailingLines;
using validate_test::LibraryPath;
using validate_test::Options;
using validation::CheckId;

TEST(ValidatorOnACleanModule, PassesEveryCheck) {
    for (bool strict : {false, true}) {
        const validation::LibraryReport report =
            validation::ValidateLibrary(LibraryPath("validate_gain_clean"), Options(120, 40, strict));
        ASSERT_TRUE(report.error.empty()) << report.error;
        EXPECT_TRUE(report.passed()) << (strict ? "strict: " : "") << FailingLines(report);
    }
}

// kWorkerStop: the module crashes, aborts or hangs; a run in worker processes reports it
// (tests/validate/worker_stop_test.cpp), a run in one process would end with it.
enum CaughtBy { kNothing, kCheck, kStrictCheck, kSanitizer, kThreads, kWorkerStop };

struct GainFault {
    std::string library;
    CaughtBy caught_by;
    CheckId check;
    const char* sanitizer;  // kSanitizer: what it says
};

const std::vector<GainFault>& GainFaults() {
#define GAIN_FAULT_ROW(number, name, caught_by, check, sanitizer) \
    {"validate_gain_" #name, caught_by, CheckId::check, sanitizer},
    static const std::vector<GainFault> faults = {GAIN_FAULTS(GAIN_FAULT_ROW)};
#undef GAIN_FAULT_ROW
    return faults;
}

// The faults a check finds, each a case of its own: they share a test
// program's runs out evenly.
std::vector<GainFault> FaultsACheckFinds() {
    std::vector<GainFault> found;
    for (const GainFault& fault : GainFaults())
        if (fault.caught_by == kCheck || fault.caught_by == kStrictCheck) found.push_back(fault);
    return found;
}

class FaultyModule : public ::testing::TestWithParam<GainFault> {};

TEST_P(FaultyModule, FailsItsCheck) {
    const GainFault& fault = GetParam();
    const bool strict = fault.caught_by == kStrictCheck;  // only a host that breaks the rules shows it
    const validation::LibraryReport report =
        validation::ValidateLibrary(LibraryPath(fault.library), Options(60, 20, strict));
    ASSERT_TRUE(report.error.empty()) << report.error;
    const validation::CheckReport& check = Check(report, fault.check);
    ASSERT_FALSE(check.skipped) << "every target counts heap traffic, and strict runs check hostile hosts";
    EXPECT_GT(check.outcome.failures, 0) << validation::InfoOf(fault.check).name << " missed it:\n"
                                         << FailingLines(report);
    EXPECT_FALSE(report.passed());
}

INSTANTIATE_TEST_SUITE_P(GainFaults, FaultyModule, ::testing::ValuesIn(FaultsACheckFinds()),
                         [](const auto& info) { return info.param.library.substr(14); });

#if defined(SE_LIBRARIES_UNDER_ASAN)
// What only AddressSanitizer sees: a read of a guard zone. The strict host's
// calls lead the module there, and the sanitizer stops the validator.
TEST(ValidatorOnFaultyModulesDeathTest, AStrictHostLeadsTheSanitizerToReadsPastTheBuffers) {
    for (const GainFault& fault : GainFaults()) {
        if (fault.caught_by != kSanitizer) continue;
        SCOPED_TRACE(fault.library);
        const std::string path = LibraryPath(fault.library);
        EXPECT_DEATH(validation::ValidateLibrary(path, Options(4, 2, true)), fault.sanitizer);
        // A conforming host never leads it there.
        EXPECT_TRUE(validation::ValidateLibrary(path, Options(30, 10)).passed());
    }
}
#endif

TEST(ValidatorOnFaultyModules, TheReportedSeedReproducesTheFailure) {
    // Each failing sequence names its seed; validating from that seed alone
    // fails again in the same way.
    const std::string path = LibraryPath("validate_gain_nan_from_sane_input");
    const validation::LibraryReport first = validation::ValidateLibrary(path, Options(60, 2));
    const validation::CheckOutcome& outcome = Check(first, CheckId::kOutputSanity).outcome;
    ASSERT_GT(outcome.failures, 0);
    ASSERT_TRUE(outcome.seeded);

    validation::ValidationOptions again = Options(1, 2);
    again.seed = outcome.seed;
    const validation::LibraryReport second = validation::ValidateLibrary(path, again);
    EXPECT_EQ(Check(second, CheckId::kOutputSanity).outcome.first_failure, outcome.first_failure);
}

}  // namespace
