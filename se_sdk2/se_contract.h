// Contract checks of the framework. A failed check is reported with its fixed
// text, the source name and line the system defines for it, then execution
// goes on: a module never aborts the host.
#ifndef SE_SDK2_SE_CONTRACT_H
#define SE_SDK2_SE_CONTRACT_H

#include "se_abi.h"

typedef void(SE_CALL* SEContractReporter)(const char* text, const char* source, int line);

// Reports one failed check through the current reporter.
void SEContractFailed(const char* text, const char* source, int line) noexcept;

// Replaces the reporter (null restores the default, which writes to standard
// error). Test libraries expose this so a test can collect the reports.
void SESetContractReporter(SEContractReporter reporter) noexcept;

// Source names under which the framework's checks are reported.
inline constexpr const char* kSourceModuleBase = "..\\se_sdk2\\SEModule_base";
inline constexpr const char* kSourcePin = "..\\se_sdk2\\SEPin";

// Checks `condition`; reports `text`, `source`, `line` when it is false.
#define SE_CONTRACT(condition, text, source, line)         \
    do {                                                   \
        if (!(condition)) SEContractFailed(text, source, line); \
    } while (0)

#endif
