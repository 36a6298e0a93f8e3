#include "line_memory.h"

#include <cstdlib>

namespace delay {

// calloc hands out zeroed memory, often as fresh pages the system clears
// lazily, which keeps a switch-on of a long line cheap.
float* AllocateLineSamples(int32_t count) noexcept {
    if (count <= 0) return nullptr;
    return static_cast<float*>(std::calloc(static_cast<size_t>(count), sizeof(float)));
}

void FreeLineSamples(float* samples) noexcept { std::free(samples); }

}  // namespace delay
