// What the host learns before creating an oscillator: identity, about text
// and the 38 pins in their fixed order.
#include <algorithm>
#include <cstring>

#include "osc_fixture.h"
#include "text_lines.h"

using namespace osc_test;

TEST(OscDescription, IdentityAndAboutText) {
    const host::ModuleIdentity& identity = OscLibrary().identity();
    EXPECT_EQ(identity.identifier, "TZ_Multi_Osc2_V2_4_2k");
    EXPECT_EQ(identity.name, "Roruv_IzoZ2_4_2o_Zoriv_TZ2008");
    EXPECT_EQ(identity.sdk_version, 2240);
    // The host's copy of the text holds no '\r', so lines compare without trailing carriage
    // returns.
    EXPECT_EQ(identity.about_text.find('\r'), std::string::npos);
    const std::vector<std::string> lines = testing_support::Lines(identity.about_text);
    // 24 lines is the minimum layout: 3 header lines, the 20 usage lines below, and at least one
    // closing line.
    ASSERT_GE(lines.size(), 24u);
    EXPECT_EQ(lines[0], "Multi-Oscillator2_V2 with Independent Phase/Pulse Width");
    // Only the prefix of the version line is fixed; the rest of that line may differ.
    EXPECT_EQ(lines[1].rfind("Ver:3.02", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "");
    // These lines are compared verbatim, spelling and spacing included. The final empty entry is
    // the blank line after the usage block.
    const char* const usage[] = {
        "This Oscillator allows you to alter the Pitch of every Wave/Voice relative to the 'Root Pitch'",
        "This allows timbres that are not possible with normal fixed 'harmonic generation'",
        "",
        "Root Pitch: Reference Pitch",
        "Tuning: Relative Pitch Scaling (ratio) for each Wave",
        "   1.0= Root : 0.5= -1 Octave: 2.0= +1 Octave/Harmonic: 3.0= +2 Harmonics etc",
        "Level: Wave/Voice level : Realtime Mod Accuracy",
        "Analogue Drift: Depth + Rate: Controls the depth and rate of Pitch drift",
        "   Pitch Drift is the slight detuning caused by component/heat variation in Analogue synths",
        "# Active Waves: Set the number of active Waves/Voices: Less active waves = lower CPU",
        "Wave Quality: Low/High: Wavetable Interpolation Off/On - Low=Reduced CPU use",
        "Sync Accuracy: High: (Recommended)",
        "Freq Limit: Defines the Frequency (Hz) above which the harmonics are removed",
        "   *Note: Wave1 Root Harmonic always sounds",
        "Limit Freq System: OFF/A/B:",
        "   OFF: Frequencies can go beyond Nyquist causing foldback frequencies/wierd FX etc",
        "Pitch/Tuning Mod Accuracy: High: Realtime Modulation  Low: Block Accurate",
        "HOLD: When ON the output of the oscillator freezes - can be useful for LFO use etc",
        "Active: Off,On ( When not used, set to Off to save CPU )",
        "",
    };
    for (size_t i = 0; i < sizeof usage / sizeof usage[0]; ++i) EXPECT_EQ(lines[3 + i], usage[i]) << "line " << 3 + i;
    EXPECT_FALSE(lines.back().empty()) << "the terms of use close the text";
}

TEST(OscDescription, ThirtyEightPinsInTheirFixedOrder) {
    // A null field means the module must report a null pointer. That is kept apart from an empty
    // text such as pin 36's default "".
    struct Expected {
        int index;
        const char* name;
        int32_t direction;
        int32_t datatype;
        const char* default_value;  // null: none
        const char* value_list;     // null: none
    };
    // There are 21 entries, with positions 0 to 20: eleven plain waves, then ten Pulse variants.
    const std::string waveforms =
        "Sine,Saw,Ramp,Soft Ramp,Peak Ramp,Square,Triangle,Peak,Octava,Cluster1,Cluster2,Pulse:Saw,Pulse:Ramp,"
        "Pulse:Soft Ramp,Pulse:Peak Ramp,Pulse:Square,Pulse:Triangle,Pulse:Peak,Pulse:Octava,Pulse:Cluster1,"
        "Pulse:Cluster2";
    // Only Waveform 1 gets the extra entry; it carries an explicit value of 255 instead of its
    // position 21.
    const std::string with_noise = waveforms + ",Noise=255";
    std::string harmonics;
    // This builds "1,2,...,256", with no comma before the first number.
    for (int n = 1; n <= 256; ++n) harmonics += (n > 1 ? "," : "") + std::to_string(n);
    // The named constants come from the fixture. Pins 7 to 26 are written as literal indices, so
    // the whole array covers all 38 slots in order.
    const Expected pins[] = {
        {kRootPitch, "Root Pitch", DR_IN, DT_FSAMPLE, "5.000", nullptr},
        {kPitchRef, "Pitch Ref (System B)", DR_IN, DT_FSAMPLE, "5.000", nullptr},
        {kDriftDepth, "Analogue Drift Depth", DR_IN, DT_FSAMPLE, "0.0", nullptr},
        {kDriftRate, "Analogue Drift Rate(s)", DR_IN, DT_CHOICE, "10", "1/100,1/50,1/25,1/10,1/5,1/3,1/2,1,2,3,4,6,10,20,40"},
        {kSync, "Sync", DR_IN, DT_FSAMPLE, "0.0", nullptr},
        {kSyncAccuracy, "Sync Accuracy", DR_IN, DT_CHOICE, "1", "Low,High"},
        {kWaveOut, "Wave.Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
        {7, "Waveform 1", DR_IN, DT_CHOICE, "0", with_noise.c_str()},
        {8, "Waveform 2", DR_IN, DT_CHOICE, "0", waveforms.c_str()},
        {9, "Waveform 3", DR_IN, DT_CHOICE, "0", waveforms.c_str()},
        {10, "Waveform 4", DR_IN, DT_CHOICE, "0", waveforms.c_str()},
        {11, "Harmonics 1", DR_IN, DT_CHOICE, "255", harmonics.c_str()},
        {12, "Harmonics 2", DR_IN, DT_CHOICE, "255", harmonics.c_str()},
        {13, "Harmonics 3", DR_IN, DT_CHOICE, "255", harmonics.c_str()},
        {14, "Harmonics 4", DR_IN, DT_CHOICE, "255", harmonics.c_str()},
        {15, "Level 1", DR_IN, DT_FSAMPLE, "10.0", nullptr},
        {16, "Level 2", DR_IN, DT_FSAMPLE, nullptr, nullptr},
        {17, "Level 3", DR_IN, DT_FSAMPLE, nullptr, nullptr},
        {18, "Level 4", DR_IN, DT_FSAMPLE, nullptr, nullptr},
        {19, "Tuning 1", DR_IN, DT_FSAMPLE, "1.0", nullptr},
        {20, "Tuning 2", DR_IN, DT_FSAMPLE, "2.0", nullptr},
        {21, "Tuning 3", DR_IN, DT_FSAMPLE, "3.0", nullptr},
        {22, "Tuning 4", DR_IN, DT_FSAMPLE, "4.0", nullptr},
        {23, "Phase/PW 1", DR_IN, DT_FSAMPLE, "0", nullptr},
        {24, "Phase/PW 2", DR_IN, DT_FSAMPLE, "0", nullptr},
        {25, "Phase/PW 3", DR_IN, DT_FSAMPLE, "0", nullptr},
        {26, "Phase/PW 4", DR_IN, DT_FSAMPLE, "0", nullptr},
        {kActiveWaves, "# Active Waves", DR_IN, DT_CHOICE, "1", "1=1,2,3,4"},
        {kWaveQuality, "Wave Quality", DR_IN, DT_CHOICE, "1", "High=1"},
        {kFreqLimit, "Freq Limit (Hz)", DR_IN, DT_FSAMPLE, "20000", "22050,100,22050,100"},
        {kLimitSystem, "Limit Freq System", DR_IN, DT_CHOICE, "1", "OFF,A,B"},
        {kRemoveRoot, "Remove Root>Limit? Wave2+", DR_IN, DT_CHOICE, "0", "OFF,ON"},
        {kPitchMode, "Pitch Mode", DR_IN, DT_CHOICE, "0", "Oct,Khz,Hz"},
        {kModAccuracy, "Pitch/Tuning Mod Accuracy", DR_IN, DT_CHOICE, "1", "Low,High"},
        {kHold, "HOLD: On/Off", DR_IN, DT_CHOICE, "0", "OFF,ON"},
        {kActive, "Active", DR_IN, DT_CHOICE, "0", "OFF,ON"},
        {kScratch, "", DR_SETTING, DT_FSAMPLE, "", nullptr},
        {kLink, "TZ_Osc_Link_2k", DR_IN, DT_ADDRESS, nullptr, nullptr},
    };
    // These two checks confirm the list built above, before the module's own list is compared
    // against it.
    EXPECT_EQ(harmonics.substr(0, 9), "1,2,3,4,5");
    EXPECT_EQ(harmonics.substr(harmonics.size() - 11), "254,255,256");

    // The instance is built but not opened; the pin table is known before open.
    host::Instance osc(OscLibrary());
    ASSERT_EQ(osc.pins().size(), 38u);
    std::vector<void*> variables;
    for (const Expected& expected : pins) {
        SEPinProperties properties;
        // Zeroing first means any field the module leaves unset reads as null or 0 instead of
        // stale stack bytes.
        std::memset(&properties, 0, sizeof properties);
        // A described pin answers 1, and the properties are written through the pointer argument.
        ASSERT_EQ(osc.dispatch(DISPATCH_DESCRIBE_PIN, expected.index, 0, &properties), 1) << expected.index;
        SCOPED_TRACE(expected.index);
        ASSERT_NE(properties.name, nullptr);  // pin 36 too: a zero-length text, not a missing one
        EXPECT_STREQ(properties.name, expected.name);
        EXPECT_EQ(properties.direction, expected.direction);
        EXPECT_EQ(properties.datatype, expected.datatype);
        if (expected.default_value == nullptr) {
            EXPECT_EQ(properties.default_value, nullptr);
        } else {
            ASSERT_NE(properties.default_value, nullptr);
            EXPECT_STREQ(properties.default_value, expected.default_value);
        }
        if (expected.value_list == nullptr) {
            EXPECT_EQ(properties.value_list, nullptr);
        } else {
            ASSERT_NE(properties.value_list, nullptr);
            EXPECT_STREQ(properties.value_list, expected.value_list);
        }
        // The module sets no flags on any of the 38 pins.
        EXPECT_EQ(properties.flags, 0);
        EXPECT_NE(properties.variable_address, nullptr);
        variables.push_back(properties.variable_address);
    }
    // After sorting, std::unique returns end() only when no two adjacent addresses are equal, that
    // is, when no two pins share a variable.
    std::sort(variables.begin(), variables.end());
    EXPECT_EQ(std::unique(variables.begin(), variables.end()), variables.end()) << "each pin binds its own member";

    // The host reads the lists as these values: the harmonics entry "256" is
    // the default 255, "Noise" is 255, "# Active Waves" 1 to 4.
    const auto harmonic_entries = host::ParseChoiceList(harmonics);
    // Values are zero-based positions, so entry 255 is the text "256" with the value 255.
    ASSERT_EQ(harmonic_entries.size(), 256u);
    EXPECT_EQ(harmonic_entries[255].text, "256");
    EXPECT_EQ(harmonic_entries[255].value, 255);
    // "Noise=255" takes its value from the text after '='.
    EXPECT_EQ(host::ParseChoiceList(with_noise).back().value, 255);
    // Entry 20, Pulse:Cluster2, has no explicit value and keeps its position 20.
    EXPECT_EQ(host::ParseChoiceList(with_noise)[20].value, 20);
}
