// Counting heap traffic of module code.
//
// A module must not allocate or release memory while it processes a block or
// handles an event. The counter sees every allocation function call made
// while a window is open:
// - under AddressSanitizer through the sanitizer's allocator hooks;
// - on Linux without it by standing in for the C library's allocation
//   functions in the host process;
// - on Windows, where each module library carries its own C++ runtime, by
//   redirecting the library's imports of the C runtime's heap functions.
#ifndef HOST_VALIDATION_ALLOCATION_COUNTER_H
#define HOST_VALIDATION_ALLOCATION_COUNTER_H

#include <cstdint>

#include "module_library.h"

namespace validation {

struct HeapTraffic {
    int64_t allocations = 0;
    int64_t releases = 0;
    int64_t total() const { return allocations + releases; }
};

// Makes the allocations of `library` countable; false when this build cannot
// count them (the memory checks then report that they did not run).
bool EnableAllocationCounting(const host::ModuleLibrary& library);

// Counts from construction until destruction; windows may nest.
class HeapTrafficWindow {
public:
    HeapTrafficWindow();
    ~HeapTrafficWindow();
    HeapTrafficWindow(const HeapTrafficWindow&) = delete;
    HeapTrafficWindow& operator=(const HeapTrafficWindow&) = delete;
    HeapTraffic traffic() const;

private:
    HeapTraffic m_start;
};

}  // namespace validation

#endif
