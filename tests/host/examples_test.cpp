// The example patches render through all four modules, and the response
// probe reads the coefficient generator's section correctly.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "section_response.h"
#include "module_fixture.h"
#include "patch_file.h"
#include "source_path.h"

namespace {

// Joins SE_EXAMPLES_DIR and the file name, then passes the result through SourcePath, so a Windows
// build opens the same file under the Z: drive root.
std::string ExamplePath(const std::string& name) { return SourcePath(std::string(SE_EXAMPLES_DIR) + "/" + name); }

}  // namespace

// Each name given to INSTANTIATE_TEST_SUITE_P below runs the test body once, and GetParam()
// returns that name.
class ExamplePatch : public ::testing::TestWithParam<const char*> {};

TEST_P(ExamplePatch, RendersFiniteSoundOfTheExpectedLength) {
    host::PatchLoadOptions options;
    // Points the loader at the test program's own directory when it looks up the libraries the
    // patch names.
    options.module_directory = host::ExecutableDirectory();
    host::Patch patch = host::LoadPatch(ExamplePath(GetParam()), options);
    // A length of zero would leave every tap empty, and the checks below would then prove nothing.
    ASSERT_GT(patch.length_samples, 0);
    // A single call renders the patch's whole length.
    patch.graph->process(patch.length_samples);
    for (size_t output = 0; output < patch.output_names.size(); ++output) {
        // Tap n belongs to patch.output_names[n], so the name streamed into each failure message
        // identifies the output.
        const auto& samples = patch.graph->tap(static_cast<int>(output));
        ASSERT_EQ(static_cast<int64_t>(samples.size()), patch.length_samples) << patch.output_names[output];
        double energy = 0.0;
        for (float s : samples) {
            ASSERT_TRUE(std::isfinite(s)) << patch.output_names[output];
            // The sum is kept in double so that rounding over a long render does not shift the
            // RMS.
            energy += static_cast<double>(s) * s;
        }
        // For example, a steady 0.5 gives sqrt(0.25) = 0.5, which lies inside the bounds below.
        const double rms = std::sqrt(energy / static_cast<double>(samples.size()));
        EXPECT_GT(rms, 0.01) << patch.output_names[output] << " is silent";
        // An RMS of 1.0 or more would mean the output sits at or beyond full scale on average.
        EXPECT_LT(rms, 1.0) << patch.output_names[output];
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePatch,
                         ::testing::Values("demo.json", "sync_sweep.json", "poly_reset_delay.json"));

TEST(SectionResponse, FollowsTheGeneratorsDeclaredSection) {
    auto generator = testing_support::LoadModule("biquad_coeff_gen");
    ASSERT_TRUE(generator);
    host::SectionRequest request;
    request.type = "LPF B";
    request.pitch_volts = 5.0;  // 440 Hz in the declared mode, "Oct"
    request.res_volts = 0.0;
    // ProbeSection reads the section type and the pitch mode back from the generator itself, which
    // the two checks below rely on.
    const host::ProbedSection probed = host::ProbeSection(*generator, request);
    EXPECT_EQ(probed.type, "LPF B");
    EXPECT_EQ(probed.mode, "Oct");
    const host::SectionCoefficients& c = probed.coefficients;
    // The generator's published example for this setting.
    const double a0 = 0.00093804, a1 = 0.0018761, a2 = 0.00093804, b1 = -1.90641, b2 = 0.91016;
    // Feed-forward tolerances are 1e-7 because these coefficients are near 0.001; the feedback
    // pair below is given to five decimals, so it gets 1e-5.
    EXPECT_NEAR(c.a0, a0, 1e-7);
    EXPECT_NEAR(c.a1, a1, 1e-7);
    EXPECT_NEAR(c.a2, a2, 1e-7);
    EXPECT_NEAR(c.b1, b1, 1e-5);
    EXPECT_NEAR(c.b2, b2, 1e-5);

    // The three frequencies sit below, at and above the probed 440 Hz.
    for (double hz : {20.0, 440.0, 5000.0}) {
        // This is the angle per sample: for example, 2 pi times 440 over 44100 is about 0.0627
        // rad.
        const double w = 2.0 * 3.14159265358979323846 * hz / 44100.0;
        // z is e^-jw, so h is the biquad a0 + a1 z^-1 + a2 z^-2 over 1 + b1 z^-1 + b2 z^-2,
        // computed from the published constants rather than from c.
        const std::complex<double> z = std::polar(1.0, -w);
        const std::complex<double> h = (a0 + a1 * z + a2 * z * z) / (1.0 + b1 * z + b2 * z * z);
        const host::ResponsePoint p = host::ResponseAt(c, hz, 44100.0);
        // The tolerances are 0.01 dB in magnitude and 0.1 degree in phase.
        EXPECT_NEAR(p.magnitude_db, 20.0 * std::log10(std::abs(h)), 0.01) << hz;
        EXPECT_NEAR(p.phase_degrees, std::arg(h) * 180.0 / 3.14159265358979323846, 0.1) << hz;
    }
    // 1 Hz stands in for DC: (a0+a1+a2)/(1+b1+b2) = 0.00375218/0.00375, about 1.00058, which is
    // roughly 0.005 dB.
    EXPECT_NEAR(host::ResponseAt(c, 1.0, 44100.0).magnitude_db, 0.0, 0.01);  // a low-pass: 0 dB at DC
}

// A module that declares no section, or an entry off a control's list, is
// refused with a reason rather than drawn as a flat response.
TEST(SectionResponse, RefusesWhatTheModuleDoesNotDeclare) {
    // The lambda returns the exception's message, or "not loaded" or "no refusal", so a failed
    // check shows which path was taken.
    auto refusal = [](const char* module, const char* type) -> std::string {
        auto library = testing_support::LoadModule(module);
        if (!library) return "not loaded";
        host::SectionRequest request;
        request.type = type;
        try {
            // Only std::runtime_error is caught; any other exception escapes and fails the test.
            host::ProbeSection(*library, request);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no refusal";
    };
    const std::string undeclared = refusal("test_module", "LPF A");
    EXPECT_NE(undeclared.find("declares no filter section"), std::string::npos) << undeclared;
    // "LPF Z" is not among the entries of the generator's 'Filter Type' list.
    const std::string off_list = refusal("biquad_coeff_gen", "LPF Z");
    EXPECT_NE(off_list.find("'Filter Type' has no entry 'LPF Z'"), std::string::npos) << off_list;
}
