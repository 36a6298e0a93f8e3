#include "se_contract.h"

#include <cstdio>

namespace {
// Plain writes rather than a formatted print: the formatter would link the C
// runtime's locale machinery into every library for this one line.
void SE_CALL ReportToStandardError(const char* text, const char* source, int line) {
    char digits[12];
    char* first = digits + sizeof digits;
    *--first = '\0';
    unsigned magnitude = line < 0 ? 0u - static_cast<unsigned>(line) : static_cast<unsigned>(line);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (line < 0) *--first = '-';
    std::fputs(source, stderr);
    std::fputs("(", stderr);
    std::fputs(first, stderr);
    std::fputs("): contract failed: ", stderr);
    std::fputs(text, stderr);
    std::fputs("\n", stderr);
}
SEContractReporter g_reporter = &ReportToStandardError;
}  // namespace

void SEContractFailed(const char* text, const char* source, int line) noexcept { g_reporter(text, source, line); }

void SESetContractReporter(SEContractReporter reporter) noexcept {
    g_reporter = reporter ? reporter : &ReportToStandardError;
}
