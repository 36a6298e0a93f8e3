// What the host learns before it runs the delay: the descriptor and the
// twelve pins in their fixed order.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "delay_fixture.h"
#include "pin_table_check.h"
#include "pin_text.h"
#include "text_lines.h"

namespace delay_test {
namespace {

using DelayDescription = DelayTest;

// Checks the descriptor the library reports: fixed identifier, name and version values, and an
// about text split by bare line feeds, with no carriage return anywhere.
TEST_F(DelayDescription, DescriptorNamesTheModuleAndItsFeatures) {
    const host::ModuleIdentity& identity = m_library->identity();
    EXPECT_EQ(identity.identifier, "TZ_Delay_Damp");
    EXPECT_EQ(identity.name, "DADI_Dizid_Ude_Ver_TZ2003");
    EXPECT_EQ(identity.sdk_version, 2240);
    EXPECT_EQ(identity.about_text.find('\r'), std::string::npos);

    const std::vector<std::string> lines = testing_support::Lines(identity.about_text);
    const std::vector<std::string> features = {
        "Delay Line with Damped Feedback (lpf)",
        "",  // the version line, checked below
        "",
        "Features:",
        "Delay time in (s), (ms) or Samples",
        "MODE:",
        "   Modulated Time Mode: Interpolated Output",
        "   Static Time Mode: Sample Accurate Output",
        "ON/OFF activity switch",
        "Variable Max Delay Time",
        "Supports Sample Rates to 384Khz",
        "Adaptive Processing",
        "Gate(Poly Reset): Link if used in a Polyphonic chain",
        "",
    };
    ASSERT_GT(lines.size(), features.size());  // the terms of use follow
    // Index 1 is skipped here because only its prefix is fixed; every other listed line must match
    // exactly, including the blank ones.
    for (size_t i = 0; i < features.size(); ++i)
        if (i != 1) {
            EXPECT_EQ(lines[i], features[i]) << "line " << i;
        }
    // With a start position of 0, rfind can only match at 0, so this passes exactly when the line
    // begins with "Ver:2.90".
    EXPECT_EQ(lines[1].rfind("Ver:2.90", 0), 0u) << lines[1];
    EXPECT_FALSE(lines[features.size()].empty());
}

TEST_F(DelayDescription, TwelvePinsInTheirFixedOrder) {
    host::Instance delay(*m_library);
    // Each row gives a pin in declaration order; the Max Delay setting defaults to entry 2 of its
    // list.
    testing_support::ExpectPinTable(delay, {
        {"Audio_In", DR_IN, DT_FSAMPLE, "0", "", IO_SIGNAL_INPUT},
        {"Delay_Time", DR_IN, DT_FSAMPLE, "1.000", "", 0},
        {"Fbk +/-10", DR_IN, DT_FSAMPLE, "0.000", "10,-10,10,-10", 0},
        {"Damping 0-10", DR_IN, DT_FSAMPLE, "0.0", "10,0,10,0", 0},
        {"Mode", DR_IN, DT_CHOICE, "1", "Static Time,Modulated Time", 0},
        {"Active", DR_IN, DT_CHOICE, "0", "OFF,ON", 0},
        {"Dly_Out", DR_OUT, DT_FSAMPLE, "", "", 0},
        {"Max Delay(s)", DR_SETTING, DT_CHOICE, "2",
         "10.920=0,5.460,2.730,1.360,0.680,0.340,0.170,0.085 (4096sm),0.040 (2048sm),0.020 (1024sm),0.010 "
         "(512sm),0.005 (256sm)",
         0},
        {"Time Mode", DR_IN, DT_CHOICE, "0", "Time(s),Time(ms),Samples", 0},
        {"Sleep Mode", DR_IN, DT_CHOICE, "0", "OFF,ON", 0},
        {"Midi_to_CV:Mono Mode(Poly Reset)", DR_IN, DT_CHOICE, "0", "On=1,Off=0", 0},
        {"Midi_to_CV:Gate(Poly Reset)", DR_IN, DT_FSAMPLE, "0", "", 0},
    });

    // The Max Delay list numbers its entries 0 to 11 from "10.920=0".
    const auto entries = host::ParseChoiceList(delay.pin(kMaxDelay).value_list);
    ASSERT_EQ(entries.size(), 12u);
    // Each entry's value must equal its position, e.g. the eighth entry, "0.085 (4096sm)", is 7.
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(entries[static_cast<size_t>(i)].value, i);
    // The "=0" suffix sets the value and is not part of the text, while the sample counts in
    // parentheses stay.
    EXPECT_EQ(entries[0].text, "10.920");
    EXPECT_EQ(entries[11].text, "0.005 (256sm)");
}

TEST_F(DelayDescription, ANewInstanceIsOffSilentAndAsksToSleepAfterOneBlock) {
    host::InstanceOptions options;
    options.block_size = 32;
    host::Instance delay(*m_library, options);  // every pin at its default
    // A noise burst gives the input something to pass, so the all-zero output below shows the
    // default Active OFF silences it.
    delay.setSignal(kAudioIn, NoiseBurst(1000, 7));
    delay.open();
    EXPECT_TRUE(delay.callsOf(HOST_PROCESS_CHANGED).empty());  // the open chooses no routine
    // 96 samples are three blocks of 32.
    delay.process(96);
    for (float sample : delay.output(kDelayOut)) ASSERT_EQ(sample, 0.0f);
    // Dly_Out is reported once, as PIN_ONE_OFF at clock 0, and not again in the later blocks.
    EXPECT_EQ(OutputReports(delay), (std::vector<std::pair<int32_t, int64_t>>{{PIN_ONE_OFF, 0}}));
    EXPECT_EQ(SleepClocks(delay), std::vector<int64_t>{0});  // 32 samples of silence: one block size
    EXPECT_TRUE(delay.bufferViolations().empty());
}

}  // namespace
}  // namespace delay_test
