// Resonance balancing: the factor Auto applies to Res/Q for each balanced
// type and cascade length, and when it is chosen again.
#include <string>

#include "biquad_fixture.h"

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace balancing_test {
namespace {

// Block length for every Open and process call here; Check reads the last sample, so it sees the
// value at the end of the latest block.
constexpr int32_t kBlock = 16;
constexpr double kRate = 44100.0;

// Res/Q factor by type and "Cascade" entry "1" to "8".
struct BalanceRow {
    int type;
    // Indexed by the Cascade choice index 0 to 7, so factors[3] belongs to entry "4".
    float factors[8];
};
// Every row's last factor is below 1, so a factor applied at Cascade "8" would show in any test;
// for example, LPF C at "8" expects Res/Q times 0.184.
const BalanceRow kBalance[] = {
    {reference::kLpfA, {1, 0.9475f, 0.893f, 0.8475f, 0.81f, 0.78f, 0.755f, 0.7345f}},
    {reference::kLpfB, {0.985f, 0.902f, 0.812f, 0.7415f, 0.687f, 0.645f, 0.6115f, 0.5845f}},
    {reference::kLpfC, {1, 0.48f, 0.34f, 0.275f, 0.237f, 0.213f, 0.196f, 0.184f}},
    {reference::kLpfD, {1, 0.754f, 0.682f, 0.6475f, 0.627f, 0.6138f, 0.6045f, 0.5975f}},
    {reference::kLpfE, {0.85f, 0.61f, 0.5195f, 0.4715f, 0.4413f, 0.4203f, 0.405f, 0.3931f}},
    {reference::kHpfA, {1, 0.948f, 0.894f, 0.848f, 0.811f, 0.781f, 0.756f, 0.735f}},
    {reference::kHpfB, {0.985f, 0.907f, 0.817f, 0.746f, 0.688f, 0.649f, 0.617f, 0.59f}},
    {reference::kHpfC, {1, 0.488f, 0.344f, 0.277f, 0.228f, 0.213f, 0.199f, 0.182f}},
    {reference::kHpfD, {1, 0.757f, 0.683f, 0.648f, 0.624f, 0.6135f, 0.6053f, 0.597f}},
    {reference::kHpfE, {0.85f, 0.612f, 0.5215f, 0.473f, 0.44f, 0.4204f, 0.4057f, 0.3937f}},
    {reference::kBpfPeak, {0.975f, 0.799f, 0.585f, 0.454f, 0.368f, 0.308f, 0.265f, 0.232f}},
};

// Checks the outputs of the latest block against `type` with Res/Q scaled by `balance`.
std::string Check(const host::Instance& instance, int type, float res, float balance) {
    // Pitch 0.5 in Oct mode and Gain 0.5 repeat the Settings defaults, which none of these tests
    // override, so only res and balance vary.
    const auto expected = reference::ForPitch(type, reference::kOct, 0.5f, kRate, res, 0.5f, balance);
    reference::Coefficients actual;
    // Only the last sample of each of the five outputs is compared, so a change has to show by the
    // end of the block that follows it.
    for (int i = 0; i < 5; ++i) actual[i] = instance.output(kCoefficientPins[i]).back();
    return reference::Mismatch(actual, expected);
}

}  // namespace

// One instance per row, with Cascade stepped through all eight entries on it, so each step checks
// that the factor is chosen again after a change; Res/Q 0.9 with LPF A at "2" expects 0.9 times
// 0.9475.
TEST_F(BiquadTest, AutoScalesResonanceByTheTableEntryOfTypeAndCascade) {
    const float res = 0.9f;
    for (const BalanceRow& row : kBalance) {
        Settings settings;
        settings.type = row.type;
        settings.res = res;
        settings.balancing = kAuto;
        settings.block = kBlock;
        host::Instance& instance = Open(settings);
        for (int cascade = 0; cascade < 8; ++cascade) {
            instance.setChoice(kCascade, cascade);
            instance.process(kBlock);
            EXPECT_EQ(Check(instance, row.type, res, row.factors[cascade]), "")
                << reference::TypeName(row.type) << ", cascade " << cascade + 1;
        }
        // Cascade stays at index 7 here, so Manual must drop the factor to 1 without a reopen.
        instance.setChoice(kBalancing, kManual);
        instance.process(kBlock);
        EXPECT_EQ(Check(instance, row.type, res, 1.0f), "") << reference::TypeName(row.type) << ", Manual";
    }
}

// Cascade 7 is entry "8", where every row's factor is below 1, so a factor applied to these types
// would be visible.
TEST_F(BiquadTest, TypesWithoutARowKeepTheirResonanceUnderAuto) {
    for (int type : {reference::kBpf, reference::kNotch, reference::kNotch2, reference::kParametric, reference::kAllpass}) {
        Settings settings;
        settings.type = type;
        settings.res = 0.6f;
        settings.balancing = kAuto;
        settings.cascade = 7;
        settings.block = kBlock;
        host::Instance& instance = Open(settings);
        instance.process(kBlock);
        EXPECT_EQ(Check(instance, type, settings.res, 1.0f), "") << reference::TypeName(type);
    }
}

TEST_F(BiquadTest, BalanceFollowsTypeBalancingCascadeAndActive) {
    // With Res/Q at 1, the expected resonance is the factor itself, so 0.7415 is LPF B's entry for
    // "4".
    const float res = 1.0f;  // r is the factor itself
    Settings settings;
    settings.type = reference::kLpfB;
    settings.res = res;
    settings.balancing = kAuto;
    settings.cascade = 3;  // "4"
    settings.block = kBlock;
    host::Instance& instance = Open(settings);
    instance.process(kBlock);
    EXPECT_EQ(Check(instance, reference::kLpfB, res, 0.7415f), "") << "Auto, 4 sections";

    // Notch has no row, so it expects 1; going back to LPF B must pick 0.7415 again rather than
    // keep 1.
    instance.setChoice(kType, reference::kNotch);
    instance.process(kBlock);
    EXPECT_EQ(Check(instance, reference::kNotch, res, 1.0f), "") << "Notch has no row";
    instance.setChoice(kType, reference::kLpfB);
    instance.process(kBlock);
    EXPECT_EQ(Check(instance, reference::kLpfB, res, 0.7415f), "") << "back to LPF B";

    instance.setChoice(kBalancing, kManual);
    instance.process(kBlock);
    EXPECT_EQ(Check(instance, reference::kLpfB, res, 1.0f), "") << "Manual";
    instance.setChoice(kBalancing, kAuto);
    instance.process(kBlock);
    EXPECT_EQ(Check(instance, reference::kLpfB, res, 0.7415f), "") << "Auto again";

    // Sending the mode already in use still leads to the factor being chosen again, and it must
    // come out the same.
    instance.setChoice(kFreqMode, reference::kOct);  // a mode event chooses the same again
    instance.process(kBlock);
    EXPECT_EQ(Check(instance, reference::kLpfB, res, 0.7415f), "") << "after a mode event";

    // While inactive: Cascade and Filter Type change; Active ON applies both.
    instance.setChoice(kActive, 0);
    // Both changes arrive while Active is OFF; the expectation after ON is LPF C's factor for "8",
    // 0.184, so both were applied.
    instance.setChoice(kCascade, 7);
    instance.setChoice(kType, reference::kLpfC);
    instance.process(kBlock);
    instance.setChoice(kActive, 1);
    instance.process(kBlock);
    EXPECT_EQ(Check(instance, reference::kLpfC, res, 0.184f), "") << "LPF C, 8 sections";
}

// These choices fall outside 0 to 7: 8 and 100 expect the "8" factor 0.184, and -1 expects the "1"
// factor, which for LPF C is 1.
TEST_F(BiquadTest, CascadeValuesOffTheListTakeTheNearestEntry) {
    const float res = 1.0f;
    for (int cascade : {8, 100, -1}) {
        Settings settings;
        settings.type = reference::kLpfC;
        settings.res = res;
        settings.balancing = kAuto;
        settings.cascade = cascade;
        settings.block = kBlock;
        host::Instance& instance = Open(settings);
        instance.process(kBlock);
        EXPECT_EQ(Check(instance, reference::kLpfC, res, cascade < 0 ? 1.0f : 0.184f), "") << cascade;
    }
}

}  // namespace balancing_test
