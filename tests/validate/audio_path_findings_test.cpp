// What a module developer reads when a module calls what the audio path must
// not: the finding names the call, on each target by the name that target's
// stand-in sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validation_fixture.h"

namespace {

using validate_test::Check;
using validate_test::FailingLines;
using validate_test::LibraryPath;
using validate_test::Options;
using validation::CheckId;

struct NamedCall {
    const char* library;
    std::vector<std::string> names;  // any of these, as the target's stand-ins name them
    const char* kind;
};

TEST(AudioPathFindings, NameTheCallAndItsKind) {
    const std::vector<NamedCall> cases = {
        {"validate_gain_locks_in_process", {"pthread_mutex_lock", "AcquireSRWLockExclusive"}, "(a lock or wait)"},
        // libstdc++ sleeps in nanosleep or clock_nanosleep; winpthread in Sleep or a wait.
        {"validate_gain_sleeps_in_process",
         {"nanosleep", "clock_nanosleep", "Sleep", "SleepEx", "WaitForSingleObject"},
         ""},
        {"validate_gain_writes_file_in_process", {"fopen"}, "(file or console I/O)"},
    };
    for (const NamedCall& call : cases) {
        SCOPED_TRACE(call.library);
        const validation::LibraryReport report = validation::ValidateLibrary(LibraryPath(call.library), Options(4, 2));
        ASSERT_TRUE(report.error.empty()) << report.error;
        const std::string& text = Check(report, CheckId::kAudioPathCalls).outcome.first_failure;
        ASSERT_FALSE(text.empty()) << FailingLines(report);
        bool named = false;
        for (const std::string& name : call.names) named = named || text.find(": " + name + " (") != std::string::npos;
        EXPECT_TRUE(named) << text;
        EXPECT_NE(text.find(call.kind), std::string::npos) << text;
        EXPECT_EQ(text.rfind("call [", 0), 0u) << "a processing call comes first in a sequence: " << text;
    }
}

TEST(AudioPathFindings, TheCleanModulesWindowSeesNothingOfTheHost) {
    // The host itself allocates, writes and locks around every call (findings,
    // the contract report reader): none of it lands in the module's window.
    const validation::LibraryReport report =
        validation::ValidateLibrary(LibraryPath("validate_gain_clean"), Options(20, 4, true));
    const validation::CheckReport& check = Check(report, CheckId::kAudioPathCalls);
    ASSERT_FALSE(check.skipped) << "every target counts these calls";
    EXPECT_EQ(check.outcome.failures, 0) << check.outcome.first_failure;
    EXPECT_GT(check.outcome.runs, 0);
}

}  // namespace
