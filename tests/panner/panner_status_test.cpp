// What the panner tells the host about its outputs: the status of Left and
// Right after every notification, and when it asks to sleep.
#include <cmath>
#include <limits>

#include "panner_fixture.h"

using namespace panner_test;
using testing_support::Volts;

namespace {

float Wobble(int64_t clock) { return static_cast<float>(0.3 * std::sin(0.1 * static_cast<double>(clock))); }

struct Report {
    int32_t pin;
    int32_t status;
    int64_t from_clock;
    bool operator==(const Report& other) const {
        return pin == other.pin && status == other.status && from_clock == other.from_clock;
    }
};
std::ostream& operator<<(std::ostream& stream, const Report& r) {
    return stream << "{pin " << r.pin << ", status " << r.status << ", from " << r.from_clock << "}";
}

std::vector<Report> Reports(const host::Instance& panner) {
    std::vector<Report> reports;
    for (const auto& r : panner.statusReports()) reports.push_back({r.pin, r.status, r.from_clock});
    return reports;
}

// Equal values (either zero) or both NaN.
bool SameSample(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

TEST_F(PannerTest, EveryNotificationReportsLeftThenRight) {
    auto panner = Make(64);
    panner->open();  // one event for each of the five inputs; Audio_In holds 0
    panner->process(10);
    panner->setSignal(kAudioIn, Wobble);
    panner->process(10);
    panner->sendStatus(kRight, PIN_ONE_OFF);  // even a notification on an output
    panner->process(10);
    panner->setValue(kPan, Volts(1.0));
    panner->process(10);
    panner->setValue(kAudioIn, 0.0f);
    panner->process(10);

    const int32_t S = PIN_STREAMING, O = PIN_ONE_OFF;
    const std::vector<Report> expected = {
        {kLeft, O, 0},  {kRight, O, 0},  {kLeft, O, 0},  {kRight, O, 0},  {kLeft, O, 0},
        {kRight, O, 0}, {kLeft, O, 0},   {kRight, O, 0}, {kLeft, O, 0},   {kRight, O, 0},
        {kLeft, S, 10}, {kRight, S, 10}, {kLeft, S, 20}, {kRight, S, 20}, {kLeft, S, 30},
        {kRight, S, 30}, {kLeft, O, 40}, {kRight, O, 40},
    };
    EXPECT_EQ(Reports(*panner), expected);
    for (const auto& report : panner->statusReports()) EXPECT_EQ(report.at_clock, report.from_clock);
}

// Outputs stream while any of Audio_In, Pan or Volume streams, unless
// Audio_In or Volume holds a static 0 (a NaN counts as 0). Whenever the
// panner reports them settled they must indeed hold still.
TEST_F(PannerTest, OutputStateFollowsStreamingInputsAndStaticLevels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Input {
        bool streams;
        float value;  // while static
    };
    const Input kStreams{true, 0.0f};
    struct Case {
        const char* what;
        Input audio;
        Input volume;
        Input pan;
        int32_t state;
    };
    const Case cases[] = {
        {"all static", {false, 0.5f}, {false, 1.0f}, {false, 0.1f}, PIN_ONE_OFF},
        {"audio streams", kStreams, {false, 1.0f}, {false, 0.1f}, PIN_STREAMING},
        {"pan streams", {false, 0.5f}, {false, 1.0f}, kStreams, PIN_STREAMING},
        {"volume streams", {false, 0.5f}, kStreams, {false, 0.1f}, PIN_STREAMING},
        {"everything streams", kStreams, kStreams, kStreams, PIN_STREAMING},
        {"audio 0, pan streams", {false, 0.0f}, {false, 1.0f}, kStreams, PIN_ONE_OFF},
        {"audio 0, volume and pan stream", {false, 0.0f}, kStreams, kStreams, PIN_ONE_OFF},
        {"audio -0, pan streams", {false, -0.0f}, {false, 1.0f}, kStreams, PIN_ONE_OFF},
        {"volume 0, audio and pan stream", kStreams, {false, 0.0f}, kStreams, PIN_ONE_OFF},
        {"volume NaN, audio streams", kStreams, {false, nan}, {false, 0.1f}, PIN_ONE_OFF},
        {"audio NaN, volume streams", {false, nan}, kStreams, {false, 0.1f}, PIN_ONE_OFF},
        {"negative levels, pan streams", {false, -0.5f}, {false, -1.0f}, kStreams, PIN_STREAMING},
    };
    for (const Case& c : cases) {
        for (int law : {kBalanced, kEdge}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << PanLawName(law));
            auto panner = Make(32, /*honour_sleep=*/false);
            panner->setChoice(kPanMode, law);
            const std::pair<int, Input> inputs[] = {{kAudioIn, c.audio}, {kVolume, c.volume}, {kPan, c.pan}};
            for (const auto& [pin, input] : inputs) {
                if (input.streams)
                    panner->setSignal(pin, [pin = pin](int64_t t) { return Wobble(t + 7 * pin) + 0.01f * pin; });
                else
                    panner->setValue(pin, input.value);
            }
            panner->open();
            panner->process(96);
            const auto reports = panner->statusReports();
            ASSERT_GE(reports.size(), 2u);
            EXPECT_EQ(reports[reports.size() - 2].pin, kLeft);
            EXPECT_EQ(reports[reports.size() - 2].status, c.state);
            EXPECT_EQ(reports.back().pin, kRight);
            EXPECT_EQ(reports.back().status, c.state);
            if (c.state == PIN_ONE_OFF) {
                for (int pin : {kLeft, kRight}) {
                    const auto& samples = panner->output(pin);
                    for (size_t t = 0; t < samples.size(); ++t)
                        ASSERT_TRUE(SameSample(samples[t], samples[0])) << "pin " << pin << " changed at " << t;
                }
            }
        }
    }
}

// After the outputs were reported settled, HOST_SLEEP comes with the call
// that brings the samples since that notification to one block size, then
// with every call until a notification restarts or clears the countdown.
// The host here keeps calling, so every request shows.
TEST_F(PannerTest, SleepRequestsAfterOneBlockSizeOfSettledSamples) {
    struct Change {
        int64_t clock;
        bool audio_streams;  // else Audio_In goes back to a static 0
    };
    struct Case {
        const char* what;
        int32_t reload;  // the block size the module is told
        int32_t call_length;
        int64_t samples;
        std::vector<Change> changes;
        std::vector<int64_t> sleep_clocks;
    };
    const Case cases[] = {
        {"calls of the block size", 64, 64, 256, {}, {0, 64, 128, 192}},
        {"shorter calls", 100, 30, 210, {}, {90, 120, 150, 180}},
        {"calls one short", 100, 99, 396, {}, {99, 198, 297}},
        {"longer calls", 100, 256, 768, {}, {0, 256, 512}},
        {"a notification restarts the count", 100, 50, 350, {{175, false}}, {50, 100, 150, 250, 300}},
        {"streaming clears it", 64, 64, 384, {{128, true}, {256, false}}, {0, 64, 256, 320}},
        // A nonsense block size from the host: the countdown is over at once
        // and must not wrap round to a long wait.
        {"the most negative block size", std::numeric_limits<int32_t>::min(), 64, 192, {}, {0, 64, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::InstanceOptions options;
        options.block_size = c.call_length;
        options.honour_sleep = false;
        options.send_rate_and_block = false;
        host::Instance panner(*m_library, options);
        panner.dispatch(DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, 44100.0f);
        panner.dispatch(DISPATCH_SET_BLOCK_SIZE, 0, c.reload);
        panner.setSignal(kPan, Wobble);  // the routine's work goes on, but Audio_In holds 0
        panner.open();
        for (const Change& change : c.changes) {
            if (change.audio_streams)
                panner.setSignalAt(change.clock, kAudioIn, Wobble);
            else
                panner.setValueAt(change.clock, kAudioIn, 0.0f);
        }
        panner.process(c.samples);

        std::vector<int64_t> sleep_clocks;
        for (const auto& call : panner.callsOf(HOST_SLEEP)) {
            EXPECT_TRUE(call.during_processing);
            sleep_clocks.push_back(call.clock);
        }
        EXPECT_EQ(sleep_clocks, c.sleep_clocks);
        // A sleep request only ever follows a report of settled outputs.
        EXPECT_EQ(panner.statusReports().back().status, PIN_ONE_OFF);
        if (c.changes.empty()) {  // the routine wrote every block, all silent
            for (int pin : {kLeft, kRight})
                for (float sample : panner.output(pin)) ASSERT_EQ(sample, 0.0f);
        }
        EXPECT_TRUE(panner.bufferViolations().empty()) << panner.bufferViolations().front();
    }
}

// A host that honours the request stops calling; the next notification
// wakes the panner and its outputs follow the new input.
TEST_F(PannerTest, SleepingPannerWakesOnANotification) {
    auto panner = Make(32);
    panner->setValue(kAudioIn, 0.5f);
    panner->open();
    panner->process(128);
    EXPECT_EQ(panner->callsOf(HOST_SLEEP).size(), 1u);
    EXPECT_EQ(panner->processingCalls(), 1);
    panner->setValue(kAudioIn, -0.25f);
    panner->process(32);
    EXPECT_EQ(panner->processingCalls(), 2);
    for (int64_t t = 128; t < 160; ++t) {
        EXPECT_EQ(panner->output(kLeft)[t], -0.125f);
        EXPECT_EQ(panner->output(kRight)[t], -0.125f);
    }
}
