// The filter routines: one template, instantiated per filter type and
// frequency mode, that picks its block shape once per call (per sample, once
// per block filling the block, or once per block at position 0 only).
// Included by the module source only, where the routines are instantiated.
#ifndef BIQUAD_COEFF_GEN_FILTER_ROUTINES_H
#define BIQUAD_COEFF_GEN_FILTER_ROUTINES_H

#include <algorithm>

#include "biquad_module.h"

namespace biquad_coeff_gen {

template <class Formula, class Cutoff>
void Module::ProcessFilter(int32_t start_offset, int32_t sample_count) {
    CountTowardsSleep(m_settled.countdown(), sample_count);
    // An empty call may come with a start offset at the end of the buffers:
    // read nothing there.
    if (sample_count <= 0) return;
    if (m_controls_streaming != 0) {
        ComputeEverySample<Formula, Cutoff>(start_offset, sample_count);
        return;
    }
    // Computed at one place for both block shapes: one copy of the formula.
    const Coefficients c = ComputeAt<Formula, Cutoff>(start_offset);
    if (m_fill_block != 0) {
        FillBlock(c, start_offset, sample_count);
    } else {
        // Economy feeding the engine: it reads the first sample of each block.
        WriteFirstSample(c);
    }
}

// r = Res/Q x the cascade balance factor for the balanced types, in double
// like every intermediate but the per-block factors: the product of two
// floats is exact there (and never a denormal number).
template <class Formula>
double Module::Resonance(float res, float balance) {
    return Formula::kBalanced ? static_cast<double>(res) * static_cast<double>(balance) : static_cast<double>(res);
}

template <class Formula, class Cutoff>
Coefficients Module::ComputeAt(int32_t position) {
    const auto factors =
        Formula::Prepare(Resonance<Formula>(m_res[position], m_res_balance),
                         static_cast<double>(m_gain[position]));
    const auto at = PositionInTables(Cutoff::Position(static_cast<double>(m_pitch[position]), m_freq_scale),
                                             Formula::Reader::kTop);
    return ToFloats<Formula>(Formula::Evaluate(factors, Formula::Reader::Read(Cutoff::Tables(), at)));
}

// Four samples at a time while four remain (two DoublePairs per value), then
// the last three at most alone (plain doubles): the same formulas, the same
// bits.
template <class Formula, class Cutoff>
void Module::ComputeEverySample(int32_t start_offset, int32_t sample_count) {
    // Locals: the output stores could otherwise alias the float members.
    const TableSet tables = Cutoff::Tables();
    const float freq_scale = m_freq_scale;
    const float balance = m_res_balance;
    const float* pitch = m_pitch;
    const float* res = m_res;
    const float* gain = m_gain;
    float* a0 = m_a0;
    float* a1 = m_a1;
    float* a2 = m_a2;
    float* b1 = m_b1;
    float* b2 = m_b2;
    const int32_t end = start_offset + sample_count;

    // Res/Q of the block's first sample holds for the whole block in the
    // types that read it once per call (the others leave this unused).
    const auto block_factors = Formula::Prepare(Resonance<Formula>(res[start_offset], balance),
                                                static_cast<double>(gain[start_offset]));

    // `number` is a double or a DoublePair: it only picks the lanes.
    auto read = [&](auto number, int32_t i) {
        using T = decltype(number);
        const T position = Cutoff::Position(LoadWidened<T>(pitch + i), freq_scale);
        return Formula::Reader::Read(tables, PositionInTables(position, Formula::Reader::kTop));
    };
    // What the first pass over a chunk keeps for a sample (or pair): its
    // table values, or, where Res/Q (and Gain) are read every sample, the
    // first step of its formula.
    auto fetch = [&](auto number, int32_t i) {
        using T = decltype(number);
        if constexpr (Formula::kResEverySample) {
            const T r = Formula::kBalanced ? LoadWidened<T>(res + i) * static_cast<double>(balance)
                                           : LoadWidened<T>(res + i);
            return Formula::Begin(Formula::Prepare(r, LoadWidened<T>(gain + i)), read(number, i));
        } else {
            return read(number, i);
        }
    };
    auto evaluate = [&](const auto& fetched) {
        if constexpr (Formula::kResEverySample) {
            return Formula::Finish(fetched);
        } else {
            return Formula::Evaluate(block_factors, fetched);
        }
    };
    // One sample, with the stability rounding of b1 and b2.
    auto finish_one = [&](int32_t i, const auto& fetched) {
        const Coefficients c = ToFloats<Formula>(evaluate(fetched));
        a0[i] = c.a0;
        a1[i] = c.a1;
        a2[i] = c.a2;
        b1[i] = c.b1;
        b2[i] = c.b2;
    };
    // Two pairs (four consecutive samples) rounded plainly; what comes back
    // says how near the circle their poles may be.
    auto finish_four = [&](int32_t i, const auto& first, const auto& second) {
        const auto c = evaluate(first);
        const auto d = evaluate(second);
        StoreAsFloats(a0 + i, c.a0);
        StoreAsFloats(a1 + i, c.a1);
        StoreAsFloats(a2 + i, c.a2);
        StoreAsFloats(a0 + i + 2, d.a0);
        StoreAsFloats(a1 + i + 2, d.a1);
        StoreAsFloats(a2 + i + 2, d.a2);
        return StoreDenominatorPlainly(b1 + i, b2 + i, c.b1, d.b1, c.b2, d.b2);
    };

    // The samples go in chunks of pairs, in two passes: the first fetches a
    // chunk (its table reads and, for the types with two divisions in a
    // row, the first division), the second finishes it. The second pass over
    // one chunk and the first over the next are interleaved, pair by pair:
    // the table reads and divisions of one chunk and the formulas of the
    // other do not wait for each other, and the processor overlaps them
    // without having to look far ahead.
    // The few samples whose poles a float may put on the circle (cutoffs
    // within a few hertz of 0 or of the Nyquist frequency) are found after
    // each chunk and computed once more, alone: no branch and no call inside
    // the chunk's loop, which keeps its values in registers.
    constexpr int32_t kChunkPairs = 16;  // 32 samples
    decltype(fetch(DoublePair{}, 0)) chunk[kChunkPairs];
    // Chunks hold whole pairs of pairs; the last three samples at most go
    // alone.
    auto pairs_from = [&](int32_t at) { return std::min<int32_t>(kChunkPairs, (end - at) / 4 * 2); };
    int32_t i = start_offset;
    int32_t pairs = pairs_from(i);
    for (int32_t k = 0; k < pairs; ++k) chunk[k] = fetch(DoublePair{}, i + 2 * k);
    while (true) {
        const int32_t next = i + 2 * pairs;
        const int32_t next_pairs = pairs_from(next);
        __m128 reach = _mm_setzero_ps();
        for (int32_t k = 0; k < pairs; k += 2) {
            reach = FartherReach(finish_four(i + 2 * k, chunk[k], chunk[k + 1]), reach);
            if (k < next_pairs) {  // next_pairs is even too
                chunk[k] = fetch(DoublePair{}, next + 2 * k);
                chunk[k + 1] = fetch(DoublePair{}, next + 2 * k + 2);
            }
        }
        // Once the chunks have run out, the call's last samples (three at
        // most) go through the same single-sample path: one copy of it per
        // routine keeps the library small.
        const bool last = pairs == 0;
        if (last || AnyMayLeaveCircle(reach)) {
            const int32_t stop = last ? end : next;
            for (int32_t j = i; j < stop; ++j)
                if (last || MayLeaveCircle(b1[j], b2[j])) finish_one(j, fetch(0.0, j));
        }
        if (last) break;
        i = next;
        pairs = next_pairs;
    }
}

}  // namespace biquad_coeff_gen

#endif
