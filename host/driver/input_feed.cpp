/*
 * Keeps the data of one sample input as segments sorted by start clock and writes them into the
 * input's buffer one block at a time. A constant segment from clock 0 always exists, and
 * insertions only add, so the list is never empty. fill advances a cursor to the segment in force
 * at the block's start, then writes each segment's share of the block. Signals are always written;
 * constants go through writeConstant, which skips indexes where the buffer already holds that
 * value. The run fields record that stretch; writeSignal shrinks it, forget drops it, and quiet
 * uses it to say how far ahead a fill would change nothing.
 */
#include "input_feed.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "float_bits.h"

namespace host {

void InputFeed::insert(Segment segment) {
    // upper_bound puts the new segment after any with the same `from`, so segmentAt, which takes
    // the last segment starting at or before a clock, picks the newest one.
    auto position = std::upper_bound(m_segments.begin(), m_segments.end(), segment.from,
                                     [](int64_t clock, const Segment& s) { return clock < s.from; });
    m_segments.insert(position, std::move(segment));
    // An insert shifts indexes, so the cursor can no longer be trusted.
    m_cursor = 0;  // found again from the start at the next fill
}

void InputFeed::setConstant(int64_t clock, float value) { insert({clock, Signal(), value}); }

void InputFeed::setSignal(int64_t clock, Signal signal) { insert({clock, std::move(signal), 0.0f}); }

const InputFeed::Segment& InputFeed::segmentAt(int64_t clock) const {
    // The first segment also stands for every clock before it.
    auto after = std::upper_bound(m_segments.begin(), m_segments.end(), clock,
                                  [](int64_t c, const Segment& s) { return c < s.from; });
    // An empty list cannot occur, so front() is always valid.
    return after == m_segments.begin() ? m_segments.front() : *(after - 1);
}

float InputFeed::valueAt(int64_t clock) const {
    const Segment& segment = segmentAt(clock);
    return segment.signal ? segment.signal(clock) : segment.constant;
}

void InputFeed::fill(int64_t block_start, float* buffer, int32_t length) {
    while (m_cursor + 1 < m_segments.size() && m_segments[m_cursor + 1].from <= block_start) ++m_cursor;
    int32_t offset = 0;
    for (size_t k = m_cursor; offset < length && k < m_segments.size(); ++k) {
        int32_t end = length;
        if (k + 1 < m_segments.size())
            end = static_cast<int32_t>(std::clamp<int64_t>(m_segments[k + 1].from - block_start, offset, length));
        if (end == offset) continue;
        const Segment& segment = m_segments[k];
        if (segment.signal)
            writeSignal(segment.signal, block_start, buffer, offset, end);
        else
            writeConstant(segment.constant, buffer, offset, end);
        offset = end;
    }
}

InputFeed::Quiet InputFeed::quiet(int64_t block_start, int32_t length) const {
    // The block's last sample clock; a length of 0 is treated as 1.
    const int64_t last = block_start + std::max(length, 1) - 1;
    auto after = std::upper_bound(m_segments.begin(), m_segments.end(), last,
                                  [](int64_t c, const Segment& s) { return c < s.from; });
    const Segment& in_force = after == m_segments.begin() ? m_segments.front() : *(after - 1);
    const int64_t next_change = after == m_segments.end() ? INT64_MAX : after->from;
    // Quiet only when the constant in force at the block's end is what the run holds and the run
    // starts at buffer index 0.
    const bool held = !in_force.signal && m_run_valid && m_run_bits == FloatBits(in_force.constant) && m_run_from == 0;
    // Not quiet already from this block's start, with no length to offer.
    if (!held) return {block_start, 0, next_change};
    // Until the next segment starts, any block no longer than m_run_to lies inside the run and
    // would be written with the same constant.
    return {next_change, m_run_to, next_change};
}

void InputFeed::writeConstant(float value, float* buffer, int32_t from, int32_t to) {
    // Compared by bits, so 0.0 and -0.0 count as different and a NaN matches its own bits.
    const uint32_t bits = FloatBits(value);
    const bool same = m_run_valid && bits == m_run_bits;
    if (same && m_run_from <= from && m_run_to >= to) return;
    std::fill(buffer + from, buffer + to, value);
    // Overlapping or touching runs of the same value merge; a run [0, 32) followed by writing [32,
    // 64) becomes [0, 64).
    if (same && from <= m_run_to && to >= m_run_from) {
        m_run_from = std::min(m_run_from, from);
        m_run_to = std::max(m_run_to, to);
    } else {
        m_run_valid = true;
        m_run_bits = bits;
        m_run_from = from;
        m_run_to = to;
    }
}

void InputFeed::writeSignal(const Signal& signal, int64_t block_start, float* buffer, int32_t from, int32_t to) {
    signal.fill(block_start + from, buffer + from, to - from);
    // A signal outside the run leaves the run whole.
    if (!m_run_valid || to <= m_run_from || from >= m_run_to) return;
    // What is left of the constant run: the longer piece beside the signal.
    const int32_t before = from - m_run_from;
    const int32_t after = m_run_to - to;
    // A run [0, 64) cut by a signal over [20, 30) has 20 samples before and 34 after, so it
    // becomes [30, 64).
    if (before <= 0 && after <= 0) {
        m_run_valid = false;
    } else if (before >= after) {
        m_run_to = from;
    } else {
        m_run_from = to;
    }
}

}  // namespace host
