// What the host learns before it runs anything: the descriptor, the about
// text and the sixteen pins.
#include <cstring>
#include <string>
#include <vector>

#include "biquad_fixture.h"
#include "pin_table_check.h"
#include "text_lines.h"

TEST_F(BiquadTest, DescriptorNamesTheModule) {
    // Read from the library's identity, so no instance is needed.
    const host::ModuleIdentity& identity = m_library->identity();
    EXPECT_EQ(identity.identifier, "TZ_BiQuad_Filter_Coeff_V2");
    EXPECT_EQ(identity.name, "ZoDivu_Vuvudi_Ziraz_Uva_D2_TZ2010");
    EXPECT_EQ(identity.sdk_version, 2240);
}

TEST_F(BiquadTest, AboutTextLineByLine) {
    const std::string& about = m_library->identity().about_text;
    // With no carriage returns, lines split on newlines alone.
    EXPECT_EQ(about.find('\r'), std::string::npos);
    const std::vector<std::string> lines = testing_support::Lines(about);
    // Entries give the about text's first lines in order; the last, empty entry ends the
    // description, and the usage terms that follow are not compared.
    const std::vector<std::string> expected = {
        "BiQuad Filter Coefficient Generator V2",
        "",  // the version line, checked below
        "Calculates Various Filter Coefficients for the TZ_BiQuad_Engine modules",
        "",
        "*Note: ax=input bx=output Coefficients",
        "a0,a1,a2,b1,b2 for IIR Filter",
        "(*)Note: coefficient values are x10 (i.e 10v = 1.0 coeff)",
        "",
        "Pitch/Freq: Cutoff Frequency (Oct,Khz,Hz)",
        "Res/Q: Resonance or Q *Must Not Exceed 0-10v*",
        "Gain: For Parametric filter 0-10 (5=unity)",
        "Filter Type:-",
        "   LPF(A,B,C,D,E), HPF(A,B,C,D,E), BPF, BPF-Peak, Notch, Notch2, Parametric, Allpass",
        "Quality Modes:",
        "    Realtime: Best for Smooth Fast Modulation (Increased CPU)",
        "    Economy: Best for Static or Slow Modulation (Low CPU)",
        "Pitch/Freq Mode: Oct,Khz,Hz",
        "Filter Function: Connect to same link on TZ_BiQuad_Engine modules",
        "Output to TZ_Filter_Engine?:-",
        "   Set to [Yes] only if linked to TZ_BiQuad_Engine modules - Reduces CPU in Economy mode",
        "Cascade/Res Balancing:",
        "   Manual:- Direct User control *Can cause loud signals with Cascading",
        "   Auto:- Balances the Resonance response according to the Cascade setting",
        "Active On/Off switch",
        "",
    };
    // Assert rather than expect, because the loop and the check after it index lines up to
    // expected.size().
    ASSERT_GT(lines.size(), expected.size()) << "the usage terms follow the empty line after line 24";
    for (size_t i = 0; i < expected.size(); ++i) {
        // The second line carries the version; only its prefix is checked, below.
        if (i == 1) continue;
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    // rfind from position 0 returns 0 only when the line starts with the prefix.
    EXPECT_EQ(lines[1].rfind("Ver:3.00", 0), 0u) << lines[1];
    // The line after the trailing empty entry opens the usage terms and must have text.
    EXPECT_FALSE(lines[expected.size()].empty());
}

// Uses an instance built with default options and never opened; each row gives name, direction,
// datatype, default, value list and flags, in the order of the Pin enum.
TEST_F(BiquadTest, SixteenPinsInTheirFixedOrder) {
    // Sample pins publish no default or range, and no pin sets a flag.
    testing_support::ExpectPinTable(Make({}), {
        {"Pitch/Freq", DR_IN, DT_FSAMPLE, "", "", 0},
        {"Res/Q 0:10", DR_IN, DT_FSAMPLE, "", "", 0},
        {"Gain 0:10", DR_IN, DT_FSAMPLE, "", "", 0},
        {"Filter Type", DR_IN, DT_CHOICE, "0",
         "Off,Bypass,LPF A,LPF B,LPF C,LPF D,LPF E,HPF A,HPF B,HPF C,HPF D,HPF E,BPF,BPF Peak,Notch,Notch 2,"
         "Parametric,Allpass", 0},
        {"Quality", DR_IN, DT_CHOICE, "0", "Realtime,Economy", 0},
        {"Active", DR_IN, DT_CHOICE, "1", "OFF,ON", 0},
        {"(*) a0", DR_OUT, DT_FSAMPLE, "", "", 0},
        {"a1", DR_OUT, DT_FSAMPLE, "", "", 0},
        {"a2", DR_OUT, DT_FSAMPLE, "", "", 0},
        {"b1", DR_OUT, DT_FSAMPLE, "", "", 0},
        {"b2", DR_OUT, DT_FSAMPLE, "", "", 0},
        {"Filter Function", DR_OUT, DT_CHOICE, "0", "Off,Bypass,IIR(all),IIR(a0:a1:b1)", 0},
        {"Pitch/Freq Mode", DR_IN, DT_CHOICE, "0", "Oct,Khz,Hz", 0},
        {"Output to TZ_Filter_Engine?", DR_SETTING, DT_CHOICE, "0", "Yes,No", 0},
        {"Cascade", DR_IN, DT_CHOICE, "0", "1,2,3,4,5,6,7,8", 0},
        {"Res Balancing", DR_IN, DT_CHOICE, "0", "Manual,Auto", 0},
    });
}

TEST_F(BiquadTest, DescribePinWritesOnlyItsFields) {
    host::Instance& instance = Make({});
    // Indices 0, 6 and 13 cover a sample input, a sample output and the one setting pin.
    for (int index : {0, 6, 13}) {
        SEPinProperties properties;
        // Filled with a byte pattern, so any field that is written shows as a change from the
        // copy.
        std::memset(&properties, 0xAB, sizeof properties);
        SEPinProperties untouched = properties;
        // The dispatch must return 1 for each pin it describes.
        ASSERT_EQ(instance.dispatch(DISPATCH_DESCRIBE_PIN, index, 0, &properties), 1) << index;
        EXPECT_EQ(properties.flags, untouched.flags) << index;
        EXPECT_EQ(properties.reserved, untouched.reserved) << index;
        if (index == 13) {
            EXPECT_EQ(properties.direction, DR_SETTING);
            // Default "0" is the first list entry.
            EXPECT_STREQ(properties.default_value, "0");  // "Yes"
        } else {
            // Sample pins keep the default and range as the asker left them.
            EXPECT_EQ(properties.default_value, untouched.default_value) << index;
            EXPECT_EQ(properties.value_list, untouched.value_list) << index;
        }
    }
}
