/*
 * Reduces a failing replay case by trying smaller candidates against the caller's check and
 * keeping each one that still fails. The current best is held as a length, a block size and the
 * indices of kept actions, mirrored in the returned replay. Every candidate goes through
 * keepIfFails, which counts the try and adopts the candidate on failure. All passes share one
 * deadline; after it, every try is refused and the result is marked unfinished.
 */
#include "shrink.h"

#include <algorithm>
#include <chrono>

namespace validation {

namespace {

class Shrinker {
public:
    Shrinker(const ShrinkStart& start, const std::function<bool(const ReplayCase&)>& fails, double seconds)
        : m_fails(fails),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                             std::chrono::duration<double>(seconds))) {
        m_result.replay = start.replay;
        m_length = start.length;
        m_block = start.block_size;
        // Actions are named by their index in the original sequence, so kept_actions stays
        // meaningful as runs of them are removed.
        for (int i = 0; i < start.actions; ++i) m_kept.push_back(i);
    }

    ShrinkResult run() {
        shortenLength();
        dropActions();
        shortenLength();
        mergeBlocks();
        return m_result;
    }

private:
    bool timeLeft() {
        if (std::chrono::steady_clock::now() < m_deadline) return true;
        m_result.finished = false;
        return false;
    }

    // Tries a candidate; keeps it when it still fails.
    bool keepIfFails(int64_t length, const std::vector<int>& kept, int32_t block) {
        if (!timeLeft()) return false;
        ReplayCase candidate = m_result.replay;
        candidate.length = length;
        candidate.kept_actions = kept;
        // A zero block size in the replay stays zero while the block is unchanged; any other block
        // is written explicitly.
        if (block != m_block || candidate.block_size) candidate.block_size = block;
        ++m_result.tries;
        if (!m_fails(candidate)) return false;
        m_result.replay = candidate;
        m_length = length;
        m_kept = kept;
        m_block = block;
        return true;
    }

    void shortenLength() {
        // The shortest length that fails, assuming what fails at a length fails at any longer one.
        int64_t low = 1;
        int64_t high = m_length;
        while (low < high && timeLeft()) {
            // Example: length 100 that fails from 37 up tries 50, 25, 38, 32, 35, 37 and 36, and
            // ends at 37; if no middle fails, the length stays as it was.
            const int64_t middle = low + (high - low) / 2;
            if (keepIfFails(middle, m_kept, m_block)) high = middle;
            else low = middle + 1;
        }
    }

    void dropActions() {
        // Dropping every action at once is tried first; when that still fails, there is nothing
        // left to split.
        if (m_kept.empty() || keepIfFails(m_length, {}, m_block)) return;
        size_t parts = 2;
        while (!m_kept.empty() && timeLeft()) {
            // Example: 8 kept actions in 2 parts give chunks of 4; if neither half can go, 4 parts
            // give chunks of 2, and so on down to single actions.
            const size_t chunk = (m_kept.size() + parts - 1) / parts;
            bool dropped = false;
            for (size_t from = 0; from < m_kept.size(); from += chunk) {
                std::vector<int> fewer(m_kept.begin(), m_kept.begin() + static_cast<std::ptrdiff_t>(from));
                fewer.insert(fewer.end(), m_kept.begin() + static_cast<std::ptrdiff_t>(std::min(m_kept.size(), from + chunk)),
                             m_kept.end());
                if (keepIfFails(m_length, fewer, m_block)) {
                    dropped = true;
                    // After a drop, the split becomes coarser by one part, never below halves, and
                    // the pass starts over on the shorter list.
                    parts = std::max<size_t>(parts - 1, 2);
                    break;
                }
            }
            if (dropped) continue;
            if (chunk == 1) break;
            parts = std::min(m_kept.size(), parts * 2);
        }
    }

    void mergeBlocks() {
        // One block for the whole sequence, where buffers that long are reasonable.
        if (m_block < m_length && m_length <= 4096) keepIfFails(m_length, m_kept, static_cast<int32_t>(m_length));
    }

    const std::function<bool(const ReplayCase&)>& m_fails;
    std::chrono::steady_clock::time_point m_deadline;
    ShrinkResult m_result;
    int64_t m_length = 0;
    int32_t m_block = 0;
    std::vector<int> m_kept;
};

}  // namespace

ShrinkResult Shrink(const ShrinkStart& start, const std::function<bool(const ReplayCase&)>& fails, double seconds) {
    return Shrinker(start, fails, seconds).run();
}

}  // namespace validation
