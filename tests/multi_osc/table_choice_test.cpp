// Which table each wave reads: the waveform's entry in the set and the
// harmonic count the limit systems allow. The count probe's plain tables are
// constant at 1000 * waveform + harmonics, so the output names the table.
#include <cmath>
#include <limits>

#include "osc_fixture.h"

using namespace osc_test;

namespace {

struct Case {
    const char* what;
    int wave;             // 1 to 4; the others are silent
    int32_t system;       // "Limit Freq System"
    int32_t pitch_mode;
    float root_volts;
    float limit_hz;       // "Freq Limit (Hz)" in Hz (the pin reads 1 V as 1 Hz)
    float tuning_volts;   // of the wave under test; 10 V is ratio 10
    int32_t harmonics_value = 255;  // list value: entry "256"
    int32_t remove_root = 0;
    float pitch_ref_volts = 5.0f;
};

// The output of the wave under test, or 0 when it is skipped.
float RenderedTable(const Case& c) {
    OscOptions options;
    options.tables = CountProbe().set();
    auto osc = MakeOscillator(OscLibrary(), options);
    osc->setChoice(kLimitSystem, c.system);
    osc->setChoice(kPitchMode, c.pitch_mode);
    osc->setChoice(kRemoveRoot, c.remove_root);
    osc->setValue(kRootPitch, Volts(c.root_volts));
    osc->setValue(kPitchRef, Volts(c.pitch_ref_volts));
    osc->setValue(kFreqLimit, c.limit_hz / 10.0f);
    osc->setChoice(kActiveWaves, 4);
    for (int wave = 1; wave <= 4; ++wave) {
        osc->setChoice(Waveform(wave), 1);  // "Saw": 1000 + harmonics
        osc->setValue(Level(wave), wave == c.wave ? 1.0f : 0.0f);
    }
    osc->setValue(Tuning(c.wave), Volts(c.tuning_volts));
    osc->setChoice(Harmonics(c.wave), c.harmonics_value);
    osc->open();
    osc->process(64);
    EXPECT_TRUE(osc->bufferViolations().empty());
    const float value = osc->output(kWaveOut).at(63);
    EXPECT_EQ(osc->output(kWaveOut).at(0), value) << "one table for the whole block";
    return value;
}

}  // namespace

