// Driving the coefficient generator through the development host.
#ifndef TESTS_BIQUAD_COEFF_GEN_BIQUAD_FIXTURE_H
#define TESTS_BIQUAD_COEFF_GEN_BIQUAD_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "instance.h"
#include "module_fixture.h"
#include "reference_coefficients.h"

// Pin indices as users' patches hold them.
enum Pin {
    kPitch = 0,
    kRes = 1,
    kGain = 2,
    kType = 3,
    kQuality = 4,
    kActive = 5,
    kA0 = 6,
    kA1 = 7,
    kA2 = 8,
    kB1 = 9,
    kB2 = 10,
    kFunction = 11,
    kFreqMode = 12,
    kEngineOutput = 13,
    kCascade = 14,
    kBalancing = 15,
};

constexpr int kCoefficientPins[] = {kA0, kA1, kA2, kB1, kB2};

// List values.
enum Quality { kRealtime = 0, kEconomy = 1 };
enum EngineOutput { kYes = 0, kNo = 1 };
enum Balancing { kManual = 0, kAuto = 1 };

// Everything set before the open; the host's initial events carry it.
struct Settings {
    int type = reference::kLpfB;
    int quality = kRealtime;
    int active = 1;
    int freq_mode = reference::kOct;
    int engine_output = kNo;
    int cascade = 0;
    int balancing = kManual;
    float pitch = 0.5f;  // 5 V: 440 Hz in Oct mode
    float res = 0.0f;
    float gain = 0.5f;
    host::Signal pitch_signal;  // streaming instead of the value, when set
    host::Signal res_signal;
    host::Signal gain_signal;
    float rate = 44100.0f;
    int32_t block = 64;
    bool honour_sleep = true;
};

class BiquadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;  // checks every instance kept inside its buffers

    host::Instance& Open(const Settings& settings);
    host::Instance& Make(const host::InstanceOptions& options);  // not opened
    // Writes outside a call's range are expected of this instance.
    void AllowViolations(const host::Instance& instance) { m_allow_violations.insert(&instance); }

    // The five outputs at one sample clock since the open.
    static reference::Coefficients At(const host::Instance& instance, int64_t clock);
    // The "Filter Function" output as the host reads it.
    static int FilterFunction(const host::Instance& instance);
    // The status reports since the last clearCalls, as (pin, status) pairs.
    static std::vector<std::pair<int, int>> Reports(const host::Instance& instance);

    std::unique_ptr<host::ModuleLibrary> m_library;
    std::vector<std::unique_ptr<host::Instance>> m_instances;
    std::set<const host::Instance*> m_allow_violations;
};

// Whether two coefficient sets are the same floats, as the pins carry them.
bool SameBits(const reference::Coefficients& a, const reference::Coefficients& b);

// Reports of PIN_* `status` on the five coefficient outputs, in pin order.
std::vector<std::pair<int, int>> CoefficientReports(int status);

#endif
