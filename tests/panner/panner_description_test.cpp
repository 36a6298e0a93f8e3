// What a host reads before it creates a panner: the module's texts and its
// seven pins, whose indices users' projects store.
#include <string>
#include <vector>

#include "panner_fixture.h"
#include "pin_table_check.h"
#include "text_lines.h"

using namespace panner_test;

// Checks the identity a host reads before making a panner: the identifier, name and SDK version,
// then the about text's header lines and its fixed feature list.
TEST_F(PannerTest, DescriptorTexts) {
    const host::ModuleIdentity& identity = m_library->identity();
    EXPECT_EQ(identity.identifier, "TZ_Durove2");
    EXPECT_EQ(identity.name, "Rev_Ure_Zad_TZ2003");
    EXPECT_EQ(identity.sdk_version, 2240);
    // find returns npos only when no '\r' appears anywhere in the about text, so its lines are
    // split on bare line feeds.
    EXPECT_EQ(identity.about_text.find('\r'), std::string::npos);

    const std::vector<std::string> lines = testing_support::Lines(identity.about_text);
    const std::vector<std::string> features = {
        "Features:",
        "Volume Modes:",
        "   Linear: +/- multiplication (*for dB control use TZ_dB_to_Level)",
        "   Analogue: Exponential (Exp of -ve Vol = +ve)",
        "Pan Modes:-",
        "   Balanced",
        "   Analogue",
        "   Peak1: Linear Rolloff",
        "   Peak2: Fast Analogue Rolloff",
        "   Peak3: Slow Analogue Rolloff",
        "   Edge",
        "",
    };
    // The count must be strictly greater than the 3 header lines plus the 12 feature entries (15),
    // so at least one line follows the list and lines.back() lies past its empty last entry.
    ASSERT_GT(lines.size(), 3 + features.size()) << identity.about_text;
    EXPECT_EQ(lines[0], "Panner");
    // rfind from position 0 can only match at the start, so this is a prefix test: the version
    // line may continue after "Ver:2.90".
    EXPECT_EQ(lines[1].rfind("Ver:2.90", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "");
    for (size_t i = 0; i < features.size(); ++i) EXPECT_EQ(lines[3 + i], features[i]) << "line " << 3 + i;
    EXPECT_FALSE(lines.back().empty()) << "the terms of use close the text";
}

TEST_F(PannerTest, SevenPinsInTheirFixedOrder) {
    auto panner = Make(64);
    // Entries are listed in pin index order 0 to 6, the same numbering as the Pin enum that
    // projects store.
    testing_support::ExpectPinTable(*panner, {
        {"Audio_In", DR_IN, DT_FSAMPLE, "0", "", IO_SIGNAL_INPUT},
        {"Volume", DR_IN, DT_FSAMPLE, "10.00", "", 0},
        {"Pan +/-5", DR_IN, DT_FSAMPLE, "0.00", "5,-5,5,-5", 0},
        {"Left", DR_OUT, DT_FSAMPLE, "", "", 0},
        {"Right", DR_OUT, DT_FSAMPLE, "", "", 0},
        {"Pan_Mode", DR_IN, DT_CHOICE, "0", "Balanced,Analogue,Peak1,Peak2,Peak3,Edge", 0},
        {"Volume Mode", DR_IN, DT_CHOICE, "0", "Linear,Analogue", 0},
    });
}

TEST_F(PannerTest, GuiSideObjectIsMadeAndClosed) {
    void* object = m_library->makeModule()(0, MODULE_KIND_GUI, nullptr, 0);
    ASSERT_NE(object, nullptr);
    auto* record = static_cast<SEGuiRecord*>(object);
    EXPECT_EQ(record->magic, kGuiRecordMagic);
    // Dispatcher opcode 1 with zero arguments must return 1; the test treats this as closing the
    // GUI object it just made.
    EXPECT_EQ(record->dispatcher(reinterpret_cast<SEModuleRecord*>(record), 1, 0, 0, nullptr, 0.0f), 1);
}
