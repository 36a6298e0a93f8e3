#include "contract_report_summary.h"

#include <atomic>
#include <cstdio>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define read _read
#define write _write
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace modhost {

namespace {
constexpr const char* kReportMarker = ": contract failed: ";
constexpr unsigned kPipeBytes = 1 << 16;

bool MakePipe(int ends[2]) {
#ifdef _WIN32
    return _pipe(ends, kPipeBytes, _O_BINARY) == 0;
#else
    return pipe(ends) == 0;
#endif
}

void WriteAll(int fd, const char* text, size_t length) {
    size_t done = 0;
    while (done < length) {
        const auto written = write(fd, text + done, static_cast<unsigned>(length - done));
        if (written <= 0) return;
        done += static_cast<size_t>(written);
    }
}

// A sanitizer that finds a fault prints its report and ends the process at
// once, before the reader could pass the report on from the pipe: it calls
// this first, and standard error gets back what the pipe still holds.
std::atomic<ContractReportSummary*> g_active{nullptr};
#ifndef _WIN32
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));
extern "C" void PassOnBeforeDeath() {
    if (ContractReportSummary* summary = g_active.load()) summary->passOnRemaining();
}
#endif
}  // namespace

ContractReportSummary::ContractReportSummary(int64_t shown) : m_shown_limit(shown) {
    int ends[2];
    std::fflush(stderr);
    if (!MakePipe(ends)) return;  // then reports simply go to standard error
    m_saved_stderr = dup(2);
    if (m_saved_stderr < 0 || dup2(ends[1], 2) < 0) {
        close(ends[0]);
        close(ends[1]);
        if (m_saved_stderr >= 0) close(m_saved_stderr);
        m_saved_stderr = -1;
        return;
    }
    close(ends[1]);  // standard error holds the writing end now
    m_read_end = ends[0];
    m_reader = std::thread([this] { readLines(); });
    g_active.store(this);
#ifndef _WIN32
    if (&__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&PassOnBeforeDeath);
#endif
}

void ContractReportSummary::writeAround(const char* text, size_t length) const {
    WriteAll(m_saved_stderr >= 0 ? m_saved_stderr : 2, text, length);
}

void ContractReportSummary::passOnRemaining() {
#ifndef _WIN32
    dup2(m_saved_stderr, 2);
    fcntl(m_read_end, F_SETFL, fcntl(m_read_end, F_GETFL) | O_NONBLOCK);
    char chunk[4096];
    for (;;) {
        const auto got = read(m_read_end, chunk, sizeof chunk);
        if (got <= 0) break;
        WriteAll(m_saved_stderr, chunk, static_cast<size_t>(got));
    }
#endif
}

ContractReportSummary::~ContractReportSummary() { stop(); }

void ContractReportSummary::stop() {
    if (m_saved_stderr < 0) return;
    g_active.store(nullptr);
    std::fflush(stderr);
    dup2(m_saved_stderr, 2);  // the pipe's last writing end closes: the reader sees its end
    m_reader.join();          // after passing on what was still in the pipe
    close(m_saved_stderr);
    m_saved_stderr = -1;
    close(m_read_end);
    m_read_end = -1;
}

void ContractReportSummary::readLines() {
    char line[kLineBytes];
    size_t length = 0;
    char chunk[4096];
    for (;;) {
        const auto got = read(m_read_end, chunk, sizeof chunk);
        if (got <= 0) break;
        for (int i = 0; i < got; ++i) {
            line[length++] = chunk[i];
            if (chunk[i] == '\n' || length == sizeof line) {
                take(line, length);
                length = 0;
            }
        }
    }
    if (length > 0) take(line, length);
}

// The framework writes a report's source the way the module's sources were
// laid out when it was built ("..\\se_sdk2\\SEModule_base(276)"); on Linux it is
// shown with the platform's separator. The text after the source stays as the
// library wrote it.
void ContractReportSummary::showSourceAsThePlatformWrites(char* line, size_t source_length) {
#ifdef _WIN32
    (void)line;
    (void)source_length;
#else
    for (size_t i = 0; i < source_length; ++i)
        if (line[i] == '\\') line[i] = '/';
#endif
}

void ContractReportSummary::take(char* line, size_t length) {
    const size_t marker = std::string_view(line, length).find(kReportMarker);
    if (marker == std::string_view::npos) {
        WriteAll(m_saved_stderr, line, length);
        return;
    }
    showSourceAsThePlatformWrites(line, marker);
    const std::string_view text(line, length);
    if (m_shown_limit < 0 || m_count < m_shown_limit) WriteAll(m_saved_stderr, line, length);
    ++m_count;
    // The source and line stay with the text: the same text can come from two checks.
    const std::string_view report = text.substr(0, text.find_last_not_of("\r\n") + 1);
    for (size_t i = 0; i < m_text_count; ++i) {
        if (report == m_texts[i].text) {
            ++m_texts[i].count;
            return;
        }
    }
    if (m_text_count == kTexts) {
        ++m_other_texts;
        return;
    }
    TextCount& entry = m_texts[m_text_count++];
    report.copy(entry.text, sizeof entry.text - 1);
    entry.count = 1;
}

void ContractReportSummary::print(std::ostream& out, bool per_text) const {
    if (m_count == 0) return;
    out << "  " << m_count << " contract report" << (m_count == 1 ? "" : "s")
        << " from the library: a module reports a contract its host broke, and the validator breaks them on purpose";
    if (!per_text) {
        out << " (--all-contract-reports shows each)\n";
        return;
    }
    out << ":\n";
    for (size_t i = 0; i < m_text_count; ++i) out << "  " << m_texts[i].count << " x " << m_texts[i].text << "\n";
    if (m_other_texts > 0) out << "  " << m_other_texts << " x other texts\n";
}

}  // namespace modhost
