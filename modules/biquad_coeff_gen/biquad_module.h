// The coefficient generator: turns a cutoff (pitch or frequency), Res/Q and
// Gain into the five coefficients of one biquad section for a separate
// filter engine, for sixteen filter types plus Off and Bypass.
#ifndef BIQUAD_COEFF_GEN_BIQUAD_MODULE_H
#define BIQUAD_COEFF_GEN_BIQUAD_MODULE_H

#include <stdint.h>

#include "SEModule_base.h"
#include "biquad_pins.h"
#include "coefficient_formulas.h"

class Module : public SEModule_base {
public:
    Module(HostCallback callback, intptr_t host_value);
    ~Module() override;

    void PinStatusChanged(SEPin* pin) override;
    void Open() override;
    bool DescribePin(int32_t index, SEPinProperties* properties) override;

    // [audio thread] The processing routines: Off and Bypass, and one
    // instantiation of ProcessFilter per filter type and frequency mode
    // (ProcessLpfALin = ProcessFilter<LpfA, LinearCutoff>, ...).
    void ProcessOff(int32_t start_offset, int32_t sample_count);
    void ProcessBypass(int32_t start_offset, int32_t sample_count);
    template <class Formula, class Cutoff>
    void ProcessFilter(int32_t start_offset, int32_t sample_count);

private:
    void SelectRoutine(int32_t clock);
    void TurnOff(int32_t clock);
    void UpdateOutputStatus(int32_t clock);
    static void Report(SEPin* pin, int32_t clock, int32_t status);  // a pin not built: nothing
    void ReportCoefficients(int32_t clock, int32_t status);

    // Block shapes shared by every filter routine.
    template <class Formula, class Cutoff>
    void ComputeEverySample(int32_t start_offset, int32_t sample_count);
    template <class Formula, class Cutoff>
    biquad::Coefficients ComputeAt(int32_t position);
    template <class Formula>
    static double Resonance(float res, float balance);
    void FillBlock(const biquad::Coefficients& c, int32_t start_offset, int32_t sample_count);
    void WriteFirstSample(const biquad::Coefficients& c);

    float* m_pitch;  // "Pitch/Freq" samples
    float* m_res;    // "Res/Q 0:10" samples
    float* m_gain;   // "Gain 0:10" samples
    float* m_a0;
    float* m_a1;
    float* m_a2;
    float* m_b1;
    float* m_b2;
    float m_res_balance;  // factor on Res/Q for the balanced types; 1.0 when none applies
    float m_freq_scale;   // table entries per unit of Pitch/Freq in the Khz and Hz modes
    SEPin* m_a0_pin;  // the output pins; null when the host built fewer
    SEPin* m_a1_pin;
    SEPin* m_a2_pin;
    SEPin* m_b1_pin;
    SEPin* m_b2_pin;
    SEPin* m_function_pin;
    int32_t m_sleep_reload;     // samples: the block size at open
    SleepCountdown m_sleep;     // runs while the outputs are reported settled
    int32_t m_pitch_streaming;
    int32_t m_res_streaming;
    int32_t m_gain_streaming;
    int32_t m_controls_streaming;  // streaming controls; 0 in Economy
    int16_t m_quality;             // 0 Realtime, 1 Economy
    int16_t m_freq_mode;           // FreqMode
    int16_t m_filter_type;         // FilterType
    int16_t m_fill_block;          // -1: a per-block result fills the block; 0: position 0 only
    int16_t m_filter_function;     // FilterFunction output
    int16_t m_active;              // 0 OFF, 1 ON
    int16_t m_cascade;             // 0 to 7: 1 to 8 sections
    int16_t m_res_balancing;       // 0 Manual, 1 Auto
    int16_t m_engine_output;       // "Output to TZ_Filter_Engine?": 0 Yes, 1 No
};

#endif
