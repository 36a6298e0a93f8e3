#include "se_contract.h"

#include <cstdio>

namespace {
void SE_CALL ReportToStandardError(const char* text, const char* source, int line) {
    std::fprintf(stderr, "%s(%d): contract failed: %s\n", source, line, text);
}
SEContractReporter g_reporter = &ReportToStandardError;
}  // namespace

void SEContractFailed(const char* text, const char* source, int line) noexcept { g_reporter(text, source, line); }

void SESetContractReporter(SEContractReporter reporter) noexcept {
    g_reporter = reporter ? reporter : &ReportToStandardError;
}
