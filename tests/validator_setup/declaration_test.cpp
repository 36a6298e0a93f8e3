// A module's declaration to the validator, read against the pins the loaded
// library describes: a good one resolves every pin name to the module's own
// pin number, every fault fails with its file, key and cause, and a library
// without one is held to the general rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "hostile_class_names.h"
#include "declaration_file.h"
#include "module_declaration.h"
#include "module_library.h"
#include "validation_setup.h"
#include "validator.h"

namespace {

using validation::ModuleDeclaration;
using validation::PinData;
using validation::PinRule;

// Resolves a module library's file name in the directory of the running test program.
std::string LibraryPath(const std::string& name) {
    return host::ModuleLibraryPath(host::ExecutableDirectory(), name);
}

// The gain module's pins as it numbers them: Audio_In, Gain, Out, Mode
// (a list of Plain = 0, Doubled = 1).
constexpr int32_t kAudioIn = 0, kGain = 1, kOut = 2, kMode = 3;

// A file of this test's own beside the program, for the cases that go
// through one.
std::string WriteFixture(const std::string& name, const std::string& text) {
    // The file name carries the case's name, so "misnamed" becomes
    // declaration_test_misnamed.validation.json in the program's directory; the temporary stream
    // writes the text byte for byte and closes at the end of the statement, before the path is
    // returned.
    const std::string path = host::ExecutableDirectory() + "/declaration_test_" + name + ".validation.json";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// One set-up of the clean gain library serves every test of this class and of the fault cases that
// derive from it; parse reads a text as if it came from gain.validation.json for VALIDATE_Gain,
// resolving names against that set-up's pins.
class GainDeclaration : public ::testing::Test {
protected:
    // Built once on the heap before the suite's first test and deleted after its last; each test
    // asserts ready() before using the pins, since a failed set-up still leaves an object here.
    static void SetUpTestSuite() { s_setup = new validation::ValidationSetup(validation::SetUpValidation(LibraryPath("validate_gain_clean"))); }
    static void TearDownTestSuite() { delete s_setup; }

    std::optional<ModuleDeclaration> parse(const std::string& text, std::string* error) const {
        return validation::ParseModuleDeclaration(text, "gain.validation.json", "VALIDATE_Gain", s_setup->pins, error);
    }
    static validation::ValidationSetup* s_setup;
};
// Stays null until SetUpTestSuite runs.
validation::ValidationSetup* GainDeclaration::s_setup = nullptr;

TEST_F(GainDeclaration, EveryKeyResolvesToTheModulesPinNumbers) {
    ASSERT_TRUE(s_setup->ready()) << s_setup->error;
    // Every key once; the $schema and comment keys are accepted beside them.
    const std::string text = R"({
      "$schema": "../../docs/schema/declaration.schema.json",
      "identifier": "VALIDATE_Gain",
      "comment": "every key once",
      "scratch_pins": {"why": "w", "pins": ["Out"]},
      "first_sample_outputs": {"why": "w", "pins": ["Out"],
                               "while": [{"pin": "Mode", "is": "Doubled"}, {"pin": "Mode", "is_not": 0}]},
      "memory": {"why": "w", "allocating_pins": ["Mode", "Gain"], "switch": "Mode"},
      "comparable": {"why": "w", "hold": [{"pin": "Gain", "volts": 5}, {"pin": "Mode", "avoid": "Plain"}]},
      "splitting": {"why": "w", "read_once_per_call": ["Gain"], "hold": [{"pin": "Mode", "choice": 1}],
                    "tolerance": 0.001},
      "sane_ranges": {"why": "w", "ranges": [{"pin": "Gain", "volts": [-2.5, 5]}]},
      "denormals": {"description": "gain at denormal input", "decay": true,
                    "common": [{"pin": "Mode", "choice": "Doubled"}],
                    "normal": [{"pin": "Audio_In", "noise_volts": [-10, 10]}],
                    "low": [{"pin": "Audio_In", "volts": 1e-38}]}
    })";
    std::string error;
    const auto declaration = parse(text, &error);
    ASSERT_TRUE(declaration) << error;
    const validation::ModuleTraits& traits = declaration->traits;
    EXPECT_EQ(traits.identifier, "VALIDATE_Gain");
    EXPECT_EQ(traits.scratch_pins, std::vector<int32_t>{kOut});
    EXPECT_EQ(traits.first_sample_outputs, std::vector<int32_t>{kOut});
    ASSERT_EQ(traits.first_sample_when.size(), 2u);
    // Mode is pin 3 and its entry Doubled is value 1, so the named entry and the bare number 0
    // resolve alike to list values.
    EXPECT_EQ(traits.first_sample_when[0].pin, kMode);
    EXPECT_TRUE(traits.first_sample_when[0].equal);
    EXPECT_EQ(traits.first_sample_when[0].value, 1);
    EXPECT_FALSE(traits.first_sample_when[1].equal);
    EXPECT_EQ(traits.first_sample_when[1].value, 0);
    EXPECT_EQ(traits.allocating_pins, (std::vector<int32_t>{kMode, kGain}));
    EXPECT_EQ(traits.memory_switch_pin, kMode);
    // Left out of the declaration, the wavetable pin stays at -1.
    EXPECT_EQ(traits.wavetable_pin, -1);
    // Volts in the file are stored at a tenth: 5 V becomes 0.5 here and -2.5 V becomes -0.25 in
    // the sane range below.
    ASSERT_EQ(traits.comparable_rules.size(), 2u);
    EXPECT_EQ(traits.comparable_rules[0].pin, kGain);
    EXPECT_EQ(traits.comparable_rules[0].kind, PinRule::kFixedValue);
    EXPECT_EQ(traits.comparable_rules[0].value, 0.5f);  // 5 V
    EXPECT_EQ(traits.comparable_rules[1].pin, kMode);
    EXPECT_EQ(traits.comparable_rules[1].kind, PinRule::kAvoidChoice);
    // avoid names the entry Plain, stored as its list value 0.
    EXPECT_EQ(traits.comparable_rules[1].choice, 0);
    EXPECT_EQ(traits.read_once_per_call, std::vector<int32_t>{kGain});
    ASSERT_EQ(traits.splitting_rules.size(), 1u);
    // A hold under splitting with a choice becomes a fixed-choice rule, unlike the avoid rule
    // under comparable.
    EXPECT_EQ(traits.splitting_rules[0].kind, PinRule::kFixedChoice);
    EXPECT_EQ(traits.splitting_rules[0].choice, 1);
    EXPECT_EQ(traits.splitting_tolerance, 0.001f);
    ASSERT_EQ(traits.sane_ranges.size(), 1u);
    EXPECT_EQ(traits.sane_ranges[0].pin, kGain);
    EXPECT_EQ(traits.sane_ranges[0].low, -0.25f);  // -2.5 V
    EXPECT_EQ(traits.sane_ranges[0].high, 0.5f);

