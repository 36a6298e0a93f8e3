// Running the validator from a test: the library beside the test program,
// a fixed seed, and the failing lines of a report for the test's message.
#ifndef TESTS_VALIDATE_VALIDATION_FIXTURE_H
#define TESTS_VALIDATE_VALIDATION_FIXTURE_H

#include <string>

#include "module_library.h"
#include "validator.h"

namespace validate_test {

inline constexpr uint64_t kSeed = 20261212;

inline std::string LibraryPath(const std::string& name) {
    return host::ModuleLibraryPath(host::ExecutableDirectory(), name);
}

inline validation::ValidationOptions Options(int sequences, int cycles, bool strict = false) {
    validation::ValidationOptions options;
    options.seed = kSeed;
    options.sequences = sequences;
    options.cycles = cycles;
    options.strict = strict;
    return options;
}

inline std::string FailingLines(const validation::LibraryReport& report) {
    std::string text;
    for (const std::string& line : validation::FormatReport(report))
        if (line.rfind("PASS", 0) != 0) text += line + "\n";
    return text;
}

inline const validation::CheckReport& Check(const validation::LibraryReport& report, validation::CheckId id) {
    return report.checks.at(static_cast<size_t>(id));
}

}  // namespace validate_test

#endif
