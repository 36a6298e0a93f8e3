#include "se_contract.h"

#include <cstddef>
#include <cstdio>

namespace {
constexpr size_t kReportLineBytes = 512;  // longer texts are cut; the framework's are far shorter

// The line is put together first and written with one call, so that a report
// from one thread is never cut into by another's output, and a host that
// provokes reports by the million pays one write for each. Plain copies
// rather than a formatted print: the formatter would link the C runtime's
// locale machinery into every library for this one line.
void SE_CALL ReportToStandardError(const char* text, const char* source, int line) {
    char report[kReportLineBytes];
    size_t used = 0;
    const auto append = [&](const char* part) {
        if (part == nullptr) return;
        while (*part != '\0' && used < sizeof report - 2) report[used++] = *part++;
    };
    char digits[12];
    char* first = digits + sizeof digits;
    *--first = '\0';
    unsigned magnitude = line < 0 ? 0u - static_cast<unsigned>(line) : static_cast<unsigned>(line);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (line < 0) *--first = '-';
    append(source);
    append("(");
    append(first);
    append("): contract failed: ");
    append(text);
    report[used++] = '\n';
    report[used] = '\0';
    std::fputs(report, stderr);
}
SEContractReporter g_reporter = &ReportToStandardError;
}  // namespace

void SEContractFailed(const char* text, const char* source, int line) noexcept { g_reporter(text, source, line); }

void SESetContractReporter(SEContractReporter reporter) noexcept {
    g_reporter = reporter ? reporter : &ReportToStandardError;
}