    ASSERT_TRUE(declaration->denormals);
    const validation::DenormalScenario& scenario = *declaration->denormals;
    EXPECT_EQ(scenario.description, "gain at denormal input");
    EXPECT_TRUE(scenario.decay);
    ASSERT_EQ(scenario.common.size(), 1u);
    EXPECT_EQ(scenario.common[0].pin, kMode);
    // The entry Doubled in common becomes choice data 1.
    EXPECT_EQ(scenario.common[0].data.kind, PinData::kChoice);
    EXPECT_EQ(scenario.common[0].data.choice, 1);
    ASSERT_EQ(scenario.normal.size(), 1u);
    EXPECT_EQ(scenario.normal[0].pin, kAudioIn);
    EXPECT_EQ(scenario.normal[0].data.kind, PinData::kStream);
    // noise_volts of -10 to 10 becomes a stream spanning -1 to 1, by the same tenth.
    EXPECT_EQ(scenario.normal[0].data.stream.low, -1.0f);
    EXPECT_EQ(scenario.normal[0].data.stream.high, 1.0f);
    ASSERT_EQ(scenario.low.size(), 1u);
    EXPECT_EQ(scenario.low[0].data.kind, PinData::kConstant);
    // 1e-38 V at a tenth is 1e-39, under float's smallest normal value of about 1.18e-38, so the
    // low input really is denormal.
    EXPECT_EQ(scenario.low[0].data.constant, 1e-39f);  // 1e-38 V, a denormal float
}

// One faulty declaration, the key path its error must name, and a piece of the cause.
struct FaultCase {
    const char* name;
    const char* text;
    const char* key;    // the key the error must name
    const char* cause;  // and a part of its cause
};

