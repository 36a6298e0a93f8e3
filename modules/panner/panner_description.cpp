// What the host learns about the panner before creating it: its texts and
// its seven pins.
#include "panner_module.h"

#include "se_library.h"
#include "se_pin_table.h"

#include "panner_pins.h"

SE_MODULE_LIBRARY(panner::Module)

const SEModuleTexts kModuleTexts = {
    "TZ_Durove2",
    "Rev_Ure_Zad_TZ2003",
    "Panner\n"
    "Ver:2.90\n"
    "\n"
    "Features:\n"
    "Volume Modes:\n"
    "   Linear: +/- multiplication (*for dB control use TZ_dB_to_Level)\n"
    "   Analogue: Exponential (Exp of -ve Vol = +ve)\n"
    "Pan Modes:-\n"
    "   Balanced\n"
    "   Analogue\n"
    "   Peak1: Linear Rolloff\n"
    "   Peak2: Fast Analogue Rolloff\n"
    "   Peak3: Slow Analogue Rolloff\n"
    "   Edge\n"
    "\n"
    "Free to use in any project, commercial or not. Provided as is, without warranty of any kind.",
};

namespace panner {

namespace {

// In pin order (see panner::Pin).
constexpr SEPinDescription kPinDescriptions[kPinCount] = {
    {"Audio_In", DR_IN, DT_FSAMPLE, "0", nullptr, IO_SIGNAL_INPUT},
    {"Volume", DR_IN, DT_FSAMPLE, "10.00", nullptr, 0},
    {"Pan +/-5", DR_IN, DT_FSAMPLE, "0.00", "5,-5,5,-5", 0},
    {"Left", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Right", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Pan_Mode", DR_IN, DT_CHOICE, "0", "Balanced,Analogue,Peak1,Peak2,Peak3,Edge", 0},
    {"Volume Mode", DR_IN, DT_CHOICE, "0", "Linear,Analogue", 0},
};

}  // namespace

// Pairs each entry of kPinDescriptions with the member at the same position, so both arrays must
// stay in panner::Pin order or a pin would be bound to the wrong member.
bool Module::DescribePin(int32_t index, SEPinProperties* properties) {
    // Built on every call rather than kept static, because it holds the addresses of this object's
    // own members.
    void* const variables[kPinCount] = {&m_audio_in, &m_volume, &m_pan, &m_left_out, &m_right_out,
                                        &m_pan_mode, &m_volume_mode};
    // The base Open keeps asking for descriptions until this returns false, so the result is what
    // ends the pin list.
    return DescribePinFromTable(kPinDescriptions, variables, index, properties);
}

}  // namespace panner
