// The filter routines: one template, instantiated per filter type and
// frequency mode, that picks its block shape once per call (per sample, once
// per block filling the block, or once per block at position 0 only).
// Included by the module source only, where the routines are instantiated.
#ifndef BIQUAD_COEFF_GEN_FILTER_ROUTINES_H
#define BIQUAD_COEFF_GEN_FILTER_ROUTINES_H

#include "biquad_module.h"

template <class Formula, class Cutoff>
void Module::ProcessFilter(int32_t start_offset, int32_t sample_count) {
    if (m_sleep_armed != 0) CountDownToSleep(sample_count);
    // An empty call may come with a start offset at the end of the buffers:
    // read nothing there.
    if (sample_count <= 0) return;
    if (m_controls_streaming != 0) {
        ComputeEverySample<Formula, Cutoff>(start_offset, sample_count);
    } else if (m_fill_block != 0) {
        FillBlock(ComputeAt<Formula, Cutoff>(start_offset), start_offset, sample_count);
    } else {
        // Economy feeding the engine: it reads the first sample of each block.
        WriteFirstSample(ComputeAt<Formula, Cutoff>(start_offset));
    }
}

// r = Res/Q x the cascade balance factor for the balanced types.
template <class Formula>
float Module::Resonance(float res, float balance) {
    return Formula::kBalanced ? res * balance : res;
}

template <class Formula, class Cutoff>
biquad::Coefficients Module::ComputeAt(int32_t position) {
    const auto factors = Formula::Prepare(Resonance<Formula>(m_res[position], m_res_balance), m_gain[position]);
    const auto at = biquad::PositionInTables(Cutoff::Position(m_pitch[position], m_freq_scale));
    return Formula::Evaluate(factors, Formula::Reader::Read(Cutoff::Tables(), at));
}

template <class Formula, class Cutoff>
void Module::ComputeEverySample(int32_t start_offset, int32_t sample_count) {
    // Locals: the output stores could otherwise alias the float members.
    const biquad::TableSet tables = Cutoff::Tables();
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

    auto write = [&](int32_t i, const biquad::Coefficients& c) {
        a0[i] = c.a0;
        a1[i] = c.a1;
        a2[i] = c.a2;
        b1[i] = c.b1;
        b2[i] = c.b2;
    };
    auto read = [&](int32_t i) {
        return Formula::Reader::Read(tables, biquad::PositionInTables(Cutoff::Position(pitch[i], freq_scale)));
    };

    if constexpr (Formula::kResEverySample) {
        for (int32_t i = start_offset; i < end; ++i)
            write(i, Formula::Evaluate(Formula::Prepare(Resonance<Formula>(res[i], balance), gain[i]), read(i)));
    } else {
        // Res/Q of the block's first sample holds for the whole block.
        const auto factors = Formula::Prepare(Resonance<Formula>(res[start_offset], balance), gain[start_offset]);
        for (int32_t i = start_offset; i < end; ++i) write(i, Formula::Evaluate(factors, read(i)));
    }
}

#endif
