// Patch files: what they build, and the errors that name file, instance and pin.
#include <gtest/gtest.h>

#include <cmath>

#include "module_fixture.h"
#include "patch_file.h"

namespace {

// The name "test.json" begins every error message, and the checks below match on it.
host::Patch Load(const std::string& text) {
    host::PatchLoadOptions options;
    options.module_directory = host::ExecutableDirectory();
    return host::LoadPatchText(text, "test.json", options);
}

// A patch that loads returns "(no error)", which contains none of the expected texts, so the check
// fails visibly. Only PatchError is caught.
std::string ErrorOf(const std::string& text) {
    try {
        Load(text);
    } catch (const host::PatchError& error) {
        return error.what();
    }
    return "(no error)";
}

const char* kEngines = R"({"sample_rate": 48000, "block_size": 64, "seconds": 0.01,
  "modules": {"src": {"library": "builtin:filter_engine", "pins": {"Audio In": 2.5, "Filter Function": "Bypass"}},
              "half": {"library": "builtin:filter_engine", "pins": {"a0": 5.0, "Filter Function": 2}}},
  "connections": [["src.Audio Out", "half.Audio In"]],
  "automation": [{"time": 0.005, "pin": "src.Audio In", "value": -5.0}],
  "outputs": ["half.Audio Out"]})";

}  // namespace

TEST(PatchFile, BuildsValuesConnectionsAndAutomationInVolts) {
    host::Patch patch = Load(kEngines);
    EXPECT_EQ(patch.sample_rate, 48000.0f);
    // 0.01 s at 48000 Hz gives 480 samples.
    EXPECT_EQ(patch.length_samples, 480);
    patch.graph->process(patch.length_samples);
    const auto& out = patch.graph->tap(0);
    ASSERT_EQ(out.size(), 480u);
    EXPECT_FLOAT_EQ(out[0], 0.125f);    // 2.5 V is 0.25, halved
    // This is the last sample before the automation, since 0.005 s times 48000 is 240.
    EXPECT_FLOAT_EQ(out[239], 0.125f);
    EXPECT_FLOAT_EQ(out[240], -0.25f);  // -5 V from 5 ms on
}

