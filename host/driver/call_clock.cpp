/*
 * Finds how long one call-clock tick lasts by busy-waiting about 5 ms against the steady clock;
 * the static initializer makes only the first call pay for this.
 */
#include "call_clock.h"

#include <chrono>

namespace host {

double SecondsPerCallClockTick() {
    static const double seconds_per_tick = [] {
        using Steady = std::chrono::steady_clock;
        constexpr double kMeasureSeconds = 0.005;
        const auto began = Steady::now();
        const uint64_t first = CallClockTicks();
        double elapsed = 0.0;
        uint64_t last = first;
        while (elapsed < kMeasureSeconds) {
            last = CallClockTicks();
            elapsed = std::chrono::duration<double>(Steady::now() - began).count();
        }
        // A counter that never advanced gives 1 ns per tick rather than a division by zero.
        return last > first ? elapsed / static_cast<double>(last - first) : 1e-9;
    }();
    return seconds_per_tick;
}

}  // namespace host
