// The coefficients of every filter type against the formulas evaluated in
// double precision from the cutoff frequency, and the properties each type
// must have whatever its tables give.
#include <cmath>
#include <string>

#include "biquad_fixture.h"

using reference::Coefficients;

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace formulas_test {
namespace {

struct CutoffCase {
    reference::Mode mode;
    float pitch;
    const char* what;
};

// Cutoffs across the range in each mode, from the bass to near the top.
const CutoffCase kCutoffs[] = {
    {reference::kKhz, 0.03f, "300 Hz"},      {reference::kKhz, 0.1f, "1 kHz"},
    {reference::kKhz, 0.35f, "3.5 kHz"},     {reference::kKhz, 1.2f, "12 kHz"},
    {reference::kKhz, -1.9f, "19 kHz"},      {reference::kHz, 50.0f, "500 Hz"},
    {reference::kHz, 734.0f, "7340 Hz"},     {reference::kOct, 0.3f, "3 V"},
    {reference::kOct, 0.5f, "5 V"},          {reference::kOct, 0.72f, "7.2 V"},
    {reference::kOct, 0.95f, "9.5 V"},       {reference::kOct, -2.45f, "-24.5 V mirrors 4.5 V"},
};

// Res/Q and Gain pairs over the published 0 to 10 V.
struct ControlCase {
    float res;
    float gain;
};
const ControlCase kControls[] = {{0.0f, 0.5f}, {0.45f, 1.0f}, {0.9f, 0.0f}, {1.0f, 0.75f}};

constexpr int kBlock = 16;

// Structure that holds exactly for any table value: symmetric numerators,
// the gain at 0 Hz (low-pass) and at the Nyquist frequency (high-pass), the
// all-pass and the zeros of band-pass and notch types.
std::string StructureFaults(int type, const Coefficients& c, float res, float balance) {
    std::string faults;
    auto expect = [&](bool holds, const char* what) {
        if (!holds) faults += std::string(what) + "; ";
    };
    const double magnitude = std::fabs(c.a0) + std::fabs(c.a1) + std::fabs(c.a2) + 1.0 + std::fabs(c.b1) + std::fabs(c.b2);
    const double sum_tolerance = 3e-7 * magnitude;
    const float r = static_cast<float>(static_cast<double>(res) * balance);
    const double gain_a = static_cast<float>(0.5 * (static_cast<double>(1.01f) - r) + 0.5);  // LPF A, HPF A
    if (reference::IsLowPass(type)) {
        const double dc_gain = type == reference::kLpfA ? gain_a : 1.0;
        expect(std::fabs((c.a0 + c.a1 + c.a2) - dc_gain * (1.0 + c.b1 + c.b2)) <= sum_tolerance, "gain at 0 Hz");
        expect(c.a0 == c.a2, "a0 == a2");
    }
    if (type >= reference::kHpfA && type <= reference::kHpfE) {
        const double nyquist_gain = type == reference::kHpfA ? gain_a : type == reference::kHpfE ? -1.0 : 1.0;
        expect(std::fabs((c.a0 - c.a1 + c.a2) - nyquist_gain * (1.0 - c.b1 + c.b2)) <= sum_tolerance,
               "gain at the Nyquist frequency");
        expect(c.a0 == c.a2, "a0 == a2");
    }
    switch (type) {
        case reference::kBpf:
        case reference::kBpfPeak:
            expect(c.a1 == 0.0, "a1 == 0");
            break;
        case reference::kNotch:
        case reference::kNotch2:
            expect(c.a0 == c.a2, "a0 == a2");
            break;
        case reference::kAllpass:
            expect(c.a2 == 1.0, "a2 == 1");
            expect(c.a0 == c.b2 && c.a1 == c.b1, "mirrored numerator");
            break;
        default:
            break;
    }
    return faults;
}

}  // namespace

TEST_F(BiquadTest, LpfBAtOneKilohertzAndAtFourForty) {
    // The published figures, each good to half a unit of its last digit,
    // and the module's tables may take it as far as they take any cutoff.
    struct Case {
        reference::Mode mode;
        float pitch;
        const char* figures[5];
    } cases[] = {
        {reference::kKhz, 0.1f, {"0.0045781", "0.0091562", "0.0045781", "-1.78902", "0.807336"}},
        {reference::kOct, 0.5f, {"0.00093804", "0.0018761", "0.00093804", "-1.90641", "0.91016"}},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.type = reference::kLpfB;
        settings.freq_mode = c.mode;
        settings.pitch = c.pitch;
        host::Instance& instance = Open(settings);
        instance.process(kBlock);
        const Coefficients actual = At(instance, 0);
        const auto tables = reference::ForPitch(reference::kLpfB, c.mode, c.pitch, 44100.0, 0.0f, 0.5f).tolerance;
        for (int i = 0; i < 5; ++i) {
            const std::string figure = c.figures[i];
            const auto decimals = static_cast<int>(figure.size() - figure.find('.') - 1);
            EXPECT_NEAR(actual[i], std::stod(figure), 0.5 * std::pow(10.0, -decimals) + tables[i])
                << "mode " << c.mode << ", " << figure;
        }
    }
}

TEST_F(BiquadTest, EveryTypeFollowsItsFormulaAcrossCutoffsAndResonances) {
    const double rate = 44100.0;
    for (int type = reference::kLpfA; type < reference::kTypeCount; ++type) {
        for (reference::Mode mode : {reference::kOct, reference::kKhz, reference::kHz}) {
            Settings settings;
            settings.type = type;
            settings.freq_mode = mode;
            host::Instance& instance = Open(settings);
            instance.process(kBlock);
            for (const CutoffCase& cutoff : kCutoffs) {
                if (cutoff.mode != mode) continue;
                for (const ControlCase& control : kControls) {
                    instance.setValue(kPitch, cutoff.pitch);
                    instance.setValue(kRes, control.res);
                    instance.setValue(kGain, control.gain);
                    const int64_t clock = instance.clock();
                    instance.process(kBlock);
                    const Coefficients actual = At(instance, clock);
                    const auto expected =
                        reference::ForPitch(type, mode, cutoff.pitch, rate, control.res, control.gain);
                    const std::string where = std::string(reference::TypeName(type)) + " at " + cutoff.what +
                                              ", Res/Q " + std::to_string(control.res) + ", Gain " +
                                              std::to_string(control.gain) + ": ";
                    EXPECT_EQ(reference::Mismatch(actual, expected), "") << where;
                    EXPECT_EQ(StructureFaults(type, actual, control.res, 1.0f), "") << where;
                    // The whole block holds the one value.
                    EXPECT_EQ(At(instance, clock + kBlock - 1)[0], actual[0]) << where;
                }
            }
        }
    }
}

TEST_F(BiquadTest, OctModeMirrorsBelowMinusTenVolts) {
    for (int type : {reference::kLpfB, reference::kHpfE, reference::kParametric}) {
        Settings settings;
        settings.type = type;
        settings.freq_mode = reference::kOct;
        settings.pitch = 1.0f;  // 10 V
        settings.res = 0.3f;
        host::Instance& instance = Open(settings);
        instance.process(kBlock);
        instance.setValue(kPitch, -3.0f);  // -30 V: as far below -10 V as 10 V is above
        instance.process(kBlock);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(instance.output(kCoefficientPins[i])[0], instance.output(kCoefficientPins[i])[kBlock]) << type;
    }
}

TEST_F(BiquadTest, ZeroHertzReadsTheLowestLinearEntry) {
    // Entry 0 of the linear set repeats entry 1 (rate / 4096 Hz): its
    // cotangent would be infinite.
    const reference::TableGeometry linear{false, 44100.0};
    for (int type = reference::kLpfA; type < reference::kTypeCount; ++type) {
        Settings settings;
        settings.type = type;
        settings.freq_mode = reference::kKhz;
        settings.pitch = 0.0f;
        settings.res = 0.5f;
        host::Instance& instance = Open(settings);
        instance.process(kBlock);
        const auto expected = reference::AtPosition(type, linear, 1.0, 0.0, settings.res, settings.gain, 1.0f);
        EXPECT_EQ(reference::Mismatch(At(instance, 0), expected), "") << reference::TypeName(type);
    }
}

TEST_F(BiquadTest, KhzAndHzDifferByAThousand) {
    for (int type : {reference::kLpfC, reference::kNotch, reference::kAllpass}) {
        Settings settings;
        settings.type = type;
        settings.freq_mode = reference::kKhz;
        settings.pitch = 0.2f;  // 2 V: 2 kHz
        host::Instance& khz = Open(settings);
        settings.freq_mode = reference::kHz;
        settings.pitch = 200.0f;  // 2000 V: 2 kHz
        host::Instance& hz = Open(settings);
        khz.process(kBlock);
        hz.process(kBlock);
        for (int i = 0; i < 5; ++i) {
            // Within the precision of the 32-bit Hz scale.
            const double k = At(khz, 0)[i];
            EXPECT_NEAR(At(hz, 0)[i], k, 2e-6 * std::fabs(k) + 1e-9) << reference::TypeName(type) << " " << i;
        }
    }
}

}  // namespace formulas_test