TEST(TableChoice, HarmonicCountUnderEachLimitSystem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        Case c;
        int harmonics;  // 0: the wave is skipped
    } rows[] = {
        {{"OFF: the Harmonics pin alone", 1, 0, 0, 5.0f, 100.0f, 10.0f, 9}, 10},
        {{"OFF: 256, even far above the limit", 1, 0, 0, 5.0f, 100.0f, 10.0f}, 256},
        {{"OFF: a negative list value is one harmonic", 1, 0, 0, 5.0f, 20000.0f, 1.0f, -3}, 1},
        {{"OFF: a value past the list stays within the 256 tables", 1, 0, 0, 5.0f, 20000.0f, 1.0f, 400}, 256},
        {{"A: 440 Hz under 20000 Hz", 1, 1, 0, 5.0f, 20000.0f, 1.0f}, 45},
        {{"A: the Harmonics pin caps the count", 1, 1, 0, 5.0f, 20000.0f, 1.0f, 9}, 10},
        {{"A: wave 2 at ratio 2", 2, 1, 0, 5.0f, 20000.0f, 2.0f}, 22},
        {{"A: wave 4 at ratio 0.5", 4, 1, 0, 5.0f, 20000.0f, 0.5f}, 90},
        {{"B: the pitch reference (880 Hz), not the root", 1, 2, 0, 2.0f, 20000.0f, 1.0f, 255, 0, 6.0f}, 22},
        {{"A: a limit of 0 V is 1 Hz; the fundamental still sounds", 1, 1, 0, 5.0f, 0.0f, 1.0f}, 1},
        {{"A: a limit of 0 V thins wave 2 to one harmonic", 2, 1, 0, 5.0f, 0.0f, 2.0f}, 1},
        {{"A: a NaN limit is 1 Hz", 3, 1, 0, 5.0f, nan, 3.0f}, 1},
        {{"A: Hz mode, 440 V is 440 Hz", 1, 1, 2, 440.0f, 20000.0f, 1.0f}, 45},
        {{"A: Khz mode, 0.44 V is 440 Hz", 1, 1, 1, 0.44f, 20000.0f, 1.0f}, 45},
        {{"A: an unknown pitch mode counts as Khz", 1, 1, 7, 0.44f, 20000.0f, 1.0f}, 45},
        {{"A: a negative frequency keeps the count", 1, 1, 0, 5.0f, 20000.0f, -1.0f, 99}, 100},
        {{"A: a zero frequency keeps the count", 2, 1, 0, 5.0f, 20000.0f, 0.0f, 99}, 100},
        {{"an unknown system behaves as A", 1, 5, 0, 5.0f, 20000.0f, 1.0f}, 45},
        {{"Remove Root: wave 2 at 1320 Hz over 1000 Hz is skipped", 2, 1, 0, 5.0f, 1000.0f, 3.0f, 255, 1}, 0},
        {{"Remove Root: wave 2 exactly at the limit is skipped", 2, 1, 0, 5.0f, 880.0f, 2.0f, 255, 1}, 0},
        {{"Remove Root: wave 2 below the limit keeps one harmonic", 2, 1, 0, 5.0f, 1000.0f, 2.0f, 255, 1}, 1},
        {{"Remove Root: wave 1 is never removed", 1, 1, 0, 5.0f, 1000.0f, 3.0f, 255, 1}, 1},
        {{"Remove Root under system OFF removes nothing", 2, 0, 0, 5.0f, 1000.0f, 3.0f, 255, 1}, 256},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.c.what);
        EXPECT_EQ(RenderedTable(row.c), row.harmonics == 0 ? 0.0f : 1000.0f + row.harmonics);
    }
}

// Each waveform number reads its own entry; the sine table serves every
// harmonic count; a pulse reads its table twice, Phase/PW apart.
TEST(TableChoice, WaveformNumbersAddressTheirEntries) {
    for (int waveform = 0; waveform <= 20; ++waveform) {
        SCOPED_TRACE(waveform);
        OscOptions options;
        options.tables = CountProbe().set();
        auto osc = MakeOscillator(OscLibrary(), options);
        osc->setChoice(kLimitSystem, 0);
        osc->setChoice(Waveform(1), waveform);
        osc->setChoice(Harmonics(1), 6);  // 7 harmonics
        osc->setValue(PhasePw(1), Volts(2.5));  // a quarter cycle
        osc->open();
        osc->process(64);
        const float first = osc->output(kWaveOut).at(0);
        const float height = static_cast<float>(1000 * waveform + 7);
        if (waveform == 0) {
            EXPECT_EQ(first, 0.5f);
        } else if (waveform <= 10) {
            EXPECT_EQ(first, height);
        } else {
            EXPECT_FLOAT_EQ(first, height * 0.25f);  // ramp of that height, read 512 entries apart
        }
    }
}

// "Freq Limit (Hz)" changed while the wave's frequency stays: the next block
// reads the table the new limit allows (the remembered count follows it).
TEST(TableChoice, ALimitChangedLaterTakesEffectInTheNextBlock) {
    OscOptions options;
    options.tables = CountProbe().set();
    auto osc = MakeOscillator(OscLibrary(), options);
    osc->setChoice(Waveform(1), 1);  // "Saw": 1000 + harmonics
    osc->open();
    const struct {
        float limit_hz;
        int harmonics;  // of 440 Hz
    } steps[] = {{20000.0f, 45}, {10000.0f, 22}, {0.0f, 1}, {20000.0f, 45}, {2000.0f, 4}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.limit_hz);
        osc->setValue(kFreqLimit, step.limit_hz / 10.0f);
        osc->process(64);
        EXPECT_EQ(osc->output(kWaveOut).back(), 1000.0f + step.harmonics);
    }
}
