// What the host learns about the delay line before creating it: its texts
// and its twelve pins.
#include "delay_module.h"
#include "delay_pins.h"
#include "se_library.h"
#include "se_pin_table.h"

using namespace delay;

// Module here is delay::Module, reached through the using-directive above. Its DescribePin,
// defined at the end of this file, is what answers the host's questions about each pin.
SE_MODULE_LIBRARY(Module)

const SEModuleTexts kModuleTexts = {
    "TZ_Delay_Damp",
    "DADI_Dizid_Ude_Ver_TZ2003",
    "Delay Line with Damped Feedback (lpf)\n"
    "Ver:2.90\n"
    "\n"
    "Features:\n"
    "Delay time in (s), (ms) or Samples\n"
    "MODE:\n"
    "   Modulated Time Mode: Interpolated Output\n"
    "   Static Time Mode: Sample Accurate Output\n"
    "ON/OFF activity switch\n"
    "Variable Max Delay Time\n"
    "Supports Sample Rates to 384Khz\n"
    "Adaptive Processing\n"
    "Gate(Poly Reset): Link if used in a Polyphonic chain\n"
    "\n"
    "Terms of use: free for any use, commercial or not.\n"
    "Provided as is, without warranty of any kind."};

namespace {

// In pin order (see delay::Pin).
constexpr SEPinDescription kPinDescriptions[kPinCount] = {
    {"Audio_In", DR_IN, DT_FSAMPLE, "0", nullptr, IO_SIGNAL_INPUT},
    {"Delay_Time", DR_IN, DT_FSAMPLE, "1.000", nullptr, 0},
    {"Fbk +/-10", DR_IN, DT_FSAMPLE, "0.000", "10,-10,10,-10", 0},
    {"Damping 0-10", DR_IN, DT_FSAMPLE, "0.0", "10,0,10,0", 0},
    {"Mode", DR_IN, DT_CHOICE, "1", "Static Time,Modulated Time", 0},
    {"Active", DR_IN, DT_CHOICE, "0", "OFF,ON", 0},
    {"Dly_Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Max Delay(s)", DR_SETTING, DT_CHOICE, "2",
     "10.920=0,5.460,2.730,1.360,0.680,0.340,0.170,0.085 (4096sm),0.040 (2048sm),0.020 (1024sm),0.010 "
     "(512sm),0.005 (256sm)",
     0},
    {"Time Mode", DR_IN, DT_CHOICE, "0", "Time(s),Time(ms),Samples", 0},
    {"Sleep Mode", DR_IN, DT_CHOICE, "0", "OFF,ON", 0},
    {"Midi_to_CV:Mono Mode(Poly Reset)", DR_IN, DT_CHOICE, "0", "On=1,Off=0", 0},
    {"Midi_to_CV:Gate(Poly Reset)", DR_IN, DT_FSAMPLE, "0", nullptr, 0},
};

}  // namespace

// The defaults in kPinDescriptions decide the first state. "Active" starts at "0" (OFF), so no
// line is made until it is switched on. "Max Delay(s)" starts at "2", which DelayLineLength turns
// into 131072 samples, or 262144 above 48 kHz.
bool Module::DescribePin(int32_t index, SEPinProperties* properties) {
    // The member each pin is bound to, in pin order.
    void* const variables[kPinCount] = {&m_audio_in,  &m_delay_time, &m_feedback,  &m_damping,
                                        &m_mode,      &m_active,     &m_delay_out, &m_max_delay,
                                        &m_time_mode, &m_sleep_mode, &m_mono_mode, &m_gate_in};
    // The helper pairs kPinDescriptions[index] with variables[index]. Both arrays must follow
    // delay::Pin, so index 6 binds "Dly_Out" to m_delay_out. Adding or moving a pin means changing
    // both arrays at the same place, or a pin writes into another pin's member.
    return DescribePinFromTable(kPinDescriptions, variables, index, properties);
}
