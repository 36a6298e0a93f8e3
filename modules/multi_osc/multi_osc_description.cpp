// What the host learns about the oscillator before creating it: its texts and
// its 38 pins.
#include "multi_osc_module.h"

#include "se_library.h"
#include "se_pin_table.h"

#include "multi_osc_pins.h"

// Tells the host, before the oscillator is created, the module's texts and one description for
// each of its 38 pins. The choice lists are composed at compile time: the waveform lists come from
// one shared macro, and the "Harmonics" list is generated by a constexpr constructor. Each pin's
// name, direction, type, default and list sit in kPinDescriptions, in the order of multi_osc::Pin.
// DescribePin pairs each entry with the address of the member bound to that pin, in that same
// order, and hands both tables to DescribePinFromTable.
SE_MODULE_LIBRARY(multi_osc::Module)

const SEModuleTexts kModuleTexts = {
    "TZ_Multi_Osc2_V2_4_2k",
    "Roruv_IzoZ2_4_2o_Zoriv_TZ2008",
    "Multi-Oscillator2_V2 with Independent Phase/Pulse Width\n"
    "Ver:3.02\n"
    "\n"
    "This Oscillator allows you to alter the Pitch of every Wave/Voice relative to the 'Root Pitch'\n"
    "This allows timbres that are not possible with normal fixed 'harmonic generation'\n"
    "\n"
    "Root Pitch: Reference Pitch\n"
    "Tuning: Relative Pitch Scaling (ratio) for each Wave\n"
    "   1.0= Root : 0.5= -1 Octave: 2.0= +1 Octave/Harmonic: 3.0= +2 Harmonics etc\n"
    "Level: Wave/Voice level : Realtime Mod Accuracy\n"
    "Analogue Drift: Depth + Rate: Controls the depth and rate of Pitch drift\n"
    "   Pitch Drift is the slight detuning caused by component/heat variation in Analogue synths\n"
    "# Active Waves: Set the number of active Waves/Voices: Less active waves = lower CPU\n"
    "Wave Quality: Low/High: Wavetable Interpolation Off/On - Low=Reduced CPU use\n"
    "Sync Accuracy: High: (Recommended)\n"
    "Freq Limit: Defines the Frequency (Hz) above which the harmonics are removed\n"
    "   *Note: Wave1 Root Harmonic always sounds\n"
    "Limit Freq System: OFF/A/B:\n"
    "   OFF: Frequencies can go beyond Nyquist causing foldback frequencies/wierd FX etc\n"
    "Pitch/Tuning Mod Accuracy: High: Realtime Modulation  Low: Block Accurate\n"
    "HOLD: When ON the output of the oscillator freezes - can be useful for LFO use etc\n"
    "Active: Off,On ( When not used, set to Off to save CPU )\n"
    "\n"
    "Free to use in any project, commercial or not. Provided as is, without warranty of any kind.",
};