// Semantic faults the shape alone does not show: names of libraries,
// instances and pins, values off a pin's list, ranges.
TEST(PatchFile, ErrorsNameTheFileTheInstanceAndThePin) {
    // expected is matched as a substring, so a case may leave out the position prefix. For
    // example, 1:31 in the first case is the 1-based column of the opening quote of the "library"
    // value.
    struct Case {
        const char* patch;
        const char* expected;
    } cases[] = {
        {R"({"modules": {"x": {"library": "no_such_module"}}, "outputs": ["x.Out"]})",
         "test.json:1:31: /modules/x/library: instance 'x': library 'no_such_module'"},
        {R"({"modules": {"x": {"library": "builtin:filter_engine", "pins": {"Audo In": 1}}}, "outputs": ["x.Audio Out"]})",
         "test.json:1:65: /modules/x/pins/Audo In: instance 'x': no pin named 'Audo In'; did you mean 'Audio In'?"},
        {R"({"modules": {"x": {"library": "builtin:filter_engine", "pins": {"Filter Function": 1.5}}}, "outputs": ["x.Audio Out"]})",
         "instance 'x': pin 'Filter Function' takes an entry"},
        {R"({"modules": {"x": {"library": "builtin:filter_engine", "pins": {"a0": "Loud"}}}, "outputs": ["x.Audio Out"]})",
         "instance 'x': pin 'a0' takes a number of volts"},
        {R"({"modules": {"x": {"library": "builtin:filter_engine", "pins": {"Filter Function": "Loud"}}}, "outputs": ["x.Audio Out"]})",
         "pin 'Filter Function' has no entry 'Loud'"},
        {R"({"modules": {"x": {"library": "builtin:filter_engine"}, "y": {"library": "builtin:filter_engine"}},
             "connections": [["x.Audio Out", "y.Filter Function"]], "outputs": ["y.Audio Out"]})",
         "cannot connect 'x.Audio Out' to 'y.Filter Function'"},
        {R"({"modules": {"x": {"library": "builtin:filter_engine"}}, "connections": [["x.Audio Out", "z.In"]],
             "outputs": ["x.Audio Out"]})",
         "test.json:1:90: /connections/0/1: no instance named 'z'"},
        {R"({"modules": {"x": {"library": "builtin:filter_engine"}}, "outputs": ["x.Audio In"]})",
         "pin 'Audio In' is not a sample output"},
        {R"({"modules": )", "not valid JSON"},
        // Lengths, rates and block sizes that are no positive numbers.
        {R"({"seconds": 0, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]})",
         "seconds must be a positive number of seconds"},
        {R"({"seconds": -2, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]})",
         "seconds must be a positive number of seconds"},
        {R"({"seconds": 1e-9, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]})",
         "shorter than one sample"},
        {R"({"sample_rate": 0, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]})",
         "sample_rate must be a whole positive number of hertz, not 0"},
        {R"({"sample_rate": -44100, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]})",
         "sample_rate must be a whole positive number of hertz"},
        {R"({"sample_rate": 44100.5, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]})",
         "sample_rate must be a whole positive number of hertz"},
        {R"({"sample_rate": null, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]})",
         "/sample_rate: a number is wanted here, not null"},
        {R"({"block_size": 0, "modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"]})",
         "block_size must be a whole number from 1 to 65536"},
        {R"({"modules": {"x": {"library": "builtin:mixer"}}, "outputs": ["x.Out"],
             "automation": [{"time": 0.5, "pin": "y.In 1", "value": 1}]})",
         "/automation/0/pin: no instance named 'y'; did you mean 'x'?"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.patch);
        // rfind with position 0 acts as a starts-with test: every error must lead with the file
        // name, even when the case's text leaves it out.
        EXPECT_EQ(error.rfind("test.json:", 0), 0u) << error;
        // The full message is printed on failure, so a change in wording shows beside the expected
        // text.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error << "\n expected: " << c.expected;
    }
}

TEST(PatchFile, SignalsRampAndSineAcrossThePatch) {
    // At 1000 Hz for one second, the patch is 1000 samples long. That is no multiple of the block
    // size 16, so the last block is partial.
    host::Patch patch = Load(R"({"sample_rate": 1000, "block_size": 16, "seconds": 1,
      "modules": {"ramp": {"library": "builtin:filter_engine",
                           "pins": {"Audio In": {"ramp": [-5, 5]}, "Filter Function": "Bypass"}},
                  "sine": {"library": "builtin:filter_engine",
                           "pins": {"Audio In": {"sine": {"hz": 2, "volts": 4, "offset": 1}}, "Filter Function": "Bypass"}}},
      "outputs": ["ramp.Audio Out", "sine.Audio Out"]})");
    patch.graph->process(patch.length_samples);
    const auto& ramp = patch.graph->tap(0);
    const auto& sine = patch.graph->tap(1);
    ASSERT_EQ(ramp.size(), 1000u);
    ASSERT_EQ(sine.size(), 1000u);
    for (size_t t = 0; t < 1000; ++t) {
        // -5 V to 5 V over the patch's 1000 samples; 1 V + 4 V sin(2 pi 2 Hz t).
        const double ramp_volts = -5.0 + 10.0 * static_cast<double>(t) / 1000.0;
        // For example, at t = 125 the phase is 2 pi times 2 times 0.125, which is pi/2, giving 1 +
        // 4 = 5 V.
        const double sine_volts = 1.0 + 4.0 * std::sin(6.283185307179586 * 2.0 * static_cast<double>(t) / 1000.0);
        // Dividing by ten converts volts to sample units, the same scale as the 2.5 V to 0.25 in
        // the first test.
        ASSERT_NEAR(ramp[t], ramp_volts / 10.0, 1e-7) << t;
        ASSERT_NEAR(sine[t], sine_volts / 10.0, 1e-7) << t;
    }
}
