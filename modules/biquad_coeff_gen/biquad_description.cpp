// What the host learns about the coefficient generator before creating it:
// its texts and its sixteen pins.
#include "biquad_module.h"

#include "se_library.h"
#include "se_pin_table.h"

#include "biquad_pins.h"

// Passes the Module class to the library macro from se_library.h.
SE_MODULE_LIBRARY(biquad_coeff_gen::Module)

const SEModuleTexts kModuleTexts = {
    "TZ_BiQuad_Filter_Coeff_V2",
    "ZoDivu_Vuvudi_Ziraz_Uva_D2_TZ2010",
    "BiQuad Filter Coefficient Generator V2\n"
    "Ver:3.00 - coefficients from double-precision lookup tables\n"
    "Calculates Various Filter Coefficients for the TZ_BiQuad_Engine modules\n"
    "\n"
    "*Note: ax=input bx=output Coefficients\n"
    "a0,a1,a2,b1,b2 for IIR Filter\n"
    "(*)Note: coefficient values are x10 (i.e 10v = 1.0 coeff)\n"
    "\n"
    "Pitch/Freq: Cutoff Frequency (Oct,Khz,Hz)\n"
    "Res/Q: Resonance or Q *Must Not Exceed 0-10v*\n"
    "Gain: For Parametric filter 0-10 (5=unity)\n"
    "Filter Type:-\n"
    "   LPF(A,B,C,D,E), HPF(A,B,C,D,E), BPF, BPF-Peak, Notch, Notch2, Parametric, Allpass\n"
    "Quality Modes:\n"
    "    Realtime: Best for Smooth Fast Modulation (Increased CPU)\n"
    "    Economy: Best for Static or Slow Modulation (Low CPU)\n"
    "Pitch/Freq Mode: Oct,Khz,Hz\n"
    "Filter Function: Connect to same link on TZ_BiQuad_Engine modules\n"
    "Output to TZ_Filter_Engine?:-\n"
    "   Set to [Yes] only if linked to TZ_BiQuad_Engine modules - Reduces CPU in Economy mode\n"
    "Cascade/Res Balancing:\n"
    "   Manual:- Direct User control *Can cause loud signals with Cascading\n"
    "   Auto:- Balances the Resonance response according to the Cascade setting\n"
    "Active On/Off switch\n"
    "\n"
    "Free to use in any patch, private or commercial. Provided as is, without warranty of any kind; "
    "keep Res/Q within 0 to 10 V and monitor at a safe level when cascading resonant sections.",
};

namespace biquad_coeff_gen {

namespace {

// In pin order (see biquad_coeff_gen::Pin). The sample pins publish neither a default
// nor a range.
constexpr SEPinDescription kPinDescriptions[kPinCount] = {
    {"Pitch/Freq", DR_IN, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Res/Q 0:10", DR_IN, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Gain 0:10", DR_IN, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Filter Type", DR_IN, DT_CHOICE, "0",
     "Off,Bypass,LPF A,LPF B,LPF C,LPF D,LPF E,HPF A,HPF B,HPF C,HPF D,HPF E,BPF,BPF Peak,Notch,Notch 2,"
     "Parametric,Allpass", 0},
    {"Quality", DR_IN, DT_CHOICE, "0", "Realtime,Economy", 0},
    {"Active", DR_IN, DT_CHOICE, "1", "OFF,ON", 0},
    {"(*) a0", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"a1", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"a2", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"b1", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"b2", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    // The fourth entry belongs to the engine's side of the link; this module
    // never produces it.
    {"Filter Function", DR_OUT, DT_CHOICE, "0", "Off,Bypass,IIR(all),IIR(a0:a1:b1)", 0},
    {"Pitch/Freq Mode", DR_IN, DT_CHOICE, "0", "Oct,Khz,Hz", 0},
    {"Output to TZ_Filter_Engine?", DR_SETTING, DT_CHOICE, "0", "Yes,No", 0},
    {"Cascade", DR_IN, DT_CHOICE, "0", "1,2,3,4,5,6,7,8", 0},
    {"Res Balancing", DR_IN, DT_CHOICE, "0", "Manual,Auto", 0},
};

}  // namespace

// The index is not checked here; it is passed unchanged to DescribePinFromTable with both arrays.
bool Module::DescribePin(int32_t index, SEPinProperties* properties) {
    // Entry i must be the member bound to kPinDescriptions[i] and Pin value i. The sample pins
    // bind float* buffer members and the choice pins bind int16_t members, so an entry out of
    // order would point the host at the wrong member or type. Because the array's size is
    // kPinCount, a missing initializer leaves a null pointer instead of failing to compile, while
    // an extra one does fail to compile.
    void* const variables[kPinCount] = {
        &m_pitch, &m_res,  &m_gain, &m_filter_type,     &m_quality,   &m_active,      &m_a0,      &m_a1,
        &m_a2,    &m_b1,   &m_b2,   &m_filter_function, &m_freq_mode, &m_engine_output, &m_cascade, &m_res_balancing,
    };
    // Returns whatever the table helper returns for this index; this method adds no pin-specific
    // handling of its own.
    return DescribePinFromTable(kPinDescriptions, variables, index, properties);
}

}  // namespace biquad_coeff_gen