namespace multi_osc {

namespace {

// One source for both waveform lists, so the value of a name is the same in wave 1 and in waves 2
// to 4: position 0 "Sine" up to 20 "Pulse:Cluster2", as the Waveform enum expects.
#define OSC_WAVEFORMS                                                                                     \
    "Sine,Saw,Ramp,Soft Ramp,Peak Ramp,Square,Triangle,Peak,Octava,Cluster1,Cluster2,Pulse:Saw,Pulse:Ramp," \
    "Pulse:Soft Ramp,Pulse:Peak Ramp,Pulse:Square,Pulse:Triangle,Pulse:Peak,Pulse:Octava,Pulse:Cluster1,"  \
    "Pulse:Cluster2"
// "Noise" carries the explicit value 255, kNoiseWaveform, rather than the next position, 21.
constexpr const char* kWaveformList = OSC_WAVEFORMS ",Noise=255";  // wave 1 also offers noise
// Waves 2 to 4 get the same entries without "Noise", so 255 cannot be chosen for them.
constexpr const char* kShortWaveformList = OSC_WAVEFORMS;
#undef OSC_WAVEFORMS

// "1,2,3,...,256": entry k has the value k - 1.
struct HarmonicsList {
    // Room check: 9 one-digit, 90 two-digit and 157 three-digit numbers make 660 digits, plus 255
    // commas, give 915 characters. The zero-initialised array supplies the terminating zero at
    // 916, within 1024.
    char text[1024] = {};
    // constexpr, so the list is built at compile time. Digits are written hundreds, tens, units,
    // skipping leading zeros. For example, n = 105 gives '1', then 105 / 10 % 10 = 0 gives '0',
    // then '5'.
    constexpr HarmonicsList() {
        int32_t length = 0;
        for (int32_t n = 1; n <= 256; ++n) {
            if (n > 1) text[length++] = ',';
            if (n >= 100) text[length++] = static_cast<char>('0' + n / 100);
            if (n >= 10) text[length++] = static_cast<char>('0' + n / 10 % 10);
            text[length++] = static_cast<char>('0' + n % 10);
        }
    }
};
// The "Harmonics" defaults "255" select the last entry, "256". PinStatusChanged adds 1 to the
// stored value, giving 256 harmonics, the cap kMaxHarmonics.
constexpr HarmonicsList kHarmonicsList;

// Values are list positions, so the "Analogue Drift Rate(s)" default "10" selects "4".
constexpr const char* kRateList = "1/100,1/50,1/25,1/10,1/5,1/3,1/2,1,2,3,4,6,10,20,40";

// In pin order (see multi_osc::Pin). Every pin has flags 0.
constexpr SEPinDescription kPinDescriptions[kPinCount] = {
    {"Root Pitch", DR_IN, DT_FSAMPLE, "5.000", nullptr, 0},
    {"Pitch Ref (System B)", DR_IN, DT_FSAMPLE, "5.000", nullptr, 0},
    {"Analogue Drift Depth", DR_IN, DT_FSAMPLE, "0.0", nullptr, 0},
    {"Analogue Drift Rate(s)", DR_IN, DT_CHOICE, "10", kRateList, 0},
    {"Sync", DR_IN, DT_FSAMPLE, "0.0", nullptr, 0},
    {"Sync Accuracy", DR_IN, DT_CHOICE, "1", "Low,High", 0},
    {"Wave.Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Waveform 1", DR_IN, DT_CHOICE, "0", kWaveformList, 0},
    {"Waveform 2", DR_IN, DT_CHOICE, "0", kShortWaveformList, 0},
    {"Waveform 3", DR_IN, DT_CHOICE, "0", kShortWaveformList, 0},
    {"Waveform 4", DR_IN, DT_CHOICE, "0", kShortWaveformList, 0},
    {"Harmonics 1", DR_IN, DT_CHOICE, "255", kHarmonicsList.text, 0},
    {"Harmonics 2", DR_IN, DT_CHOICE, "255", kHarmonicsList.text, 0},
    {"Harmonics 3", DR_IN, DT_CHOICE, "255", kHarmonicsList.text, 0},
    {"Harmonics 4", DR_IN, DT_CHOICE, "255", kHarmonicsList.text, 0},
    {"Level 1", DR_IN, DT_FSAMPLE, "10.0", nullptr, 0},
    {"Level 2", DR_IN, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Level 3", DR_IN, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Level 4", DR_IN, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Tuning 1", DR_IN, DT_FSAMPLE, "1.0", nullptr, 0},
    {"Tuning 2", DR_IN, DT_FSAMPLE, "2.0", nullptr, 0},
    {"Tuning 3", DR_IN, DT_FSAMPLE, "3.0", nullptr, 0},
    {"Tuning 4", DR_IN, DT_FSAMPLE, "4.0", nullptr, 0},
    {"Phase/PW 1", DR_IN, DT_FSAMPLE, "0", nullptr, 0},
    {"Phase/PW 2", DR_IN, DT_FSAMPLE, "0", nullptr, 0},
    {"Phase/PW 3", DR_IN, DT_FSAMPLE, "0", nullptr, 0},
    {"Phase/PW 4", DR_IN, DT_FSAMPLE, "0", nullptr, 0},
    {"# Active Waves", DR_IN, DT_CHOICE, "1", "1=1,2,3,4", 0},
    {"Wave Quality", DR_IN, DT_CHOICE, "1", "High=1", 0},
    {"Freq Limit (Hz)", DR_IN, DT_FSAMPLE, "20000", "22050,100,22050,100", 0},
    {"Limit Freq System", DR_IN, DT_CHOICE, "1", "OFF,A,B", 0},
    {"Remove Root>Limit? Wave2+", DR_IN, DT_CHOICE, "0", "OFF,ON", 0},
    {"Pitch Mode", DR_IN, DT_CHOICE, "0", "Oct,Khz,Hz", 0},
    {"Pitch/Tuning Mod Accuracy", DR_IN, DT_CHOICE, "1", "Low,High", 0},
    {"HOLD: On/Off", DR_IN, DT_CHOICE, "0", "OFF,ON", 0},
    {"Active", DR_IN, DT_CHOICE, "0", "OFF,ON", 0},
    {"", DR_SETTING, DT_FSAMPLE, "", nullptr, 0},  // a zero-length name and default, not missing ones
    {"TZ_Osc_Link_2k", DR_IN, DT_ADDRESS, nullptr, nullptr, 0},
};

}  // namespace

// Answers one host query per pin index.
bool Module::DescribePin(int32_t index, SEPinProperties* properties) {
    // Must stay in pin order, exactly like kPinDescriptions. A shifted entry would bind a pin to
    // the wrong member. Entry 36 is the unnamed setting used as the per-sample increment scratch,
    // and entry 37 receives the link's table address.
    void* const variables[kPinCount] = {
        &m_root_pitch,   &m_pitch_ref,     &m_drift_depth,   &m_drift_rate,    &m_sync,          &m_sync_accuracy,
        &m_wave_out,     &m_waveform[0],   &m_waveform[1],   &m_waveform[2],   &m_waveform[3],   &m_harmonics[0],
        &m_harmonics[1], &m_harmonics[2],  &m_harmonics[3],  &m_level[0],      &m_level[1],      &m_level[2],
        &m_level[3],     &m_tuning[0],     &m_tuning[1],     &m_tuning[2],     &m_tuning[3],     &m_phase_pw[0],
        &m_phase_pw[1],  &m_phase_pw[2],   &m_phase_pw[3],   &m_active_waves,  &m_wave_quality,  &m_freq_limit,
        &m_limit_system, &m_remove_root,   &m_pitch_mode,    &m_mod_accuracy,  &m_hold,          &m_active,
        &m_increment_buffer, &m_link};
    // The result of the shared table lookup is returned unchanged, so whatever it does with an
    // index outside 0 to 37 is what the host sees.
    return DescribePinFromTable(kPinDescriptions, variables, index, properties);
}

}  // namespace multi_osc
