// Counting the calls a module must not make on the audio path.
//
// While a module processes a block or handles an event it must not allocate
// or release memory, take a lock or wait, sleep or yield, or read or write a
// file or the console: each may block for longer than a block lasts. The
// counter sees every such call made while a window is open, and remembers
// the name of the first of each kind in the innermost window:
// - on Linux by standing in for those functions in the host process
//   (audio_path_counter_linux.cpp); heap functions under AddressSanitizer or
//   ThreadSanitizer through the sanitizer's allocator hooks instead;
// - on Windows, where each module library carries its own C++ runtime, by
//   pointing the library's imports of those functions at counting stand-ins
//   (audio_path_counter_windows.cpp).
// A window counts the calls of its own thread; it must be closed on it.
#ifndef HOST_VALIDATION_AUDIO_PATH_COUNTER_H
#define HOST_VALIDATION_AUDIO_PATH_COUNTER_H

#include <array>
#include <cstdint>
#include <string>

#include "module_library.h"

namespace validation {

enum class PathCall { kAllocation, kRelease, kLock, kSleep, kFile, kCount };
inline constexpr size_t kPathCallKinds = static_cast<size_t>(PathCall::kCount);

// What a window saw: how many calls of each kind, and the first one's name.
struct AudioPathTraffic {
    std::array<int64_t, kPathCallKinds> counts{};
    std::array<const char*, kPathCallKinds> first{};

    int64_t count(PathCall kind) const { return counts[static_cast<size_t>(kind)]; }
    const char* firstName(PathCall kind) const { return first[static_cast<size_t>(kind)]; }
    int64_t allocations() const { return count(PathCall::kAllocation); }
    int64_t releases() const { return count(PathCall::kRelease); }
    int64_t heapTotal() const { return allocations() + releases(); }
    // Locks and waits, sleeps and yields, file and console I/O.
    int64_t blockingTotal() const { return count(PathCall::kLock) + count(PathCall::kSleep) + count(PathCall::kFile); }
};

// "2 allocation(s) and 1 release(s)".
std::string DescribeHeap(const AudioPathTraffic& traffic);
// "pthread_mutex_lock (a lock or wait), fopen (file or console I/O)": the
// first call of each blocking kind seen, with how many more there were.
std::string DescribeBlocking(const AudioPathTraffic& traffic);

// What this build can count for `library`; each part false where it cannot
// (its checks then report that they did not run).
struct Countable {
    bool heap = false;
    bool blocking = false;
};
Countable EnableAudioPathCounting(const host::ModuleLibrary& library);

// Counts from construction until destruction; windows may nest.
class AudioPathWindow {
public:
    AudioPathWindow();
    ~AudioPathWindow();
    AudioPathWindow(const AudioPathWindow&) = delete;
    AudioPathWindow& operator=(const AudioPathWindow&) = delete;
    AudioPathTraffic traffic() const;

private:
    std::array<int64_t, kPathCallKinds> m_start{};
    std::array<const char*, kPathCallKinds> m_first{};  // filled while this is the innermost window
    std::array<const char*, kPathCallKinds>* m_outer_first = nullptr;
};

// For the stand-ins: one call of `kind`, named `name` (a string literal).
void CountPathCall(PathCall kind, const char* name);
// While one lives, the thread's calls are the host's own, not counted: a
// stand-in looking up the definition it hands on to (the loader frees its
// last error text then) may do so inside a module's window.
class HostOwnCalls {
public:
    HostOwnCalls();
    ~HostOwnCalls();
    HostOwnCalls(const HostOwnCalls&) = delete;
    HostOwnCalls& operator=(const HostOwnCalls&) = delete;
};
// Whether `text`, put to standard error, is the framework's report of a
// broken contract: that line is how a development build tells its author
// what the host did wrong, counted by the host's contract report summary,
// not I/O of the module's own.
bool IsContractReport(const char* text);

}  // namespace validation

#endif
