// Inputs the oscillator's controls do not cover: every one renders sound
// values and reads nothing outside its tables (the sanitizer build would
// report any such read).
#include <cmath>
#include <limits>

#include "osc_fixture.h"

using namespace osc_test;

namespace {

const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using Settings = std::function<void(host::Instance&)>;

std::vector<float> Render(const Settings& settings, int64_t samples = 256, const void* tables = nullptr) {
    OscOptions options;
    options.tables = tables != nullptr ? tables : RampProbe().set();
    auto osc = MakeOscillator(OscLibrary(), options);
    settings(*osc);
    osc->open();
    osc->process(samples);
    EXPECT_TRUE(osc->bufferViolations().empty());
    return osc->output(kWaveOut);
}

}  // namespace

// Beyond the tables' +-30 V (and for NaN or infinite pitches) the pitch is
// held to the covered range: above +31 V it sounds as +31 V, below -30 V as
// -30 V, NaN as the lowest pitch. The frequency limit's lookup is held alike.
TEST(SoundBehaviour, PitchOutsideTheTablesIsHeldToTheirRange) {
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "per-sample pitch" : "per-block pitch");
        auto at = [streaming](float pitch) {
            return Render([=](host::Instance& o) {
                if (streaming)
                    o.setSignal(kRootPitch, [pitch](int64_t) { return pitch; });
                else
                    o.setValue(kRootPitch, pitch);
                o.setValue(Tuning(1), 1e-6f);
            });
        };
        const std::vector<float> top = at(3.2f);  // past +31 V
        const std::vector<float> bottom = at(-3.0f);
        EXPECT_EQ(at(4.0f), top);
        EXPECT_EQ(at(kInfinity), top);
        EXPECT_EQ(at(-4.0f), bottom);
        EXPECT_EQ(at(-kInfinity), bottom);
        EXPECT_EQ(at(kNaN), bottom);
        EXPECT_NE(top, bottom);
        EXPECT_NE(at(3.0f), top);
        EXPECT_NE(at(-2.9f), bottom);
        EXPECT_TRUE(AllFinite(top));
    }
    for (float pitch : {4.0f, -4.0f, kNaN, kInfinity}) {
        for (int32_t system : {1, 2}) {
            const std::vector<float> out = Render(
                [=](host::Instance& o) {
                    o.setValue(kRootPitch, pitch);
                    o.setValue(kPitchRef, pitch);
                    o.setChoice(kLimitSystem, system);
                    o.setChoice(Waveform(1), 1);
                },
                128, host::WavetableProvider::Shared().set());
            EXPECT_TRUE(AllFinite(out)) << pitch;
        }
    }
}

// Infinite or NaN increments (a linear pitch mode at infinity, an infinite
// tuning) read entry 0, and the wave restarts from phase 0 afterwards
// instead of staying silent for good.
TEST(SoundBehaviour, NonFiniteIncrementsRestartThePhase) {
    OscOptions options;
    options.tables = RampProbe().set();
    auto osc = MakeOscillator(OscLibrary(), options);
    osc->setValue(Tuning(1), kInfinity);
    osc->open();
    osc->process(64);
    osc->setValue(Tuning(1), Volts(1.0));
    osc->process(64);
    const std::vector<float>& out = osc->output(kWaveOut);
    EXPECT_TRUE(AllFinite(out));
    EXPECT_EQ(out[64], 0.0f);
    EXPECT_NEAR(out[65], PitchFormulas(44100.0f).IncrementNearest(0.5f) * 10.0 * 0.1f, 1e-7);

    for (int32_t mode : {1, 2}) {
        const std::vector<float> linear = Render([=](host::Instance& o) {
            o.setChoice(kPitchMode, mode);
            o.setSignal(kRootPitch, [](int64_t clock) { return clock % 7 == 0 ? kInfinity : kNaN; });
        });
        EXPECT_TRUE(AllFinite(linear)) << mode;
    }
}

// A connected link that carries no address: silence, nothing read through it.
TEST(SoundBehaviour, NullLinkRendersSilence) {
    for (bool streaming_root : {false, true}) {
        OscOptions options;
        auto osc = MakeOscillator(OscLibrary(), options);
        host::ConnectWavetables(*osc, kLink, nullptr);
        osc->setChoice(Waveform(1), 1);
        if (streaming_root) osc->setSignal(kRootPitch, [](int64_t) { return 0.5f; });
        float* out = osc->buffer(kWaveOut);
        for (int k = 0; k < 64; ++k) out[k] = 5.0f;
        osc->open();
        osc->process(256);
        for (float sample : osc->output(kWaveOut)) ASSERT_EQ(sample, 0.0f);
        EXPECT_TRUE(osc->bufferViolations().empty());
    }
}

// A waveform number without a table (beyond 20, negative, or 255 on waves 2
// to 4) is a silent wave; its phase runs on.
TEST(SoundBehaviour, WaveformsWithoutATableAreSilent) {
    for (int32_t waveform : {21, 254, -1, 300}) {
        const std::vector<float> out = Render([=](host::Instance& o) { o.setChoice(Waveform(1), waveform); });
        for (float sample : out) ASSERT_EQ(sample, 0.0f) << waveform;
    }
    const auto alone = Render([](host::Instance&) {});
    const auto with_bad_wave_2 = Render([](host::Instance& o) {
        o.setChoice(kActiveWaves, 2);
        o.setValue(Level(2), 1.0f);
        o.setChoice(Waveform(2), 255);
    });
    EXPECT_EQ(with_bad_wave_2, alone);

    OscOptions options;
    options.tables = RampProbe().set();
    options.block_size = 441;
    auto osc = MakeOscillator(OscLibrary(), options);
    osc->setChoice(Waveform(1), 40);
    osc->open();
    osc->process(441);
    osc->setChoice(Waveform(1), 1);
    osc->process(10);
    EXPECT_NEAR(osc->output(kWaveOut).at(441), 0.4, 1e-6);
}

// "# Active Waves" beyond the list renders the four waves; an infinite sync
// value starts the waves at phase 0; a NaN drift depth aims at no detuning;
// a host block size of 0 leaves the drift without a division by zero.
TEST(SoundBehaviour, OtherValuesOutsideTheLists) {
    auto four_waves = [](int32_t active) {
        return [active](host::Instance& o) {
            o.setChoice(kActiveWaves, active);
            for (int wave = 2; wave <= 4; ++wave) o.setValue(Level(wave), 0.25f);
        };
    };
    EXPECT_EQ(Render(four_waves(9)), Render(four_waves(4)));
    EXPECT_EQ(Render(four_waves(0)), Render([](host::Instance&) {}));

    const std::vector<float> synced = Render([](host::Instance& o) {
        o.setSignal(kSync, [](int64_t clock) { return clock == 10 ? kInfinity : -1.0f; });
    });
    EXPECT_EQ(synced[10], 0.0f);
    EXPECT_TRUE(AllFinite(synced));

    const std::vector<float> no_drift = Render([](host::Instance&) {});
    EXPECT_EQ(Render([](host::Instance& o) { o.setSignal(kDriftDepth, [](int64_t) { return kNaN; }); }), no_drift);

    OscOptions options;
    options.tables = RampProbe().set();
    options.block_size = 0;
    auto osc = MakeOscillator(OscLibrary(), options);
    osc->setValue(kDriftDepth, 1.0f);
    osc->open();
    osc->process(16);
    EXPECT_TRUE(AllFinite(osc->output(kWaveOut)));
    EXPECT_GT(osc->output(kWaveOut).at(15), 0.0f);
}
