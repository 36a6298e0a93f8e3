#include "module_traits.h"

namespace validation {

namespace {

std::vector<ModuleTraits> BuildTable() {
    std::vector<ModuleTraits> table;

    // Panner: no exceptions; every control is read per sample while it streams.
    ModuleTraits panner;
    panner.identifier = "TZ_Durove2";
    table.push_back(panner);

    // Coefficient generator: while a filter type runs ("Filter Function"
    // reads 2) in Economy with "Output to TZ_Filter_Engine?" at "Yes", the
    // five coefficients go to buffer position 0 only, where the filter engine
    // reads them. Res/Q is read at the call's start by most
    // filter types, and Economy evaluates once per call. Res/Q and Gain hold
    // their formulas between 0 and 10 V.
    ModuleTraits biquad;
    biquad.identifier = "TZ_BiQuad_Filter_Coeff_V2";
    biquad.first_sample_outputs = {6, 7, 8, 9, 10};
    biquad.first_sample_when = {{11, true, 2}, {4, false, 0}, {13, true, 0}};
    biquad.read_once_per_call = {1};
    biquad.splitting_rules = {{4, PinRule::kFixedChoice, 0.0f, 0}};
    biquad.sane_ranges = {{1, 0.0f, 1.0f}, {2, 0.0f, 1.0f}};
    table.push_back(biquad);

    // Delay line: its line memory is taken on Active and Max Delay
    // notifications (and by the first notification while Active is on).
    // Static Time reads Delay_Time at the call's start and the settle
    // detection looks at whole calls. A negative delay reads ahead of the
    // write position with an extrapolating fraction, which full feedback
    // makes grow without bound: sane delays are 0 to 10 V.
    ModuleTraits delay;
    delay.identifier = "TZ_Delay_Damp";
    delay.allocating_pins = {5, 7};
    delay.memory_switch_pin = 5;
    delay.read_once_per_call = {1};
    delay.splitting_rules = {{9, PinRule::kFixedChoice, 0.0f, 0}};
    delay.sane_ranges = {{1, 0.0f, 1.0f}};
    table.push_back(delay);

    // Oscillator: pin 36 is its scratch buffer, pin 37 the wavetable link.
    // The drift draws from a source shared by every instance and the noise
    // wave seeds itself per instance: comparisons keep both off. Pitch,
    // reference pitch and tunings choose tables and increments per call.
    ModuleTraits osc;
    osc.identifier = "TZ_Multi_Osc2_V2_4_2k";
    osc.scratch_pins = {36};
    osc.wavetable_pin = 37;
    osc.comparable_rules = {{2, PinRule::kFixedValue, 0.0f, 0}, {7, PinRule::kAvoidChoice, 0.0f, 255}};
    osc.read_once_per_call = {0, 1, 19, 20, 21, 22};
    osc.splitting_tolerance = 1e-5f;
    table.push_back(osc);

    return table;
}

}  // namespace

const ModuleTraits& TraitsFor(const std::string& identifier) {
    static const std::vector<ModuleTraits> table = BuildTable();
    static const ModuleTraits general;
    for (const ModuleTraits& traits : table)
        if (traits.identifier == identifier) return traits;
    return general;
}

}  // namespace validation
