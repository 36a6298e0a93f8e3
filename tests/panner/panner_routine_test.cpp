// The twelve routines against the laws written out from their formulas:
// per-sample gains while a control streams, gains from the samples at the
// call's start offset while both hold still, and the choice of routine when
// a mode changes.
#include <cmath>
#include <set>

#include "panner_fixture.h"

using namespace panner_test;
using testing_support::Volts;

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace panner_routine_test {
namespace {

float TestAudio(int64_t clock) { return static_cast<float>(0.8 * std::cos(0.21 * static_cast<double>(clock)) - 0.1); }

// Sweeps -7 V..+7 V (past both ends) and hits the centre, both zeros and the
// ends exactly now and then.
float TestPan(int64_t clock) {
    static const float kExact[] = {0.0f, -0.0f, 0.5f, -0.5f, 0.25f, -0.25f};
    if (clock % 5 == 0) return kExact[(clock / 5) % 6];
    return static_cast<float>(-0.7 + 1.4 * static_cast<double>(clock % 97) / 96.0);
}

// -12 V..+12 V: negative volumes and gains above one.
float TestVolume(int64_t clock) { return static_cast<float>(1.2 * std::sin(0.047 * static_cast<double>(clock))); }

struct Expected {
    double left;
    double right;
};

Expected ReferenceSample(int law, int volume_mode, float audio, float volume, float pan) {
    const Gains gains = ReferencePanGains(law, pan);
    const double scaled = static_cast<double>(audio) * ReferenceVolumeFactor(volume_mode, volume);
    return {scaled * gains.left, scaled * gains.right};
}

}  // namespace

// While Pan or Volume streams, every sample takes its own gains. Events in
// the middle of blocks make calls with start offsets above 0.
TEST_F(PannerTest, StreamingControlsSetTheGainsOfEverySample) {
    struct Case {
        bool pan_streams;
        bool volume_streams;
        int32_t block_size;
    };
    const Case cases[] = {{true, true, 64}, {true, false, 37}, {false, true, 50}};
    const float kStaticPan = Volts(-1.5);
    const float kStaticVolume = Volts(7.0);
    for (const Case& c : cases) {
        for (int law = 0; law < kPanLawCount; ++law) {
            for (int volume_mode : {kLinear, kAnalogueVolume}) {
                SCOPED_TRACE(::testing::Message() << PanLawName(law) << ", volume mode " << volume_mode << ", pan "
                                                  << (c.pan_streams ? "streams" : "static") << ", volume "
                                                  << (c.volume_streams ? "streams" : "static"));
                auto panner = Make(c.block_size);
                panner->setChoice(kPanMode, law);
                panner->setChoice(kVolumeMode, volume_mode);
                panner->setSignal(kAudioIn, TestAudio);
                if (c.pan_streams)
                    panner->setSignal(kPan, TestPan);
                else
                    panner->setValue(kPan, kStaticPan);
                if (c.volume_streams)
                    panner->setSignal(kVolume, TestVolume);
                else
                    panner->setValue(kVolume, kStaticVolume);
                panner->open();
                // Notifications on the outputs change nothing but cut blocks.
                panner->sendStatusAt(23, kLeft, PIN_ONE_OFF);
                panner->sendStatusAt(101, kRight, PIN_ONE_OFF);
                panner->process(300);

                for (int64_t t = 0; t < 300; ++t) {
                    const float pan = c.pan_streams ? TestPan(t) : kStaticPan;
                    const float volume = c.volume_streams ? TestVolume(t) : kStaticVolume;
                    const Expected expected = ReferenceSample(law, volume_mode, TestAudio(t), volume, pan);
                    ASSERT_TRUE(SampleMatches(panner->output(kLeft)[t], expected.left)) << "Left at " << t;
                    ASSERT_TRUE(SampleMatches(panner->output(kRight)[t], expected.right)) << "Right at " << t;
                }
                EXPECT_TRUE(panner->bufferViolations().empty()) << panner->bufferViolations().front();
                EXPECT_EQ(panner->callsOf(HOST_SLEEP).size(), 0u);
            }
        }
    }
}

// With both controls static the gains come from the pan and volume samples
// at the call's start offset and hold for the whole call. The buffers here
// keep changing after a bare "static" status, which shows which samples count.
TEST_F(PannerTest, StaticControlsTakeTheSamplesAtTheStartOffset) {
    const int32_t kBlock = 64;
    const int64_t kCut = 100;  // an event here starts a call at offset 36
    for (int law : {kAnalogue, kPeak2, kEdge}) {
        for (int volume_mode : {kLinear, kAnalogueVolume}) {
            SCOPED_TRACE(::testing::Message() << PanLawName(law) << ", volume mode " << volume_mode);
            auto panner = Make(kBlock, /*honour_sleep=*/false);
            panner->setChoice(kPanMode, law);
            panner->setChoice(kVolumeMode, volume_mode);
            panner->setSignal(kAudioIn, TestAudio);
            panner->setSignal(kPan, TestPan);
            panner->setSignal(kVolume, TestVolume);
            panner->open();
            panner->sendStatus(kPan, PIN_ONE_OFF);
            panner->sendStatus(kVolume, PIN_ONE_OFF);
            panner->sendStatusAt(kCut, kLeft, PIN_ONE_OFF);
            panner->process(256);

            const std::set<int64_t> call_starts = {0, 64, kCut, 128, 192};
            int64_t call_start = 0;
            for (int64_t t = 0; t < 256; ++t) {
                if (call_starts.count(t) != 0) call_start = t;
                const Expected expected =
                    ReferenceSample(law, volume_mode, TestAudio(t), TestVolume(call_start), TestPan(call_start));
                ASSERT_TRUE(SampleMatches(panner->output(kLeft)[t], expected.left)) << "Left at " << t;
                ASSERT_TRUE(SampleMatches(panner->output(kRight)[t], expected.right)) << "Right at " << t;
            }
            EXPECT_TRUE(panner->bufferViolations().empty()) << panner->bufferViolations().front();
        }
    }
}

// A mode change takes effect at its clock, in the middle of a block too.
TEST_F(PannerTest, ModeChangesSwitchTheRoutineAtTheirClock) {
    auto panner = Make(64, /*honour_sleep=*/false);
    panner->setValue(kAudioIn, 0.5f);
    panner->setValue(kPan, Volts(2.5));
    panner->open();
    panner->setChoiceAt(40, kPanMode, kPeak3);
    panner->setChoiceAt(100, kVolumeMode, kAnalogueVolume);
    panner->setValueAt(100, kVolume, Volts(-5.0));
    panner->process(128);
    for (int64_t t = 0; t < 128; ++t) {
        const int law = t < 40 ? kBalanced : kPeak3;
        const int volume_mode = t < 100 ? kLinear : kAnalogueVolume;
        const float volume = t < 100 ? 1.0f : Volts(-5.0);
        const Expected expected = ReferenceSample(law, volume_mode, 0.5f, volume, Volts(2.5));
        ASSERT_TRUE(SampleMatches(panner->output(kLeft)[t], expected.left)) << "Left at " << t;
        ASSERT_TRUE(SampleMatches(panner->output(kRight)[t], expected.right)) << "Right at " << t;
    }
    EXPECT_TRUE(panner->bufferViolations().empty()) << panner->bufferViolations().front();
}

// "Pan_Mode" entries outside the list leave the law in place, whatever the
// volume mode does meanwhile; any "Volume Mode" other than 0 is "Analogue".
TEST_F(PannerTest, UnknownModesKeepOrChooseTheirRoutine) {
    for (int unknown : {6, -1, 100, -32768}) {
        SCOPED_TRACE(::testing::Message() << "pan mode " << unknown);
        auto panner = Make(32, /*honour_sleep=*/false);
        panner->setChoice(kPanMode, kPeak2);
        panner->setValue(kAudioIn, 0.5f);
        panner->setValue(kPan, Volts(2.5));
        panner->setValue(kVolume, Volts(5.0));
        panner->open();
        panner->process(32);
        const size_t changes_before = panner->callsOf(HOST_PROCESS_CHANGED).size();
        panner->setChoice(kPanMode, unknown);
        panner->process(32);
        EXPECT_EQ(panner->callsOf(HOST_PROCESS_CHANGED).size(), changes_before);
        panner->setChoice(kVolumeMode, 2);  // would pick the "Analogue" column, but the pan law is unknown
        panner->process(32);
        EXPECT_EQ(panner->callsOf(HOST_PROCESS_CHANGED).size(), changes_before);
        for (int64_t t = 0; t < 96; ++t) {
            const Expected expected = ReferenceSample(kPeak2, kLinear, 0.5f, Volts(5.0), Volts(2.5));
            ASSERT_TRUE(SampleMatches(panner->output(kLeft)[t], expected.left)) << "Left at " << t;
            ASSERT_TRUE(SampleMatches(panner->output(kRight)[t], expected.right)) << "Right at " << t;
        }

        // Back to a known law: the column now follows volume mode 2.
        panner->setChoice(kPanMode, kBalanced);
        panner->process(32);
        EXPECT_EQ(panner->callsOf(HOST_PROCESS_CHANGED).size(), changes_before + 1);
        for (int64_t t = 96; t < 128; ++t) {
            const Expected expected = ReferenceSample(kBalanced, kAnalogueVolume, 0.5f, Volts(5.0), Volts(2.5));
            ASSERT_TRUE(SampleMatches(panner->output(kLeft)[t], expected.left)) << "Left at " << t;
            ASSERT_TRUE(SampleMatches(panner->output(kRight)[t], expected.right)) << "Right at " << t;
        }
    }
}

// A project that opens with an unknown pan law has no law to keep: the
// outputs are written silent instead of being left as the host's buffers
// happened to hold them.
TEST_F(PannerTest, UnknownPanModeAtOpenWritesSilence) {
    for (int unknown : {6, -1}) {
        SCOPED_TRACE(::testing::Message() << "pan mode " << unknown);
        auto panner = Make(32, /*honour_sleep=*/false);
        panner->setChoice(kPanMode, unknown);
        panner->setSignal(kAudioIn, TestAudio);
        panner->open();
        for (int pin : {kLeft, kRight})
            for (int32_t i = 0; i < 32; ++i) panner->buffer(pin)[i] = 123.0f;  // stale contents
        panner->process(64);
        for (int pin : {kLeft, kRight})
            for (float sample : panner->output(pin)) ASSERT_EQ(sample, 0.0f);
        EXPECT_TRUE(panner->bufferViolations().empty()) << panner->bufferViolations().front();

        panner->setChoice(kPanMode, kAnalogue);
        panner->process(32);
        for (int64_t t = 64; t < 96; ++t) {
            const Expected expected = ReferenceSample(kAnalogue, kLinear, TestAudio(t), 1.0f, 0.0f);
            ASSERT_TRUE(SampleMatches(panner->output(kLeft)[t], expected.left)) << "Left at " << t;
        }
    }
}

}  // namespace panner_routine_test