// Key paths name nested keys with dots and array entries with their index, as in
// memory.allocating_pins[1]; not_json has an empty key, which every error contains, so only its
// cause is checked.
const FaultCase kFaultCases[] = {
    {"misnamed_pin", R"({"identifier": "VALIDATE_Gain", "memory": {"why": "w", "allocating_pins": ["Gain", "Gian"]}})",
     "\"memory.allocating_pins[1]\"", "no pin named \"Gian\""},
    {"input_as_output", R"({"identifier": "VALIDATE_Gain", "first_sample_outputs": {"why": "w", "pins": ["Gain"]}})",
     "\"first_sample_outputs.pins[0]\"", "is not an output of samples"},
    {"samples_as_address", R"({"identifier": "VALIDATE_Gain", "wavetable_pin": {"why": "w", "pin": "Gain"}})",
     "\"wavetable_pin.pin\"", "is not an address input"},
    {"samples_as_list", R"({"identifier": "VALIDATE_Gain", "memory": {"why": "w", "allocating_pins": [], "switch": "Gain"}})",
     "\"memory.switch\"", "is not an input with a list"},
    {"unknown_key", R"({"identifier": "VALIDATE_Gain", "scratch": {"why": "w", "pins": ["Out"]}})", "\"scratch\"",
     "no such key"},
    {"unknown_inner_key",
     R"({"identifier": "VALIDATE_Gain", "splitting": {"why": "w", "read_once": ["Gain"]}})",
     "\"splitting.read_once\"", "no such key"},
    {"misspelt_key", R"({"identifier": "VALIDATE_Gain", "splittng": {"why": "w"}})", "\"splittng\"",
     "no such key here; did you mean \"splitting\"?"},
    {"entry_off_the_list",
     R"({"identifier": "VALIDATE_Gain", "splitting": {"why": "w", "hold": [{"pin": "Mode", "choice": "Tripled"}]}})",
     "\"splitting.hold[0].choice\"", "\"Tripled\" is no entry on the list of \"Mode\""},
    {"number_off_the_list",
     R"({"identifier": "VALIDATE_Gain", "comparable": {"why": "w", "hold": [{"pin": "Mode", "avoid": 2}]}})",
     "\"comparable.hold[0].avoid\"", "2 is no value on the list"},
    {"two_kinds_of_rule",
     R"({"identifier": "VALIDATE_Gain", "comparable": {"why": "w", "hold": [{"pin": "Gain", "volts": 1, "choice": 0}]}})",
     "\"comparable.hold[0].pin\"", "give one of"},
    {"no_reason", R"({"identifier": "VALIDATE_Gain", "scratch_pins": {"pins": ["Out"]}})", "\"scratch_pins.why\"",
     "missing"},
    {"upside_down_range",
     R"({"identifier": "VALIDATE_Gain", "sane_ranges": {"why": "w", "ranges": [{"pin": "Gain", "volts": [5, -5]}]}})",
     "\"sane_ranges.ranges[0].volts\"", "low end"},
    {"text_for_a_number", R"({"identifier": "VALIDATE_Gain", "splitting": {"why": "w", "tolerance": "1e-5"}})",
     "\"splitting.tolerance\"", "a number"},
    {"other_module", R"({"identifier": "TZ_Other"})", "\"identifier\"", "\"TZ_Other\""},
    {"no_identifier", R"({"denormals": {"description": "d", "normal": [], "low": []}})", "\"identifier\"", "missing"},
    {"not_json", R"({"identifier": "VALIDATE_Gain",})", "", "not valid JSON"},
};

