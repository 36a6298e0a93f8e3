// What the host is told about each pin, in pin order.
#ifndef BIQUAD_COEFF_GEN_PIN_DESCRIPTIONS_H
#define BIQUAD_COEFF_GEN_PIN_DESCRIPTIONS_H

#include "biquad_pins.h"
#include "se_abi.h"

struct PinDescription {
    const char* name;
    int32_t direction;
    int32_t datatype;
    const char* default_value;  // list pins only
    const char* value_list;     // list pins only
};

constexpr PinDescription kPinDescriptions[kPinCount] = {
    {"Pitch/Freq", DR_IN, DT_FSAMPLE, nullptr, nullptr},
    {"Res/Q 0:10", DR_IN, DT_FSAMPLE, nullptr, nullptr},
    {"Gain 0:10", DR_IN, DT_FSAMPLE, nullptr, nullptr},
    {"Filter Type", DR_IN, DT_CHOICE, "0",
     "Off,Bypass,LPF A,LPF B,LPF C,LPF D,LPF E,HPF A,HPF B,HPF C,HPF D,HPF E,BPF,BPF Peak,Notch,Notch 2,"
     "Parametric,Allpass"},
    {"Quality", DR_IN, DT_CHOICE, "0", "Realtime,Economy"},
    {"Active", DR_IN, DT_CHOICE, "1", "OFF,ON"},
    {"(*) a0", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    {"a1", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    {"a2", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    {"b1", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    {"b2", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    // The fourth entry belongs to the engine's side of the link; this module
    // never produces it.
    {"Filter Function", DR_OUT, DT_CHOICE, "0", "Off,Bypass,IIR(all),IIR(a0:a1:b1)"},
    {"Pitch/Freq Mode", DR_IN, DT_CHOICE, "0", "Oct,Khz,Hz"},
    {"Output to TZ_Filter_Engine?", DR_SETTING, DT_CHOICE, "0", "Yes,No"},
    {"Cascade", DR_IN, DT_CHOICE, "0", "1,2,3,4,5,6,7,8"},
    {"Res Balancing", DR_IN, DT_CHOICE, "0", "Manual,Auto"},
};

#endif
