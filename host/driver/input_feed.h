// The data of one sample input over time, and the writing of it into the
// input's buffer.
//
// The data is a list of segments, each a constant or a signal from a sample
// clock on. A block's buffer is written segment by segment: a signal over its
// part of the block, a constant only where the buffer does not hold it yet,
// so an input that keeps its value is written once, not once per block.
#ifndef HOST_DRIVER_INPUT_FEED_H
#define HOST_DRIVER_INPUT_FEED_H

#include <cstdint>
#include <vector>

#include "input_signal.h"

namespace host {

class InputFeed {
public:
    // The data from `clock` on (a later setting at the same clock wins).
    void setConstant(int64_t clock, float value);
    void setSignal(int64_t clock, Signal signal);

    // What is in force at `clock`.
    bool streamsAt(int64_t clock) const { return static_cast<bool>(segmentAt(clock).signal); }
    float valueAt(int64_t clock) const;

    // Writes the `length` samples from sample clock `block_start` into
    // `buffer`, which holds what the last fill left there.
    void fill(int64_t block_start, float* buffer, int32_t length);
    // Someone else wrote into the buffer: the next fill writes all of it.
    void forget() { m_run_valid = false; }

    // After a fill of the block of `length` samples from `block_start`: a
    // fill of a block that ends by `until` and is no longer than `length`
    // would change nothing (a constant in force fills the buffer that far);
    // `until` is the block's start where the feed is not that quiet.
    struct Quiet {
        int64_t until;
        int32_t length;
        int64_t next_change;  // where the next segment begins (INT64_MAX: none)
    };
    Quiet quiet(int64_t block_start, int32_t length) const;

private:
    struct Segment {
        int64_t from;
        Signal signal;  // empty: the constant
        float constant;
    };
    void insert(Segment segment);
    const Segment& segmentAt(int64_t clock) const;
    void writeConstant(float value, float* buffer, int32_t from, int32_t to);
    void writeSignal(const Signal& signal, int64_t block_start, float* buffer, int32_t from, int32_t to);

    std::vector<Segment> m_segments{{0, Signal(), 0.0f}};  // by `from`
    size_t m_cursor = 0;  // the segment in force at the last fill's start
    // The buffer holds the constant with bits m_run_bits over [m_run_from, m_run_to).
    bool m_run_valid = false;
    uint32_t m_run_bits = 0;
    int32_t m_run_from = 0;
    int32_t m_run_to = 0;
};

}  // namespace host

#endif
