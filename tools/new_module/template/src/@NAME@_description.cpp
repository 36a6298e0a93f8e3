// What the host learns about @NAME@ before creating it: its texts and pins.
#include "@NAME@_module.h"

#include "se_library.h"
#include "se_pin_table.h"

#include "@NAME@_pins.h"

SE_MODULE_LIBRARY(@NAME@::Module)

// The about text's first line is the module's title and its second the
// "Ver:" line: the host shows both, and the Windows build makes the DLL's
// version information from them.
const SEModuleTexts kModuleTexts = {
    "@IDENTIFIER@",
    "@TITLE@",
    "@TITLE@\n"
    "Ver:1.00\n"
    "\n"
    "Audio_Out = Audio_In x Gain (Linear) or Audio_In x Gain x Gain (Squared); 10 V of Gain is unity.",
};

namespace @NAME@ {

namespace {

// In pin order (see @NAME@::Pin). Sample pins take volts (10 V is 1.0): the
// default as one number, the range as four ("10,0,10,0": the host's slider
// from 0 to 10 V).
constexpr SEPinDescription kPinDescriptions[kPinCount] = {
    {"Audio_In", DR_IN, DT_FSAMPLE, "0", nullptr, IO_SIGNAL_INPUT},
    {"Gain", DR_IN, DT_FSAMPLE, "10.00", "10,0,10,0", 0},
    {"Audio_Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Law", DR_IN, DT_CHOICE, "0", "Linear,Squared", 0},
};

}  // namespace

bool Module::DescribePin(int32_t index, SEPinProperties* properties) {
    void* const variables[kPinCount] = {&m_audio_in, &m_gain, &m_audio_out, &m_law};
    return DescribePinFromTable(kPinDescriptions, variables, index, properties);
}

}  // namespace @NAME@
