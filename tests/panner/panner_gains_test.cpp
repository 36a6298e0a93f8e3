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

TEST_F(PannerTest, PanLawGainsAtTheirPublishedPoints) {
    struct Case {
        int law;
        double pan_volts;
        double left;
        double right;
    };
    const Case cases[] = {
        // The centre.
        {kBalanced, 0.0, 0.5, 0.5},
        {kAnalogue, 0.0, 0.75, 0.75},
        {kPeak1, 0.0, 1.0, 1.0},
        {kPeak2, 0.0, 1.0, 1.0},
        {kPeak3, 0.0, 1.0, 1.0},
        {kEdge, 0.0, 0.0, 0.0},
        // Half way to the right, and the mirror image.
        {kBalanced, 2.5, 0.25, 0.75},
        {kAnalogue, 2.5, 0.4375, 0.9375},
        {kPeak1, 2.5, 0.5, 1.0},
        {kPeak2, 2.5, 0.25, 1.0},
        {kPeak3, 2.5, 0.75, 1.0},
        {kEdge, 2.5, 0.0, 0.5},
        {kBalanced, -2.5, 0.75, 0.25},
        {kAnalogue, -2.5, 0.9375, 0.4375},
        {kPeak1, -2.5, 1.0, 0.5},
        {kPeak2, -2.5, 1.0, 0.25},
        {kPeak3, -2.5, 1.0, 0.75},
        {kEdge, -2.5, 0.5, 0.0},
        // The ends of the range: full right, full left, for every law.
        {kBalanced, 5.0, 0.0, 1.0},
        {kAnalogue, 5.0, 0.0, 1.0},
        {kPeak1, 5.0, 0.0, 1.0},
        {kPeak2, 5.0, 0.0, 1.0},
        {kPeak3, 5.0, 0.0, 1.0},
        {kEdge, 5.0, 0.0, 1.0},
        {kBalanced, -5.0, 1.0, 0.0},
        {kAnalogue, -5.0, 1.0, 0.0},
        {kPeak1, -5.0, 1.0, 0.0},
        {kPeak2, -5.0, 1.0, 0.0},
        {kPeak3, -5.0, 1.0, 0.0},
        {kEdge, -5.0, 1.0, 0.0},
        // Beyond the range nothing is clamped.
        {kBalanced, 7.0, -0.2, 1.2},
        {kPeak1, 7.0, -0.4, 1.0},
        {kEdge, -7.0, 1.4, 0.0},
    };
    for (const Case& c : cases) {
        for (Control pan_control : {Control::kStatic, Control::kStreaming}) {
            SCOPED_TRACE(::testing::Message() << PanLawName(c.law) << " at " << c.pan_volts << " V, pan "
                                              << Name(pan_control));
            auto panner = Make(40);
            panner->setChoice(kPanMode, c.law);
            panner->setSignal(kAudioIn, TestAudio);
            panner->setValue(kVolume, Volts(10.0));
            SetConstant(*panner, kPan, Volts(c.pan_volts), pan_control);
            panner->open();
            panner->process(120);

            // The published figures hold for the pan as the float it is
            // (7 V is not exact as one); the outputs are that float's gains
            // times the input, rounded once.
            const Gains gains = ReferencePanGains(c.law, Volts(c.pan_volts));
            EXPECT_NEAR(gains.left, c.left, 1e-7);
            EXPECT_NEAR(gains.right, c.right, 1e-7);
            const auto& left = panner->output(kLeft);
            const auto& right = panner->output(kRight);
            ASSERT_EQ(left.size(), 120u);
            for (int64_t t = 0; t < 120; ++t) {
                const double audio = TestAudio(t);
                ASSERT_TRUE(SampleMatches(left[t], audio * gains.left)) << "Left at " << t;
                ASSERT_TRUE(SampleMatches(right[t], audio * gains.right)) << "Right at " << t;
            }
            EXPECT_TRUE(panner->bufferViolations().empty()) << panner->bufferViolations().front();
        }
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

TEST_F(PannerTest, VolumeLaws) {
    struct Case {
        int volume_mode;
        double volume_volts;
        double factor;
    };
    const Case cases[] = {
        {kLinear, 10.0, 1.0},   {kLinear, -10.0, -1.0},  {kLinear, 5.0, 0.5},   {kLinear, 0.0, 0.0},
        {kLinear, 20.0, 2.0},   {kAnalogueVolume, 10.0, 1.0}, {kAnalogueVolume, -10.0, 1.0},
        {kAnalogueVolume, 5.0, 0.25}, {kAnalogueVolume, -5.0, 0.25}, {kAnalogueVolume, 20.0, 4.0},
        // Entries outside the list take the squared law.
        {2, 5.0, 0.25},         {7, -5.0, 0.25},         {-1, 5.0, 0.25},
    };
    for (const Case& c : cases) {
        for (Control volume_control : {Control::kStatic, Control::kStreaming}) {
            SCOPED_TRACE(::testing::Message() << "volume mode " << c.volume_mode << " at " << c.volume_volts
                                              << " V, " << Name(volume_control));
            auto panner = Make(32);
            panner->setChoice(kPanMode, kPeak1);  // both sides at full gain at the centre
            panner->setChoice(kVolumeMode, c.volume_mode);
            panner->setSignal(kAudioIn, TestAudio);
            SetConstant(*panner, kVolume, Volts(c.volume_volts), volume_control);
            panner->open();
            panner->process(64);
            for (int64_t t = 0; t < 64; ++t) {
                const double expected = TestAudio(t) * c.factor;
                ASSERT_TRUE(SampleMatches(panner->output(kLeft)[t], expected)) << "Left at " << t;
                ASSERT_TRUE(SampleMatches(panner->output(kRight)[t], expected)) << "Right at " << t;
            }
        }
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
