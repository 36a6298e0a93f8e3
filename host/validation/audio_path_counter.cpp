#include "audio_path_counter.h"

#include <cstring>

namespace validation {

namespace {
// Per thread: a window counts the calls of the thread that opened it, so
// that the host's other threads (the contract report reader of modhost, the
// threads check's instances) never land in it. Plain thread-locals in the
// host program: they must not allocate.
thread_local int t_open_windows = 0;
thread_local int t_host_own_calls = 0;
thread_local std::array<int64_t, kPathCallKinds> t_counts{};
thread_local std::array<const char*, kPathCallKinds>* t_first = nullptr;  // the innermost window's

const char* KindText(PathCall kind) {
    switch (kind) {
        case PathCall::kLock: return "a lock or wait";
        case PathCall::kSleep: return "a sleep or yield";
        case PathCall::kFile: return "file or console I/O";
        default: return "heap";
    }
}
}  // namespace

void CountPathCall(PathCall kind, const char* name) {
    if (t_open_windows == 0 || t_host_own_calls > 0) return;
    const auto index = static_cast<size_t>(kind);
    ++t_counts[index];
    if (t_first != nullptr && (*t_first)[index] == nullptr) (*t_first)[index] = name;
}

HostOwnCalls::HostOwnCalls() { ++t_host_own_calls; }
HostOwnCalls::~HostOwnCalls() { --t_host_own_calls; }

bool IsContractReport(const char* text) {
    return text != nullptr && std::strstr(text, "): contract failed: ") != nullptr;
}

AudioPathWindow::AudioPathWindow() {
    m_start = t_counts;
    m_outer_first = t_first;
    t_first = &m_first;
    ++t_open_windows;
}

AudioPathWindow::~AudioPathWindow() {
    --t_open_windows;
    t_first = m_outer_first;
}

AudioPathTraffic AudioPathWindow::traffic() const {
    AudioPathTraffic now;
    for (size_t i = 0; i < kPathCallKinds; ++i) now.counts[i] = t_counts[i] - m_start[i];
    now.first = m_first;
    return now;
}

std::string DescribeHeap(const AudioPathTraffic& traffic) {
    return std::to_string(traffic.allocations()) + " allocation(s) and " + std::to_string(traffic.releases()) +
           " release(s)";
}

std::string DescribeBlocking(const AudioPathTraffic& traffic) {
    std::string text;
    for (PathCall kind : {PathCall::kLock, PathCall::kSleep, PathCall::kFile}) {
        const int64_t count = traffic.count(kind);
        if (count == 0) continue;
        const char* name = traffic.firstName(kind);
        if (!text.empty()) text += ", ";
        text += std::string(name != nullptr ? name : "?") + " (" + KindText(kind) + ")";
        if (count > 1) text += " and " + std::to_string(count - 1) + " more";
    }
    return text;
}

#if !(defined(__linux__) && defined(__GLIBC__)) && !defined(_WIN32)
// Elsewhere nothing stands in for the functions: nothing is counted.
Countable EnableAudioPathCounting(const host::ModuleLibrary&) { return {}; }
#endif

}  // namespace validation
