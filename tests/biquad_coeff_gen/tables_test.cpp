// The shared tables: cutoffs at and beyond their end, and their rebuild when an
// instance opens at a new sample rate.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "biquad_fixture.h"

using reference::Coefficients;

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace tables_test {
namespace {

constexpr int kBlock = 16;

// The types whose W is a tangent: interpolating towards tan(pi/2) would
// make them unstable, so they hold at entry 2047.
bool ReadsTangent(int type) {
    return type == reference::kHpfA || type == reference::kHpfB || type == reference::kLpfC ||
           type == reference::kLpfD || type == reference::kParametric;
}

}  // namespace

TEST_F(BiquadTest, CutoffsNearAndBeyondTheEndOfTheTables) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The cotangent, sine and cosine reads interpolate on through the last
    // step, to 1/4096 of it short of the Nyquist entry; the tangent reads
    // hold at entry 2047.
    constexpr double kTop = 2048.0 - 1.0 / 4096.0;
    struct Case {
        reference::Mode mode;
        float pitch;
        double position;  // in the linear or octave set, before the hold
        const char* what;
        double rate = 44100.0;
    } cases[] = {
        {reference::kKhz, 2.2045f, 2.2045e4 * 4096.0 / 44100.0, "22045 Hz, inside the last entry"},
        {reference::kHz, 2204.9f, 2.2049e4 * 4096.0 / 44100.0, "22049 Hz, inside the last entry"},
        // Inside the last sixteenth of the last step.
        {reference::kHz, 2204.98f, 2.20498e4 * 4096.0 / 44100.0, "22049.8 Hz, 2047.98 entries"},
        {reference::kKhz, 4.79985f, 4.79985e4 * 4096.0 / 96000.0, "47998.5 Hz at 96 kHz, 2047.94 entries", 96000.0},
        {reference::kKhz, 4.79996f, 4.79996e4 * 4096.0 / 96000.0, "47999.6 Hz at 96 kHz, 2047.98 entries", 96000.0},
        {reference::kKhz, 2.21f, kTop, "22.1 kHz, just above Nyquist"},
        {reference::kKhz, -3.0f, kTop, "30 kHz"},
        {reference::kKhz, 1e30f, kTop, "a huge value"},
        {reference::kKhz, nan, kTop, "not a number"},
        {reference::kKhz, inf, kTop, "infinity"},
        {reference::kHz, 1e4f, kTop, "100 kHz"},
        {reference::kHz, -inf, kTop, "minus infinity"},
        {reference::kOct, 1.31f, kTop, "13.1 V"},
        {reference::kOct, -3.5f, kTop, "-35 V"},
        {reference::kOct, nan, kTop, "not a number"},
        {reference::kOct, inf, kTop, "infinity"},
    };
    for (int type = reference::kLpfA; type < reference::kTypeCount; ++type) {
        for (const Case& c : cases) {
          for (float res : {0.5f, 0.99f}) {
            const double rate = c.rate;
            Settings settings;
            settings.rate = static_cast<float>(rate);
            settings.type = type;
            settings.freq_mode = c.mode;
            settings.pitch = c.pitch;
            settings.res = res;
            host::Instance& instance = Open(settings);
            instance.process(kBlock);
            const reference::TableGeometry tables{c.mode == reference::kOct, rate};
            const double position = ReadsTangent(type) ? std::min(c.position, 2047.0) : c.position;
            // The pitch is a float: its position may lie a little off the
            // decimal one.
            const double position_error = 1e-7 * position;
            const auto expected =
                reference::AtPosition(type, tables, position, position_error, settings.res, settings.gain, 1.0f);
            const Coefficients actual = At(instance, 0);
            EXPECT_EQ(reference::Mismatch(actual, expected), "") << reference::TypeName(type) << " at " << c.what << ", Res/Q " << res * 10.0f << " V";
            // Both poles stay inside the unit circle.
            EXPECT_LT(std::fabs(actual.b2), 1.0) << reference::TypeName(type) << " at " << c.what << ", Res/Q " << res * 10.0f << " V";
            EXPECT_LT(std::fabs(actual.b1), 1.0 + actual.b2) << reference::TypeName(type) << " at " << c.what << ", Res/Q " << res * 10.0f << " V";
          }
        }
    }
}

