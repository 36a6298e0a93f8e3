// The contract reports a module library writes while it is validated,
// counted instead of printed: a passing strict run provokes hundreds of
// thousands of them on purpose (events before the open, stray targets), and
// they would bury the validator's own lines and alarm a reader for nothing.
//
// While a summary is active, standard error runs through a pipe. A thread
// reads it line by line: a contract report ("...: contract failed: ...") is
// counted under its text and shown only while fewer than `shown` were (its
// source path with the platform's separator); every other line passes
// through unchanged. The reader allocates nothing:
// the validator counts the heap traffic of the whole process while a module
// runs.
#ifndef TOOLS_MODHOST_CONTRACT_REPORT_SUMMARY_H
#define TOOLS_MODHOST_CONTRACT_REPORT_SUMMARY_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <thread>

namespace modhost {

class ContractReportSummary {
public:
    // Shows the first `shown` reports as they come (all of them when negative).
    explicit ContractReportSummary(int64_t shown);
    ~ContractReportSummary();  // stops, as stop() does
    ContractReportSummary(const ContractReportSummary&) = delete;
    ContractReportSummary& operator=(const ContractReportSummary&) = delete;

    // Gives standard error back; what was written before is all read.
    void stop();
    // "N contract reports from the library" in one line, or with a count per text.
    void print(std::ostream& out, bool per_text) const;
    // Writes to standard error as it was before the summary began (a
    // progress line that must not wait for the end of a line in the pipe).
    void writeAround(const char* text, size_t length) const;
    // Passes on at once what the pipe holds, unread: the process is ending.
    void passOnRemaining();

private:
    static constexpr size_t kLineBytes = 512;  // a report is one short line; longer lines pass in parts
    static constexpr size_t kTexts = 32;       // distinct reports counted apart; the rest together
    struct TextCount {
        char text[kLineBytes];
        int64_t count;
    };

    void readLines();
    void take(char* line, size_t length);
    static void showSourceAsThePlatformWrites(char* line, size_t source_length);

    int64_t m_shown_limit;
    int64_t m_count = 0;
    TextCount m_texts[kTexts] = {};
    size_t m_text_count = 0;
    int64_t m_other_texts = 0;
    int m_read_end = -1;
    int m_saved_stderr = -1;
    std::thread m_reader;
};

}  // namespace modhost

#endif
