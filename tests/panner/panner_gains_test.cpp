// The gains each law gives, seen as a user hears them: a known input through
// the loaded panner, the outputs compared with the published values.
#include <cmath>
#include <limits>

#include "panner_fixture.h"

using namespace panner_test;
using testing_support::Volts;

namespace {

// Differs at every sample, so a routine that read Audio_In once per block
// would show.
float TestAudio(int64_t clock) { return static_cast<float>(0.9 * std::sin(0.3 * static_cast<double>(clock)) + 0.05); }

enum class Control { kStatic, kStreaming };
const char* Name(Control control) { return control == Control::kStatic ? "static" : "streaming"; }

// Sets `pin` to a constant: as a held value, or as a signal that streams the
// same value (which sends the routine down its per-sample path).
void SetConstant(host::Instance& panner, int pin, float value, Control control) {
    if (control == Control::kStatic)
        panner.setValue(pin, value);
    else
        panner.setSignal(pin, [value](int64_t) { return value; });
}

}  // namespace

// The published points of every pan law and both volume laws, on the path
// a user's fixed settings take (both controls static): left and right gain
// times the input, each output rounded once. The per-sample path is checked
// against the formulas in panner_routine_test.cpp.
TEST_F(PannerTest, PublishedGainsOfEveryLaw) {
    struct Case {
        int law;
        int volume_mode;
        double pan_volts;
        double volume_volts;
        double left;  // times the input
        double right;
    };
    const Case cases[] = {
        // The centre.
        {kBalanced, kLinear, 0.0, 10.0, 0.5, 0.5},
        {kAnalogue, kLinear, 0.0, 10.0, 0.75, 0.75},
        {kPeak1, kLinear, 0.0, 10.0, 1.0, 1.0},
        {kPeak2, kLinear, 0.0, 10.0, 1.0, 1.0},
        {kPeak3, kLinear, 0.0, 10.0, 1.0, 1.0},
        {kEdge, kLinear, 0.0, 10.0, 0.0, 0.0},
        // Half way to the right, and the mirror image.
        {kBalanced, kLinear, 2.5, 10.0, 0.25, 0.75},
        {kAnalogue, kLinear, 2.5, 10.0, 0.4375, 0.9375},
        {kPeak1, kLinear, 2.5, 10.0, 0.5, 1.0},
        {kPeak2, kLinear, 2.5, 10.0, 0.25, 1.0},
        {kPeak3, kLinear, 2.5, 10.0, 0.75, 1.0},
        {kEdge, kLinear, 2.5, 10.0, 0.0, 0.5},
        {kBalanced, kLinear, -2.5, 10.0, 0.75, 0.25},
        {kAnalogue, kLinear, -2.5, 10.0, 0.9375, 0.4375},
        {kPeak1, kLinear, -2.5, 10.0, 1.0, 0.5},
        {kPeak2, kLinear, -2.5, 10.0, 1.0, 0.25},
        {kPeak3, kLinear, -2.5, 10.0, 1.0, 0.75},
        {kEdge, kLinear, -2.5, 10.0, 0.5, 0.0},
        // The ends of the range: full right, full left, for every law.
        {kBalanced, kLinear, 5.0, 10.0, 0.0, 1.0},
        {kAnalogue, kLinear, 5.0, 10.0, 0.0, 1.0},
        {kPeak1, kLinear, 5.0, 10.0, 0.0, 1.0},
        {kPeak2, kLinear, 5.0, 10.0, 0.0, 1.0},
        {kPeak3, kLinear, 5.0, 10.0, 0.0, 1.0},
        {kEdge, kLinear, 5.0, 10.0, 0.0, 1.0},
        {kBalanced, kLinear, -5.0, 10.0, 1.0, 0.0},
        {kAnalogue, kLinear, -5.0, 10.0, 1.0, 0.0},
        {kPeak1, kLinear, -5.0, 10.0, 1.0, 0.0},
        {kPeak2, kLinear, -5.0, 10.0, 1.0, 0.0},
        {kPeak3, kLinear, -5.0, 10.0, 1.0, 0.0},
        {kEdge, kLinear, -5.0, 10.0, 1.0, 0.0},
        // Beyond the range nothing is clamped.
        {kBalanced, kLinear, 7.0, 10.0, -0.2, 1.2},
        {kPeak1, kLinear, 7.0, 10.0, -0.4, 1.0},
        {kEdge, kLinear, -7.0, 10.0, 1.4, 0.0},
        // Volume: linear (negative inverts), squared under "Analogue" and
        // under every entry off the list.
        {kPeak1, kLinear, 0.0, -10.0, -1.0, -1.0},
        {kPeak1, kLinear, 0.0, 5.0, 0.5, 0.5},
        {kPeak1, kLinear, 0.0, 0.0, 0.0, 0.0},
        {kPeak1, kLinear, 0.0, 20.0, 2.0, 2.0},
        {kPeak1, kAnalogueVolume, 0.0, 10.0, 1.0, 1.0},
        {kPeak1, kAnalogueVolume, 0.0, -10.0, 1.0, 1.0},
        {kPeak1, kAnalogueVolume, 0.0, 5.0, 0.25, 0.25},
        {kPeak1, kAnalogueVolume, 0.0, -5.0, 0.25, 0.25},
        {kPeak1, kAnalogueVolume, 0.0, 20.0, 4.0, 4.0},
        {kBalanced, kAnalogueVolume, 2.5, 5.0, 0.0625, 0.1875},
        {kPeak1, 2, 0.0, 5.0, 0.25, 0.25},
        {kPeak1, 7, 0.0, -5.0, 0.25, 0.25},
        {kPeak1, -1, 0.0, 5.0, 0.25, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << PanLawName(c.law) << " at " << c.pan_volts << " V, volume mode "
                                          << c.volume_mode << " at " << c.volume_volts << " V");
        auto panner = Make(40);
        panner->setChoice(kPanMode, c.law);
        panner->setChoice(kVolumeMode, c.volume_mode);
        panner->setSignal(kAudioIn, TestAudio);
        panner->setValue(kVolume, Volts(c.volume_volts));
        panner->setValue(kPan, Volts(c.pan_volts));
        panner->open();
        panner->process(120);

        // The published figures hold for the controls as the floats they
        // are (7 V is not exact as one); the outputs are those floats'
        // gains times the input, rounded once.
        const Gains gains = ReferencePanGains(c.law, Volts(c.pan_volts));
        const double factor = ReferenceVolumeFactor(c.volume_mode, Volts(c.volume_volts));
        EXPECT_NEAR(gains.left * factor, c.left, 1e-7);
        EXPECT_NEAR(gains.right * factor, c.right, 1e-7);
        const auto& left = panner->output(kLeft);
        const auto& right = panner->output(kRight);
        ASSERT_EQ(left.size(), 120u);
        for (int64_t t = 0; t < 120; ++t) {
            const double audio = TestAudio(t);
            ASSERT_TRUE(SampleMatches(left[t], audio * gains.left * factor)) << "Left at " << t;
            ASSERT_TRUE(SampleMatches(right[t], audio * gains.right * factor)) << "Right at " << t;
        }
        EXPECT_TRUE(panner->bufferViolations().empty()) << panner->bufferViolations().front();
    }
}

