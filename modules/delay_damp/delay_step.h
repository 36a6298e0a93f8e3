// One sample of the damped delay line, and the block loop built from it.
//
// The line is a power-of-two ring written at a position that counts down, so
// the sample written d samples ago sits d places above the write position.
// Each sample: write the input, read the delayed sample, output it, then (with
// the feedback path) overwrite the slot with input plus damped feedback. The
// routines differ only in where the delay and the controls come from, which
// the small reader and feedback types below supply; the loop itself tests
// nothing.
#ifndef DELAY_DAMP_DELAY_STEP_H
#define DELAY_DAMP_DELAY_STEP_H

#include <float.h>
#include <stdint.h>

#include <cmath>

#include "delay_time.h"

namespace delay {

// Subtracted and added back at double precision in the feedback path: what a
// decaying tail keeps below the last bit of 1e-5 (about 1e-21) is flushed to
// zero, so the recirculating line never fills with denormals.
constexpr float kFeedbackGuard = 1e-5f;

// The circular line: indices wrap with the mask, in unsigned arithmetic so
// that any 32-bit delay added to the write position stays defined.
struct Ring {
    float* samples;
    uint32_t mask;
    float at(uint32_t position) const { return samples[position & mask]; }
};

inline float ReadWhole(const Ring& ring, uint32_t write, int32_t delay) {
    return ring.at(write + static_cast<uint32_t>(delay));
}

// Linear interpolation toward the next older sample; a negative fraction
// extrapolates beyond the newer one.
inline float ReadInterpolated(const Ring& ring, uint32_t write, SplitDelay delay) {
    const uint32_t newer = write + static_cast<uint32_t>(delay.whole);
    const double a = ring.at(newer);
    const double b = ring.at(newer + 1u);
    return static_cast<float>(a + delay.fraction * (b - a));
}

// The damping low-pass y = x - (x - y) damping, in the form stored patches
// were made with. It is worked in double and kept as a float at every
// sample, so the output does not depend on where the host's blocks begin
// and end. Damping 0 passes the delayed sample, 1 holds the last value
// exactly.
//
// A dying echo does not leave the denormal range by itself: in silence the
// state is multiplied by the damping and rounded to float, and for a damping
// above 0.5 the smallest denormals round back to themselves, for good. So a
// state below the smallest normal float is taken as 0. That changes no
// output: fed back, such a state is far below what the feedback guard
// keeps. The same test clears a state that is not a number (a NaN input or
// control passing through), so that it does not go round the line for ever.
inline float DampedSample(float delayed, float last, float damping) {
    const double x = delayed;
    const auto y = static_cast<float>(x - (x - static_cast<double>(last)) * static_cast<double>(damping));
    return std::fabs(y) >= FLT_MIN ? y : 0.0f;
}

// What the write slot holds with the feedback path on: the damped sample
// times the feedback, guarded, plus the input, rounded to float once.
inline float FeedbackSample(float damped, float feedback, float input) {
    const double guard = kFeedbackGuard;
    const double fed_back = (static_cast<double>(damped) * static_cast<double>(feedback) - guard) + guard;
    return static_cast<float>(fed_back + static_cast<double>(input));
}

// ---- Where the delay comes from ----------------------------------------------

// "Static Time": one whole-sample delay for the block.
struct WholeDelayRead {
    int32_t delay;
    float operator()(const Ring& ring, uint32_t write, int32_t) const { return ReadWhole(ring, write, delay); }
};

// "Modulated Time" with a steady time: one interpolated delay for the block.
struct FixedDelayRead {
    SplitDelay delay;
    float operator()(const Ring& ring, uint32_t write, int32_t) const {
        return ReadInterpolated(ring, write, delay);
    }
};

// "Modulated Time" following Delay_Time sample by sample.
struct ModulatedDelayRead {
    const float* time;  // Delay_Time samples of the block
    float time_factor;  // samples per unit of Delay_Time
    float operator()(const Ring& ring, uint32_t write, int32_t i) const {
        return ReadInterpolated(ring, write, Split(DelaySamples(time[i], time_factor)));
    }
};

// ---- The feedback path -------------------------------------------------------

// A control steady for the block, or read at every sample.
struct SteadyControl {
    float value;
    float operator[](int32_t) const { return value; }
};
struct SampledControl {
    const float* samples;
    float operator[](int32_t i) const { return samples[i]; }
};

// No feedback: the slot keeps the input, and the filter forgets its state.
struct NoFeedback {
    void operator()(const Ring&, uint32_t, float, float, int32_t) {}
    float FilterState() const { return 0.0f; }
};

template <class Control>
struct DampedFeedback {
    Control damping;
    Control feedback;
    float filter_state;  // last output of the damping low-pass
    void operator()(const Ring& ring, uint32_t slot, float delayed, float input, int32_t i) {
        filter_state = DampedSample(delayed, filter_state, damping[i]);
        ring.samples[slot] = FeedbackSample(filter_state, feedback[i], input);
    }
    float FilterState() const { return filter_state; }
};

// ---- The block ---------------------------------------------------------------

// Runs `count` samples from the write position `write` and returns the
// position after them (counting down, not yet wrapped).
template <class DelayRead, class FeedbackPath>
inline uint32_t RunDelayLine(const Ring& ring, uint32_t write, const float* input, float* output, int32_t count,
                             const DelayRead& read, FeedbackPath& feedback) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t slot = write & ring.mask;
        ring.samples[slot] = input[i];  // before the read: a delay of 0 returns the present input
        const float delayed = read(ring, slot, i);
        output[i] = delayed;  // the output is the delayed signal before damping
        feedback(ring, slot, delayed, input[i], i);
        --write;
    }
    return write;
}

}  // namespace delay

#endif
