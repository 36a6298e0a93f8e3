#include "analogue_drift.h"

#include <cmath>

#include "float_bits.h"

#include "pitch_tables.h"

namespace multi_osc {

namespace {
// Whole samples in `seconds`, truncated. The counters hold at most 2^32 - 1:
// a huge rate (1e30 Hz is still a positive finite number) stops there
// rather than overflowing the conversion.
uint32_t SamplesIn(double seconds, float sample_rate) {
    const double samples = static_cast<double>(sample_rate) * seconds;
    if (!(samples > 0.0)) return 0;
    constexpr double kLargestCount = 4294967295.0;
    return samples < kLargestCount ? static_cast<uint32_t>(samples) : UINT32_MAX;
}
}  // namespace

int32_t AnalogueDrift::BlocksPerPeriod(uint32_t period, int32_t block_size) {
    const uint32_t block = block_size > 0 ? static_cast<uint32_t>(block_size) : 1u;
    const uint32_t blocks = period / block;
    return blocks > 0 ? static_cast<int32_t>(blocks) : 1;
}

void AnalogueDrift::StartDrift(float sample_rate, int32_t block_size) {
    m_drift_counter = 0;
    m_drift_target = m_drift_current = 1.0f;
    m_drift_step = 0.0f;
    m_drift_period = SamplesIn(kDriftStartSeconds, sample_rate);
    m_drift_blocks = BlocksPerPeriod(m_drift_period, block_size);
}

void AnalogueDrift::SetDriftDepth(bool streams, float depth) {
    if (streams) {
        m_drift_on = FloatBits(1.0f);
        return;
    }
    m_drift_on = FloatBits(depth);
    if (depth == 0.0f) m_drift_current = 1.0f;  // the target keeps its value
}

void AnalogueDrift::SetDriftRate(int32_t rate, float sample_rate, int32_t block_size) {
    // A value outside the list keeps the period; the rest still applies.
    if (rate >= 0 && rate < kDriftRateCount)
        m_drift_period = SamplesIn(kDriftRateSeconds[rate], sample_rate);
    if (block_size > 0 && static_cast<uint32_t>(block_size) > m_drift_period)
        m_drift_period = static_cast<uint32_t>(block_size);
    m_drift_counter = m_drift_period;
    m_drift_blocks = BlocksPerPeriod(m_drift_period, block_size);
}

float AnalogueDrift::UpdateDrift(int32_t count, const float* depth_at_start) {
    if (m_drift_on == 0) return 1.0f;
    m_drift_counter += static_cast<uint32_t>(count);
    if (m_drift_counter >= m_drift_period) {
        m_drift_counter = 0;
        const float r = DriftRandom();
        m_drift_target = static_cast<float>(static_cast<double>(r) * *depth_at_start + 1.0);
        // A depth that is not a finite number would leave the factor NaN for
        // good; such a draw aims at no detuning instead.
        if (!std::isfinite(m_drift_target)) m_drift_target = 1.0f;
        m_drift_step = std::fabs(m_drift_target - m_drift_current) / static_cast<float>(m_drift_blocks);
    }
    if (m_drift_current >= m_drift_target) {
        m_drift_current -= m_drift_step;
        if (m_drift_current < m_drift_target) m_drift_current = m_drift_target;
    } else {
        m_drift_current += m_drift_step;
        if (m_drift_current > m_drift_target) m_drift_current = m_drift_target;
    }
    return m_drift_current;
}

}  // namespace multi_osc
