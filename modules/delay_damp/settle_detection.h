// Whether the delay's output has settled: with a silent, static input and
// Sleep Mode on, the output is watched until it has stayed at its settled
// level for the settle time, and then reported settled.
#ifndef DELAY_DAMP_SETTLE_DETECTION_H
#define DELAY_DAMP_SETTLE_DETECTION_H

#include <stdint.h>

#include <algorithm>
#include <cmath>

namespace delay_damp {

// An output further than this from the settled level (1e-13 V) still moves.
constexpr float kSettleThreshold = 1e-14f;

// True when no sample differs from `level` by more than the threshold. A
// sample that is not a number never counts as differing.
inline bool StaysAtLevel(const float* samples, int32_t count, float level) {
    for (int32_t i = 0; i < count; ++i)
        if (std::fabs(samples[i] - level) > kSettleThreshold) return false;
    return true;
}

// The watch over the output. The count of quiet samples goes by host blocks:
// it begins with a block that begins under the watch (a call from its first
// sample), and takes in every call of that block, so a block cut by events
// counts as much as a whole one. A call with a sample further from the level
// than the threshold restarts the count, and the rest of its block counts
// nothing. Each call shows only the samples it wrote, so blocks that shrank
// after the open never make the watch read past the buffer.
class SettleWatch {
public:
    // Every notification while the line is on: the watch ends, and begins
    // again (over `quiet_samples`) when `watching`.
    void Stop() {
        m_watching = 0;
        m_block_counts = 0;
        m_settle_at_next_block = 0;
    }
    void Restart(bool watching, int32_t quiet_samples) {
        m_watching = watching ? 1 : 0;
        m_reload = quiet_samples;
        m_countdown = quiet_samples;
    }

    // The last block was quiet to its end and this call begins the next one:
    // the output settles where this call starts.
    bool SettlesAtStart(int32_t start_offset) const { return m_settle_at_next_block != 0 && start_offset == 0; }

    // Looks at one call's output (`samples`, from the call's first sample).
    // True when the output settles where this call ends: the count ran out in
    // a call that reaches the block size sent at open, so it ends its block.
    // When the count runs out inside a shorter call, the next call from a
    // block's first sample tells that the block has ended (SettlesAtStart).
    bool Look(const float* samples, int32_t start_offset, int32_t sample_count, float level,
              int32_t open_block_size) {
        if (m_watching == 0) return false;
        if (start_offset == 0) m_block_counts = 1;
        if (m_block_counts == 0) return false;
        if (!StaysAtLevel(samples, sample_count, level)) {
            m_countdown = m_reload;
            m_block_counts = 0;
            m_settle_at_next_block = 0;
            return false;
        }
        m_countdown -= std::min(sample_count, m_countdown);  // stops at 0
        if (m_countdown > 0) return false;
        if (static_cast<int64_t>(start_offset) + sample_count >= open_block_size) return true;
        m_settle_at_next_block = 1;
        return false;
    }

    // The output was reported settled.
    void Settled() { m_settle_at_next_block = 0; }

private:
    int32_t m_countdown = 0;  // quiet samples still needed before settling
    int32_t m_reload = 0;
    int32_t m_watching = 0;
    int32_t m_block_counts = 0;           // the present block began under the watch and has stayed quiet
    int32_t m_settle_at_next_block = 0;  // the count ran out inside a block: settle where the next begins
};

}  // namespace delay_damp

#endif
