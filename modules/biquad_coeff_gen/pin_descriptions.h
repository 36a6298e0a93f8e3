// What the host is told about each pin, in pin order.
#ifndef BIQUAD_COEFF_GEN_PIN_DESCRIPTIONS_H
#define BIQUAD_COEFF_GEN_PIN_DESCRIPTIONS_H

#include "biquad_pins.h"
#include "se_abi.h"
#include "se_pin_table.h"

// Sample pins publish neither a default nor a range.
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

#endif
