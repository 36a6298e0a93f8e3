// The delay line's memory: zeroed floats from the heap, or none.
#ifndef DELAY_DAMP_LINE_MEMORY_H
#define DELAY_DAMP_LINE_MEMORY_H

#include <stdint.h>

#include <memory>

namespace delay {

// `count` floats set to 0.0, or null when the memory cannot be had. Never
// throws: it runs inside the host's notifications.
float* AllocateLineSamples(int32_t count) noexcept;
void FreeLineSamples(float* samples) noexcept;

struct LineSamplesDeleter {
    void operator()(float* samples) const noexcept { FreeLineSamples(samples); }
};
using LineMemory = std::unique_ptr<float[], LineSamplesDeleter>;

}  // namespace delay

#endif
