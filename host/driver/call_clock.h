// A clock cheap enough to read around every processing call: the processor's
// time-stamp counter where there is one (a few cycles), the steady clock in
// nanoseconds elsewhere. Shares of time are ratios of ticks; seconds come
// from the ticks' length, measured once against the steady clock.
#ifndef HOST_DRIVER_CALL_CLOCK_H
#define HOST_DRIVER_CALL_CLOCK_H

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

namespace host {

inline uint64_t CallClockTicks() {
#if defined(__i386__) || defined(__x86_64__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
#endif
}

// Seconds per tick (measured over a few milliseconds the first time).
double SecondsPerCallClockTick();

}  // namespace host

#endif
