// The validator outlives the module: `modhost validate` on the gain builds
// that crash, abort or hang reports each as a finding of the check that was
// running, goes on to the other checks, and prints a replay line that ends
// the same way when run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "module_library.h"
#include "validation_fixture.h"

namespace {

#ifdef _WIN32
constexpr const char* kModhost = "modhost.exe";
#else
constexpr const char* kModhost = "modhost";
#endif
// Wine under emulation starts a process in seconds; a silent worker hangs after this long.
#ifdef _WIN32
constexpr const char* kTimeout = "10";
#else
constexpr const char* kTimeout = "3";
#endif

std::string ModhostPath() { return host::ExecutableDirectory() + "/" + kModhost; }

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

struct ModhostRun {
    std::vector<std::string> lines;
    validation::ChildEnd end;
    bool hung = false;
};

ModhostRun RunModhost(const std::vector<std::string>& arguments, double limit_seconds) {
    ModhostRun run;
    validation::ChildProcess child;
    std::vector<std::string> command = {ModhostPath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string error;
    if (!child.start(command, nullptr, &error)) {
        ADD_FAILURE() << error;
        return run;
    }
    child.closeInput();
    std::string line;
    for (;;) {
        const auto read = child.readLine(line, limit_seconds);
        if (read == validation::ChildProcess::Read::kLine) {
            run.lines.push_back(line);
            continue;
        }
        if (read == validation::ChildProcess::Read::kTimeout) {
            run.hung = true;
            child.kill();
        }
        break;
    }
    run.end = child.wait();
    return run;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The words after the program on a replay line (single-quoted words unquoted).
std::vector<std::string> ReplayArguments(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line.substr(line.find("replay: ") + 8));
    std::string word;
    while (stream >> word) {
        if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') word = word.substr(1, word.size() - 2);
        words.push_back(word);
    }
    words.erase(words.begin());
    return words;
}

struct StopCase {
    const char* library;
    const char* words;  // what the sequences check's failure says
    bool hangs;
};

class WorkerStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(WorkerStop, IsAFindingAndTheRunGoesOnAndTheReplayEndsAlike) {
    if (!Exists(ModhostPath())) GTEST_SKIP() << "no modhost in this build";
    const StopCase& stop = GetParam();
    const std::string library = validate_test::LibraryPath(stop.library);
    // A few sequences show it. Each hang waits out the limit: the hang is not
    // reduced, and the other checks that would hang too are left out (the
    // sequences check alone shows the run going on after it).
    std::vector<std::string> arguments = {"validate", library, "--seed", "1", "--sequences", "20", "--cycles", "4",
                                          "--timeout", kTimeout, "--shrink-seconds", stop.hangs ? "0" : "30"};
    if (stop.hangs) arguments.insert(arguments.end(), {"--skip", "instances,interleaving,time-budget"});
    const ModhostRun run = RunModhost(arguments, 600);
    const std::string output = Joined(run.lines);
    ASSERT_FALSE(run.hung) << output;
    EXPECT_EQ(run.end.kind, validation::ChildEnd::kExited) << output;
    EXPECT_EQ(run.end.code, 1) << output;

    std::string failure;
    std::string replay;
    bool in_sequences = false;
    for (const std::string& line : run.lines) {
        if (line.rfind("FAIL  VALIDATE_Gain  sequences: ", 0) == 0) {
            failure = line;
            in_sequences = true;
        } else if (line.rfind("      ", 0) != 0) {
            in_sequences = false;
        } else if (in_sequences && line.find("replay: ") != std::string::npos) {
            replay = line;
        }
    }
    EXPECT_NE(failure.find(stop.words), std::string::npos) << output;
    EXPECT_NE(failure.find("seed "), std::string::npos) << output;
    // Found as it came, and the checks after the stop still ran.
    EXPECT_NE(output.find("found: sequences: "), std::string::npos) << output;
    for (const char* passed : {"PASS  VALIDATE_Gain  descriptor", "PASS  VALIDATE_Gain  lifecycle",
                               "PASS  VALIDATE_Gain  buffers", "FAILED: "})
        EXPECT_NE(output.find(passed), std::string::npos) << passed << "\n" << output;
    if (!stop.hangs) {
        EXPECT_NE(output.find("smallest case: "), std::string::npos) << output;
    }
    EXPECT_NE(output.find("last calls before it:"), std::string::npos) << output;

    // The replay runs the case in one process, which ends the way the worker did.
    ASSERT_FALSE(replay.empty()) << output;
    const std::vector<std::string> replay_arguments = ReplayArguments(replay);
    ASSERT_GE(replay_arguments.size(), 4u) << replay;
    EXPECT_EQ(replay_arguments[2], "--replay") << replay;
    // A replay that hangs is seen hanging after the worker's own limit.
    const ModhostRun again = RunModhost(replay_arguments, stop.hangs ? std::atof(kTimeout) : 600);
    if (stop.hangs) {
        EXPECT_TRUE(again.hung) << Joined(again.lines);
    } else {
        EXPECT_FALSE(again.hung);
        EXPECT_TRUE(again.end.crashed()) << again.end.describe() << "\n" << Joined(again.lines);
        // It never reached its closing line.
        EXPECT_EQ(Joined(again.lines).find("FAILED: "), std::string::npos) << Joined(again.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(GainFaults, WorkerStop,
                         ::testing::Values(StopCase{"validate_gain_crashes_when_loud", "the module crashed: ", false},
                                           StopCase{"validate_gain_aborts_on_unknown_mode", "the module crashed: ", false},
                                           StopCase{"validate_gain_hangs_on_restart", "did not return within", true}),
                         [](const auto& info) { return std::string(info.param.library).substr(14); });

}  // namespace
