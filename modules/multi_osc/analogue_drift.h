// The analogue drift: a factor near 1.0 on the root increment that glides,
// block by block, towards random targets drawn at the chosen rate, like the
// slow detuning of an analogue oscillator. All waves share it, so their
// tuning ratios stay exact while the whole sound drifts.
#ifndef MULTI_OSC_ANALOGUE_DRIFT_H
#define MULTI_OSC_ANALOGUE_DRIFT_H

#include <stdint.h>

namespace multi_osc {

// Seconds between targets for each entry of "Analogue Drift Rate(s)"
// ("1/100,1/50,1/25,1/10,1/5,1/3,1/2,1,2,3,4,6,10,20,40").
constexpr double kDriftRateSeconds[] = {0.01, 0.02, 0.04, 0.1, 0.2, 1.0 / 3.0, 0.5, 1.0,
                                        2.0,  3.0,  4.0,  6.0, 10.0, 20.0, 40.0};
constexpr int32_t kDriftRateCount = sizeof kDriftRateSeconds / sizeof kDriftRateSeconds[0];
constexpr double kDriftStartSeconds = 0.5;  // period after Open, before any rate notification

class AnalogueDrift {
public:
    // Open: factor and target 1.0, half a second between targets.
    void StartDrift(float sample_rate, int32_t block_size);
    // "Analogue Drift Depth": runs while the depth streams or is not 0; a
    // static 0 V also removes any detuning at once.
    void SetDriftDepth(bool streams, float depth);
    // "Analogue Drift Rate(s)": a new period, and a new target in the next block.
    void SetDriftRate(int32_t rate, float sample_rate, int32_t block_size);
    // Active off: the first block after Active comes back draws a new target.
    void DrawOnNextBlock() { m_drift_counter = m_drift_period; }
    // Once per rendered call of `count` samples; `depth_at_start` is the
    // depth sample at the call's first sample, read only when a target is
    // drawn. Returns the factor D for the call.
    float UpdateDrift(int32_t count, const float* depth_at_start);

protected:
    float m_drift_current = 1.0f;  // factor applied to the root increment
    float m_drift_target = 1.0f;   // factor being approached
    uint32_t m_drift_on = 0;       // bits of the static depth, or of 1.0 while it streams; 0: off
    float m_drift_step = 0.0f;     // change of the factor per block
    uint32_t m_drift_period = 0;   // samples between targets
    uint32_t m_drift_counter = 0;  // samples since the last target
    int32_t m_drift_blocks = 0;    // blocks per period

private:
    // Blocks per period; at least 1, so that a new target is reached within
    // one block even when a block is longer than the period.
    static int32_t BlocksPerPeriod(uint32_t period, int32_t block_size);
};

}  // namespace multi_osc

#endif
