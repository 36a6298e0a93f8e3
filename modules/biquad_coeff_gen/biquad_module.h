// The coefficient generator: turns a cutoff (pitch or frequency), Res/Q and
// Gain into the five coefficients of one biquad section for a separate
// filter engine, for sixteen filter types plus Off and Bypass.
#ifndef BIQUAD_COEFF_GEN_BIQUAD_MODULE_H
#define BIQUAD_COEFF_GEN_BIQUAD_MODULE_H

#include <stdint.h>

#include "SEModule_base.h"
#include "settled_outputs.h"

#include "biquad_pins.h"
#include "coefficient_formulas.h"

namespace biquad_coeff_gen {

class Module : public SEModule_base {
public:
    Module(HostCallback callback, intptr_t host_value) : SEModule_base(callback, host_value) {}

    bool DescribePin(int32_t index, SEPinProperties* properties) override;
    void Open() override;
    void PinStatusChanged(SEPin* pin) override;

    // [audio thread] The processing routines: Off and Bypass, and one
    // instantiation of ProcessFilter per filter type and frequency mode
    // (ProcessLpfALin = ProcessFilter<LpfA, LinearCutoff>, ...).
    void ProcessOff(int32_t start_offset, int32_t sample_count);
    void ProcessBypass(int32_t start_offset, int32_t sample_count);
    template <class Formula, class Cutoff>
    void ProcessFilter(int32_t start_offset, int32_t sample_count);

private:
    void ChooseRoutine(int32_t clock);
    void TurnOff(int32_t clock);
    void UpdateOutputStatus(int32_t clock);
    static void Report(SEPin* pin, int32_t clock, int32_t status);  // a pin not built: nothing
    void ReportCoefficients(int32_t clock, int32_t status);

    // Block shapes shared by every filter routine.
    template <class Formula, class Cutoff>
    void ComputeEverySample(int32_t start_offset, int32_t sample_count);
    template <class Formula, class Cutoff>
    Coefficients ComputeAt(int32_t position);
    template <class Formula>
    static double Resonance(float res, float balance);
    void FillBlock(const Coefficients& c, int32_t start_offset, int32_t sample_count);
    void WriteFirstSample(const Coefficients& c);

    // Bound to the pins: the host writes the buffer addresses and list values.
    // Every member starts cleared; the host's first event on each input and
    // setting pin after Open sets the values that matter.
    float* m_pitch = nullptr;  // "Pitch/Freq" samples
    float* m_res = nullptr;    // "Res/Q 0:10" samples
    float* m_gain = nullptr;   // "Gain 0:10" samples
    float* m_a0 = nullptr;
    float* m_a1 = nullptr;
    float* m_a2 = nullptr;
    float* m_b1 = nullptr;
    float* m_b2 = nullptr;
    float m_res_balance = 1.0f;  // factor on Res/Q for the balanced types; 1.0 when none applies
    float m_freq_scale = 0.0f;   // table entries per unit of Pitch/Freq in the Khz and Hz modes
    SEPin* m_a0_pin = nullptr;  // the output pins; null when the host built fewer
    SEPin* m_a1_pin = nullptr;
    SEPin* m_a2_pin = nullptr;
    SEPin* m_b1_pin = nullptr;
    SEPin* m_b2_pin = nullptr;
    SEPin* m_function_pin = nullptr;
    SettledOutputs m_settled;  // the countdown to sleep while the outputs are reported settled
    int32_t m_pitch_streaming = 0;
    int32_t m_res_streaming = 0;
    int32_t m_gain_streaming = 0;
    int32_t m_controls_streaming = 0;  // streaming controls; 0 in Economy
    int16_t m_quality = 0;             // 0 Realtime, 1 Economy
    int16_t m_freq_mode = 0;           // FreqMode
    int16_t m_filter_type = 0;         // FilterType
    int16_t m_fill_block = -1;         // -1: a per-block result fills the block; 0: position 0 only
    int16_t m_filter_function = 0;     // FilterFunction output
    int16_t m_active = 0;              // 0 OFF, 1 ON
    int16_t m_cascade = 0;             // 0 to 7: 1 to 8 sections
    int16_t m_res_balancing = 0;       // 0 Manual, 1 Auto
    int16_t m_engine_output = 0;       // "Output to TZ_Filter_Engine?": 0 Yes, 1 No
};

}  // namespace biquad_coeff_gen

#endif
