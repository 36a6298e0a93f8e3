// Line memory for the test build "delay_damp_scarce_memory": refuses any
// line longer than kScarceLineLimit samples, as a host short of memory would.
#include <cstdlib>

#include "line_memory.h"

namespace delay {

constexpr int32_t kScarceLineLimit = 65536;  // samples

float* AllocateLineSamples(int32_t count) noexcept {
    if (count <= 0 || count > kScarceLineLimit) return nullptr;
    return static_cast<float*>(std::calloc(static_cast<size_t>(count), sizeof(float)));
}

void FreeLineSamples(float* samples) noexcept { std::free(samples); }

}  // namespace delay
