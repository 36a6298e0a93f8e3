// What a processing call did to the buffers it was lent: a copy of each
// buffer before the call, compared after it. Inputs must come back untouched,
// outputs written only inside the call's range, scratch buffers anywhere
// inside themselves, and no guard zone at all.
#ifndef HOST_DRIVER_BUFFER_CHECK_H
#define HOST_DRIVER_BUFFER_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "sample_buffer.h"

namespace host {

enum class WriteRule : uint8_t {
    kNever,      // an input
    kCallRange,  // an output: [start, start + count)
    kAnywhere,   // a module's scratch buffer
};

struct BufferViolation {
    int32_t pin;
    int32_t sample;  // the first sample found written; -1 for a guard zone
    bool output;
    int32_t start, count;  // the call

    // "pin 3 'Left': sample 7 written by a call on [8, 16) (outside the call's range)"
    std::string describe(const std::string& pin_name) const;
};

// The copy of each buffer is kept from call to call: after a call that broke
// no rule, the buffer differs from it only where the module may write, and
// the host says where it wrote itself (`changed`). So the copy before a call
// takes what changed since the last one, not the whole buffer: a block is
// often cut into calls of a few samples each.
class BufferCheck {
public:
    explicit BufferCheck(size_t pins) : m_pins(pins) {}

    // The host wrote [from, to) of `pin`'s buffer (or may have: to = length).
    void changed(int32_t pin, int32_t from, int32_t to);
    void snapshot(int32_t pin, const SampleBuffer& buffer);
    // The first violation on `pin` by a call on [start, start + count), if
    // any; `first_sample_free` also lets an output's sample 0 change.
    bool compare(int32_t pin, SampleBuffer& buffer, WriteRule rule, bool first_sample_free, int32_t start,
                 int32_t count, BufferViolation* violation);

private:
    struct PinCopy {
        std::vector<float> samples;  // empty until the first call: then all of it is copied
        // Samples that may differ from the buffer: copied again before the next call.
        int32_t stale_from = 0;
        int32_t stale_to = 0;
    };
    static void widen(PinCopy& copy, int32_t from, int32_t to);

    std::vector<PinCopy> m_pins;
};

}  // namespace host

#endif
