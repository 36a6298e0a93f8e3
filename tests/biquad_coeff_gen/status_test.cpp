// Choosing a routine on pin events, and reporting the outputs: the order of
// the status reports, the "Filter Function" value and Off, Bypass and
// Active OFF.
#include <set>
#include <string>

#include "biquad_fixture.h"

using ReportList = std::vector<std::pair<int, int>>;

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace status_test {
namespace {

// One block of 64 samples, so clock 2 * kBlock - 1 = 127 is the last sample of a second block and
// clock 128 the first of a third.
constexpr int32_t kBlock = 64;

// Takes a by value so the caller's list is left as it was; the result is a followed by b, the
// order the tests expect the status reports in.
ReportList Concat(ReportList a, const ReportList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The lone Filter Function report, sent with status PIN_ONE_OFF rather than as a stream.
const ReportList kFunctionSettled = {{kFunction, PIN_ONE_OFF}};

// Counts the HOST_PROCESS_CHANGED calls on record; each test clears the record first, so the count
// covers only what follows its change.
int ProcessChanges(const host::Instance& instance) {
    return static_cast<int>(instance.callsOf(HOST_PROCESS_CHANGED).size());
}

}  // namespace

TEST_F(BiquadTest, ActiveOffReportsFilterFunctionFirstAndWritesZeros) {
    Settings settings;
    settings.type = reference::kLpfB;
    // A pitch that moves every sample keeps the coefficients non-zero, so the sample before the
    // switch shows the filter still writing.
    settings.pitch_signal = [](int64_t clock) { return 0.4f + 0.001f * static_cast<float>(clock % 100); };
    settings.block = kBlock;
    host::Instance& instance = Open(settings);
    instance.process(kBlock);
    instance.clearCalls();
    // Clock 100 lies inside the second block (64 to 127), so clocks 64 to 99 keep the filter's
    // outputs and 100 to 127 must read zero.
    instance.setChoiceAt(100, kActive, 0);  // mid-block
    instance.process(kBlock);
    EXPECT_EQ(Reports(instance), Concat(kFunctionSettled, CoefficientReports(PIN_ONE_OFF)));
    for (const auto& report : instance.statusReports()) EXPECT_EQ(report.from_clock, 100);
    EXPECT_EQ(ProcessChanges(instance), 1);
    EXPECT_EQ(FilterFunction(instance), 0);
    for (int pin : kCoefficientPins) {
        EXPECT_NE(instance.output(pin)[99], 0.0f) << pin;
        for (int64_t clock = 100; clock < 2 * kBlock; ++clock) EXPECT_EQ(instance.output(pin)[clock], 0.0f) << pin;
    }
}

TEST_F(BiquadTest, OffAndBypassReportTheCoefficientsBeforeFilterFunction) {
    struct Case {
        int type;
        int function;
        float a0;
    } cases[] = {{reference::kOff, 0, 0.0f}, {reference::kBypass, 1, 1.0f}};
    for (const Case& c : cases) {
        Settings settings;
        // Starts from a filter type so that choosing Off or Bypass is a real change of routine,
        // which ProcessChanges must count exactly once.
        settings.type = reference::kHpfA;
        settings.block = kBlock;
        host::Instance& instance = Open(settings);
        instance.process(kBlock);
        instance.clearCalls();
        instance.setChoice(kType, c.type);
        instance.process(kBlock);
        // Reversed from a filter type's order: the five coefficient reports come first, then
        // Filter Function.
        EXPECT_EQ(Reports(instance), Concat(CoefficientReports(PIN_ONE_OFF), kFunctionSettled)) << c.type;
        EXPECT_EQ(FilterFunction(instance), c.function);
        EXPECT_EQ(ProcessChanges(instance), 1);
        for (int64_t clock = kBlock; clock < 2 * kBlock; ++clock) {
            const reference::Coefficients out = At(instance, clock);
            EXPECT_EQ(out.a0, c.a0);
            EXPECT_EQ(out.a1, 0.0);
            EXPECT_EQ(out.a2, 0.0);
            EXPECT_EQ(out.b1, 0.0);
            EXPECT_EQ(out.b2, 0.0);
        }
    }
}

TEST_F(BiquadTest, AFilterTypeReportsFilterFunctionThenTheCoefficientsAsTheyStream) {
    for (bool streaming : {false, true}) {
        Settings settings;
        settings.type = reference::kBypass;
        settings.block = kBlock;
        // With Res/Q driven by a signal, the Notch coefficients stream, so their reports carry
        // PIN_STREAMING in place of PIN_ONE_OFF.
        if (streaming) settings.res_signal = [](int64_t) { return 0.25f; };
        host::Instance& instance = Open(settings);
        instance.process(kBlock);
        instance.clearCalls();
        instance.setChoice(kType, reference::kNotch);
        instance.process(kBlock);
        EXPECT_EQ(Reports(instance),
                  Concat(kFunctionSettled, CoefficientReports(streaming ? PIN_STREAMING : PIN_ONE_OFF)));
        EXPECT_EQ(FilterFunction(instance), 2);
    }
}

TEST_F(BiquadTest, EachTypeAndModeHasItsOwnRoutineAndKhzSharesWithHz) {
    Settings settings;
    settings.block = kBlock;
    host::Instance& instance = Open(settings);
    std::set<ProcessEntry> all;
    for (int type = 0; type < reference::kTypeCount; ++type) {
        // Indexed by the mode's own value, 0 to 2.
        ProcessEntry by_mode[3];
        for (int mode : {reference::kOct, reference::kKhz, reference::kHz}) {
            // Type is set again for every mode, so each block runs with the pair just chosen.
            instance.setChoice(kType, type);
            instance.setChoice(kFreqMode, mode);
            instance.process(kBlock);
            by_mode[mode] = instance.record()->process_entry;
            all.insert(by_mode[mode]);
            EXPECT_EQ(FilterFunction(instance), type == reference::kOff ? 0 : type == reference::kBypass ? 1 : 2);
        }
        EXPECT_EQ(by_mode[reference::kKhz], by_mode[reference::kHz]) << reference::TypeName(type);
        // Off and Bypass have one routine for every mode; each filter type has a separate routine
        // in Oct mode.
        if (type >= reference::kLpfA) EXPECT_NE(by_mode[reference::kOct], by_mode[reference::kKhz]) << reference::TypeName(type);
        else EXPECT_EQ(by_mode[reference::kOct], by_mode[reference::kKhz]) << reference::TypeName(type);
    }
    // 18 types: Off and Bypass give one routine each, and the 16 filter types two each (Oct, and
    // Khz shared with Hz), so 2 + 32 = 34.
    EXPECT_EQ(all.size(), 34u);
}

TEST_F(BiquadTest, SettingsThatOnlyChangeTheOutputsNeverSwitchTheRoutine) {
    Settings settings;
    settings.type = reference::kLpfC;
    settings.block = kBlock;
    host::Instance& instance = Open(settings);
    instance.process(kBlock);
    const ProcessEntry before = instance.record()->process_entry;
    instance.clearCalls();
    // Five choices (Quality twice) with five coefficient reports each give the 25 reports counted
    // below.
    instance.setChoice(kQuality, kEconomy);
    instance.setChoice(kCascade, 5);
    instance.setChoice(kBalancing, kAuto);
    instance.setChoice(kEngineOutput, kYes);
    instance.setChoice(kQuality, kRealtime);
    instance.process(kBlock);
    EXPECT_EQ(ProcessChanges(instance), 0);
    EXPECT_EQ(instance.record()->process_entry, before);
    // Each of them still reports the outputs (no Filter Function report).
    EXPECT_EQ(Reports(instance).size(), 5u * 5u);
}

TEST_F(BiquadTest, WhileInactiveTypeAndModeWaitForActiveOn) {
    Settings settings;
    settings.type = reference::kLpfB;
    // Starting inactive, the Off routine runs, and `off` records it to show that later choices
    // leave it in place.
    settings.active = 0;
    settings.block = kBlock;
    host::Instance& instance = Open(settings);
    instance.process(kBlock);
    EXPECT_EQ(FilterFunction(instance), 0);
    const ProcessEntry off = instance.record()->process_entry;
    instance.clearCalls();
    instance.setChoice(kType, reference::kParametric);
    instance.setChoice(kFreqMode, reference::kHz);
    instance.process(kBlock);
    // Not even the coefficient reports appear: while inactive, type and mode changes do not reach
    // the outputs, which stay at zero.
    EXPECT_TRUE(Reports(instance).empty());
    EXPECT_EQ(ProcessChanges(instance), 0);
    EXPECT_EQ(instance.record()->process_entry, off);
    for (int pin : kCoefficientPins) EXPECT_EQ(instance.output(pin).back(), 0.0f);

    instance.clearCalls();
    instance.setValue(kPitch, 50.0f);  // 500 Hz in Hz mode
    instance.setChoice(kActive, 1);
    instance.process(kBlock);
    EXPECT_EQ(ProcessChanges(instance), 1);
    EXPECT_EQ(FilterFunction(instance), 2);
    const ReportList reports = Reports(instance);
    // ASSERT ends the test before the iterator arithmetic below could step past begin(); only the
    // last six reports are compared, whatever precedes them.
    ASSERT_GE(reports.size(), 6u);
    EXPECT_EQ(ReportList(reports.end() - 6, reports.end()), Concat(kFunctionSettled, CoefficientReports(PIN_ONE_OFF)));
    // Res/Q 0 and Gain 0.5 (5 V) with the default balance 1.0, compared at clock 128, the first
    // sample of the third block.
    const auto expected = reference::ForPitch(reference::kParametric, reference::kHz, 50.0f, 44100.0, 0.0f, 0.5f);
    EXPECT_EQ(reference::Mismatch(At(instance, 2 * kBlock), expected), "");
}

TEST_F(BiquadTest, AFilterTypeOffTheListKeepsTheRoutineAndDropsTheBalance) {
    // A value no list entry has chooses nothing: the running filter goes on,
    // Filter Function is reported again, and the balance factor falls back
    // to 1.0 as it does at every choice of type.
    for (int unknown : {18, -1, 32767}) {
        Settings settings;
        settings.type = reference::kLpfB;
        settings.res = 1.0f;
        settings.balancing = kAuto;
        settings.cascade = 3;  // "4": 0.7415
        settings.block = kBlock;
        host::Instance& instance = Open(settings);
        instance.process(kBlock);
        const ProcessEntry before = instance.record()->process_entry;
        instance.clearCalls();
        instance.setChoice(kType, unknown);
        instance.process(kBlock);
        EXPECT_EQ(ProcessChanges(instance), 0) << unknown;
        EXPECT_EQ(instance.record()->process_entry, before) << unknown;
        EXPECT_EQ(FilterFunction(instance), 2) << unknown;
        EXPECT_EQ(Reports(instance), Concat(kFunctionSettled, CoefficientReports(PIN_ONE_OFF))) << unknown;
        // Balance 1.0 rather than 0.7415: Res/Q at 10 V enters the LPF B formula unscaled, checked
        // at clock 127, the last sample of the block after the unknown type.
        const auto expected = reference::ForPitch(reference::kLpfB, reference::kOct, settings.pitch, 44100.0, 1.0f,
                                                  settings.gain, 1.0f);
        EXPECT_EQ(reference::Mismatch(At(instance, 2 * kBlock - 1), expected), "") << unknown;
    }
}

}  // namespace status_test