TEST_F(BiquadTest, AllpassInsideTheLastEntryInterpolatesItsSine) {
    // 22045 Hz at 44.1 kHz, Res/Q 10 V: alpha = sn / 0.001 with sn halfway
    // down to sin(pi); held at entry 2047 a0 would read -0.211.
    Settings settings;
    settings.type = reference::kAllpass;
    settings.freq_mode = reference::kKhz;
    settings.pitch = 2.2045f;
    settings.res = 1.0f;
    host::Instance& instance = Open(settings);
    instance.process(kBlock);
    const double sn = std::sin(2.0 * 3.141592653589793 * 22045.0 / 44100.0);
    const double alpha = sn / static_cast<double>(0.001f);
    EXPECT_NEAR(At(instance, 0).a0, (1.0 - alpha) / (1.0 + alpha), 2e-3);
    EXPECT_NEAR(At(instance, 0).a0, 0.168, 1e-3);
}

TEST_F(BiquadTest, ANewSampleRateRebuildsTheSharedTablesForEveryInstance) {
    // One instance in Oct mode (its cutoff comes from the tables alone) and
    // one in Khz mode (its scale is copied when its mode event arrives).
    Settings octave;
    octave.type = reference::kLpfB;
    octave.freq_mode = reference::kOct;
    octave.pitch = 0.5f;  // 440 Hz
    Settings khz = octave;
    khz.freq_mode = reference::kKhz;
    khz.pitch = 0.1f;  // 1 kHz
    host::Instance& at_44k = Open(octave);
    host::Instance& khz_at_44k = Open(khz);
    at_44k.process(kBlock);
    khz_at_44k.process(kBlock);
    EXPECT_EQ(reference::Mismatch(At(at_44k, 0), reference::ForPitch(reference::kLpfB, reference::kOct, 0.5f, 44100.0, 0, 0.5f)), "");
    EXPECT_EQ(reference::Mismatch(At(khz_at_44k, 0), reference::ForPitch(reference::kLpfB, reference::kKhz, 0.1f, 44100.0, 0, 0.5f)), "");

    Settings other_rate = octave;
    other_rate.rate = 48000.0f;
    Open(other_rate);
    at_44k.process(kBlock);
    khz_at_44k.process(kBlock);
    // The first instance now reads tables built for 48 kHz.
    EXPECT_EQ(reference::Mismatch(At(at_44k, kBlock), reference::ForPitch(reference::kLpfB, reference::kOct, 0.5f, 48000.0, 0, 0.5f)), "");
    // Its Khz neighbour keeps the scale of 44.1 kHz until its next mode
    // event: position 92.88 in the 48 kHz set is 1088 Hz.
    const reference::TableGeometry linear_48k{false, 48000.0};
    EXPECT_EQ(reference::Mismatch(At(khz_at_44k, kBlock), reference::AtPosition(reference::kLpfB, linear_48k, 1000.0 * 4096.0 / 44100.0, 1e-4, 0, 0.5f, 1.0f)), "");
    khz_at_44k.setChoice(kFreqMode, reference::kKhz);
    khz_at_44k.process(kBlock);
    EXPECT_EQ(reference::Mismatch(At(khz_at_44k, 2 * kBlock), reference::ForPitch(reference::kLpfB, reference::kKhz, 0.1f, 48000.0, 0, 0.5f)), "");
}

TEST_F(BiquadTest, OpeningAtTheRateOfTheTablesLeavesThemAlone) {
    // The tables carry the integer rate they were built for. A fractional
    // rate always rebuilds; its integer part afterwards does not, which
    // shows in the last digits of an instance reading them.
    Settings octave;
    octave.type = reference::kLpfB;
    octave.freq_mode = reference::kOct;
    octave.pitch = 0.5f;
    host::Instance& reader = Open(octave);
    reader.process(kBlock);
    const Coefficients built_for_44100 = At(reader, 0);

    Settings fractional = octave;
    fractional.rate = 44100.25f;
    Open(fractional);
    reader.process(kBlock);
    const Coefficients built_for_fraction = At(reader, kBlock);
    EXPECT_FALSE(SameBits(built_for_fraction, built_for_44100)) << "44100.25 Hz rebuilds";
    EXPECT_EQ(reference::Mismatch(built_for_fraction, reference::ForPitch(reference::kLpfB, reference::kOct, 0.5f, 44100.25, 0, 0.5f)), "");

    Open(octave);  // 44100 Hz, the integer rate the tables carry
    reader.process(kBlock);
    EXPECT_TRUE(SameBits(At(reader, 2 * kBlock), built_for_fraction)) << "44100 Hz does not rebuild";

    // Another rate and back: built for 44100 Hz again.
    Settings other_rate = octave;
    other_rate.rate = 48000.0f;
    Open(other_rate);
    Open(octave);
    reader.process(kBlock);
    EXPECT_TRUE(SameBits(At(reader, 3 * kBlock), built_for_44100));
}

}  // namespace tables_test