// -0 V sits on the negative side of the Peak and Edge laws. Only "Edge"
// tells the sides apart there, by the sign of its silent outputs: the
// positive side would give Right p = -0.
TEST_F(PannerTest, NegativeZeroPanTakesTheNegativeSide) {
    for (Control pan_control : {Control::kStatic, Control::kStreaming}) {
        SCOPED_TRACE(Name(pan_control));
        auto panner = Make(16);
        panner->setChoice(kPanMode, kEdge);
        panner->setValue(kAudioIn, Volts(5.0));
        SetConstant(*panner, kPan, -0.0f, pan_control);
        panner->open();
        panner->process(32);
        for (float sample : panner->output(kLeft)) EXPECT_TRUE(sample == 0.0f && !std::signbit(sample)) << sample;
        for (float sample : panner->output(kRight)) EXPECT_TRUE(sample == 0.0f && !std::signbit(sample)) << sample;
    }
}

// Controls are used as they come: NaN and infinity pass through to the
// outputs instead of being caught.
TEST_F(PannerTest, NanAndInfiniteControlsReachTheOutputs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int law;
        float pan;
        float volume;
        double left;  // times the input
        double right;
    };
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    const double dinf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"NaN pan", kBalanced, nan, 1.0f, dnan, dnan},
        {"NaN pan", kAnalogue, nan, 1.0f, dnan, dnan},
        // The side follows the sign bit, NaN or not.
        {"NaN pan", kPeak1, std::copysign(nan, 1.0f), 1.0f, dnan, 1.0},
        {"NaN pan with the sign bit set", kPeak1, std::copysign(nan, -1.0f), 1.0f, 1.0, dnan},
        {"NaN pan with the sign bit set", kEdge, std::copysign(nan, -1.0f), 1.0f, dnan, 0.0},
        {"NaN volume", kPeak3, 0.1f, nan, dnan, dnan},
        {"NaN volume", kEdge, 0.0f, nan, dnan, dnan},
        {"infinite volume", kPeak1, 0.0f, inf, dinf, dinf},
        {"infinite pan", kBalanced, inf, 1.0f, -dinf, dinf},
        {"infinite pan", kPeak2, -inf, 1.0f, 1.0, dinf},
    };
    for (const Case& c : cases) {
        for (Control control : {Control::kStatic, Control::kStreaming}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << PanLawName(c.law) << ", " << Name(control));
            auto panner = Make(16);
            panner->setChoice(kPanMode, c.law);
            panner->setValue(kAudioIn, 0.5f);
            SetConstant(*panner, kPan, c.pan, control);
            SetConstant(*panner, kVolume, c.volume, control);
            panner->open();
            panner->process(32);
            for (int64_t t = 0; t < 32; ++t) {
                ASSERT_TRUE(SampleMatches(panner->output(kLeft)[t], 0.5 * c.left)) << "Left at " << t;
                ASSERT_TRUE(SampleMatches(panner->output(kRight)[t], 0.5 * c.right)) << "Right at " << t;
            }
        }
    }
}
