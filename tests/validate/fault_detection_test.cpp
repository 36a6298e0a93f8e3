// The validator itself: a gain module that keeps every rule passes every
// check, and each faulty build of it fails the check made for its fault.
#include <gtest/gtest.h>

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

struct FaultCase {
    const char* library;
    CheckId check;
    bool strict = false;  // only a host that breaks the rules shows it
};

const FaultCase kFaultCases[] = {
    {"validate_gain_writes_before_start", CheckId::kBuffers},
    {"validate_gain_allocates_in_process", CheckId::kMemory},
    {"validate_gain_leaves_flush_to_zero", CheckId::kFloatingPoint},
    {"validate_gain_nan_from_sane_input", CheckId::kOutputSanity},
    {"validate_gain_sleeps_while_streaming", CheckId::kSleep},
    {"validate_gain_status_on_input", CheckId::kStatusReports},
    {"validate_gain_silent_routine_change", CheckId::kProcessEntry},
    {"validate_gain_gain_read_per_call", CheckId::kSplitting},
    {"validate_gain_always_settled", CheckId::kSettledOutputs},
    {"validate_gain_describes_negative", CheckId::kPins},
    {"validate_gain_keeps_memory_per_open", CheckId::kLifecycle},
    {"validate_gain_bad_buffer_question", CheckId::kHostCalls},
    {"validate_gain_library_wide_state", CheckId::kInterleaving},
    {"validate_gain_rate_into_shared_state", CheckId::kHostileHost, true},
};

TEST(ValidatorOnFaultyModules, EachFaultFailsItsCheck) {
    for (const FaultCase& fault : kFaultCases) {
        SCOPED_TRACE(fault.library);
        const validation::LibraryReport report =
            validation::ValidateLibrary(LibraryPath(fault.library), Options(60, 20, fault.strict));
        ASSERT_TRUE(report.error.empty()) << report.error;
        const validation::CheckReport& check = Check(report, fault.check);
        ASSERT_FALSE(check.skipped) << "every target counts heap traffic, and strict runs check hostile hosts";
        EXPECT_GT(check.outcome.failures, 0) << validation::InfoOf(fault.check).name << " missed it:\n"
                                             << FailingLines(report);
        EXPECT_FALSE(report.passed());
    }
}

#if defined(__SANITIZE_ADDRESS__)
// What only AddressSanitizer sees: a read of a guard zone, and a pin object
// read past the module's own pin array. The strict host's calls and pin
// counts lead the module there, and the sanitizer stops the validator.
TEST(ValidatorOnFaultyModulesDeathTest, AStrictHostLeadsTheSanitizerToReadsPastTheBuffersAndThePins) {
    const struct {
        const char* library;
        const char* what;
    } cases[] = {
        {"validate_gain_reads_past_empty_call", "use-after-poison"},
        {"validate_gain_trusts_pin_count", "heap-buffer-overflow"},
    };
    for (const auto& fault : cases) {
        SCOPED_TRACE(fault.library);
        const std::string path = LibraryPath(fault.library);
        EXPECT_DEATH(validation::ValidateLibrary(path, Options(4, 2, true)), fault.what);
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