// Derives from GainDeclaration for its shared set-up and parse.
class GainDeclarationFault : public GainDeclaration, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(GainDeclarationFault, FailsNamingTheFileTheKeyAndTheCause) {
    ASSERT_TRUE(s_setup->ready()) << s_setup->error;
    std::string error;
    EXPECT_FALSE(parse(GetParam().text, &error));
    // rfind from position 0 is a prefix test: the error must begin with the file name given to
    // parse.
    EXPECT_EQ(error.rfind("gain.validation.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().key), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().cause), std::string::npos) << error;
}

// Each case's name becomes the test's name, so names must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GainDeclarationFault, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// No declaration beside the library: the general rules, nothing relaxed,
// and no denormal scenario.
TEST(ValidationSetUp, HoldsALibraryWithoutADeclarationToTheGeneralRules) {
    // validate_gain_clean has no declaration beside it, so the path is empty and the traits keep
    // the defaults checked below; its four pins come from the library itself.
    const validation::ValidationSetup setup = validation::SetUpValidation(LibraryPath("validate_gain_clean"));
    ASSERT_TRUE(setup.ready()) << setup.error;
    EXPECT_TRUE(setup.declaration_path.empty());
    EXPECT_EQ(setup.pins.size(), 4u);
    const validation::ModuleTraits& traits = setup.declaration.traits;
    EXPECT_TRUE(traits.scratch_pins.empty() && traits.first_sample_outputs.empty() && traits.allocating_pins.empty() &&
                traits.comparable_rules.empty() && traits.read_once_per_call.empty() &&
                traits.splitting_rules.empty() && traits.sane_ranges.empty());
    // Unset pin numbers are -1 and the splitting tolerance is 0.
    EXPECT_EQ(traits.memory_switch_pin, -1);
    EXPECT_EQ(traits.wavetable_pin, -1);
    EXPECT_EQ(traits.splitting_tolerance, 0.0f);
    EXPECT_FALSE(setup.declaration.denormals);
}

// Each module library of the build that has a declaration in its folder
// finds it where the build copied it, beside the library, and it resolves
// against the pins the library describes; the others have none.
TEST(ValidationSetUp, FindsEachModulesDeclarationBesideItsLibrary) {
    // Both lists are build-time names split by SplitNameList; a module on the declared list must
    // find its file at DeclarationPathBeside its library, and any other gets an empty path.
    const std::vector<std::string> declared = validation::SplitNameList(SE_DECLARED_MODULES);
    for (const std::string& name : validation::SplitNameList(SE_SETUP_MODULES)) {
        const std::string library = LibraryPath(name);
        const validation::ValidationSetup setup = validation::SetUpValidation(library);
        EXPECT_TRUE(setup.ready()) << name << ": " << setup.error;
        const bool has_one = std::find(declared.begin(), declared.end(), name) != declared.end();
        EXPECT_EQ(setup.declaration_path, has_one ? host::DeclarationPathBeside(library) : "") << name;
    }
}

TEST(ValidationSetUp, DerivesTheDeclarationsNameFromTheLibrarysFile) {
    // Only the last extension of the file name is replaced: the dot in a directory such as m.x or
    // build.1 is kept, and a name with no extension, as build.1/vca, just gains the suffix.
    EXPECT_EQ(host::DeclarationPathBeside("dist/win32/delay_damp.dll"), "dist/win32/delay_damp.validation.json");
    EXPECT_EQ(host::DeclarationPathBeside("/b/bin/panner.so"), "/b/bin/panner.validation.json");
    EXPECT_EQ(host::DeclarationPathBeside("C:\\m.x\\vca.dll"), "C:\\m.x\\vca.validation.json");
    EXPECT_EQ(host::DeclarationPathBeside("build.1/vca"), "build.1/vca.validation.json");
}

// A declaration given by hand is read instead: a faulty one stops the
// validator before any check with a failure that names it, and one that
// does not exist is a fault too, never the general rules in its place.
TEST(ValidatorWithADeclaration, FailsOnAFaultyOrMissingDeclaration) {
    // Two paths, one to a file naming the unknown pin Gian and one to a file that is not there;
    // each must fail the same way.
    const std::string faulty = WriteFixture(
        "misnamed", R"({"identifier": "VALIDATE_Gain", "splitting": {"why": "w", "read_once_per_call": ["Gian"]}})");
    for (const std::string& path : {faulty, host::ExecutableDirectory() + "/no_such.validation.json"}) {
        validation::ValidationOptions options;
        options.declaration = path;
        options.sequences = 10;
        options.cycles = 2;
        const validation::LibraryReport report = validation::ValidateLibrary(LibraryPath("validate_gain_clean"), options);
        EXPECT_FALSE(report.passed());
        // No checks ran, and the single report line is a set-up failure for the module, with an
        // error that holds the path.
        EXPECT_TRUE(report.checks.empty());
        EXPECT_NE(report.error.find(path), std::string::npos) << report.error;
        const std::vector<std::string> lines = validation::FormatReport(report);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("FAIL  VALIDATE_Gain  set-up: ", 0), 0u) << lines[0];
    }
}

// What a declaration allows reaches the checks: the gain build that reads
// Gain once per call fails the splitting check under the general rules and
// passes it once its declaration says so.
TEST(ValidatorWithADeclaration, AllowsWhatTheModuleDeclares) {
    // The declaration allows Gain to be read once per call, as the gain_read_per_call build does.
    const std::string declared = WriteFixture("gain_read_per_call", R"({
      "identifier": "VALIDATE_Gain",
      "splitting": {"why": "this build reads Gain at the call's start", "read_once_per_call": ["Gain"]}
    })");
    // Both runs share the seed, counts and library, so the declaration is the only difference:
    // without it the splitting check must find failures, with it none.
    for (const bool with_declaration : {false, true}) {
        validation::ValidationOptions options;
        options.seed = 20261212;
        options.sequences = 200;
        options.cycles = 10;
        if (with_declaration) options.declaration = declared;
        const validation::LibraryReport report =
            validation::ValidateLibrary(LibraryPath("validate_gain_gain_read_per_call"), options);
        ASSERT_TRUE(report.error.empty()) << report.error;
        // Checks are indexed by their CheckId, as the fixture's Check helper does.
        const validation::CheckReport& splitting = report.checks.at(static_cast<size_t>(validation::CheckId::kSplitting));
        // first_failure is printed to show why the run without the declaration failed, or what
        // failed with it.
        EXPECT_EQ(splitting.outcome.failures == 0, with_declaration) << splitting.outcome.first_failure;
    }
}

}  // namespace
