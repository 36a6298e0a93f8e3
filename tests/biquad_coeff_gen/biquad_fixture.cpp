/*
 * Sets up and tears down the biquad module tests: SetUp loads the library, Make and Open create
 * instances the fixture owns, and TearDown checks each one for buffer violations before destroying
 * them all. Open applies every Settings choice, then each of the three inputs as a streaming
 * signal when one is set or else as a value, and only then opens, so the host's initial events
 * carry them. The other helpers read back what instances produced: coefficients at one sample
 * clock, the Filter Function pin and the status reports.
 */
#include "biquad_fixture.h"

#include <cstdint>

void BiquadTest::SetUp() {
    m_library = testing_support::LoadModule("biquad_coeff_gen");
    // A fatal failure here keeps the test body from running, so a test never uses a null
    // m_library.
    ASSERT_TRUE(m_library);
}

void BiquadTest::TearDown() {
    for (const auto& instance : m_instances) {
        if (m_allow_violations.count(instance.get()) != 0) continue;
        // The message is streamed only on failure, so front() is read only when the list has an
        // entry.
        EXPECT_TRUE(instance->bufferViolations().empty()) << instance->bufferViolations().front();
    }
    // Instances are destroyed here, before the fixture's members, m_library among them.
    m_instances.clear();
}

host::Instance& BiquadTest::Make(const host::InstanceOptions& options) {
    // Held by unique_ptr, so references already handed out stay valid when the vector grows.
    m_instances.push_back(std::make_unique<host::Instance>(*m_library, options));
    host::Instance& instance = *m_instances.back();
    EXPECT_TRUE(instance.valid());
    return instance;
}

host::Instance& BiquadTest::Open(const Settings& settings) {
    host::InstanceOptions options;
    options.sample_rate = settings.rate;
    options.block_size = settings.block;
    options.honour_sleep = settings.honour_sleep;
    host::Instance& instance = Make(options);
    instance.setChoice(kType, settings.type);
    instance.setChoice(kQuality, settings.quality);
    instance.setChoice(kActive, settings.active);
    instance.setChoice(kFreqMode, settings.freq_mode);
    instance.setChoice(kEngineOutput, settings.engine_output);
    instance.setChoice(kCascade, settings.cascade);
    instance.setChoice(kBalancing, settings.balancing);
    auto set_input = [&](int pin, float value, const host::Signal& signal) {
        if (signal) {
            instance.setSignal(pin, signal);
        } else {
            instance.setValue(pin, value);
        }
    };
    set_input(kPitch, settings.pitch, settings.pitch_signal);
    set_input(kRes, settings.res, settings.res_signal);
    set_input(kGain, settings.gain, settings.gain_signal);
    instance.open();
    return instance;
}

reference::Coefficients BiquadTest::At(const host::Instance& instance, int64_t clock) {
    reference::Coefficients c;
    // at() throws rather than read past the samples produced since the open.
    for (int i = 0; i < 5; ++i) c[i] = instance.output(kCoefficientPins[i]).at(static_cast<size_t>(clock));
    return c;
}

int BiquadTest::FilterFunction(const host::Instance& instance) {
    return *static_cast<const int16_t*>(instance.pin(kFunction).variable_address);
}

std::vector<std::pair<int, int>> BiquadTest::Reports(const host::Instance& instance) {
    std::vector<std::pair<int, int>> reports;
    for (const auto& report : instance.statusReports()) reports.emplace_back(report.pin, report.status);
    return reports;
}

std::vector<std::pair<int, int>> CoefficientReports(int status) {
    std::vector<std::pair<int, int>> reports;
    for (int pin : kCoefficientPins) reports.emplace_back(pin, status);
    return reports;
}

bool SameBits(const reference::Coefficients& a, const reference::Coefficients& b) {
    for (int i = 0; i < 5; ++i)
        if (static_cast<float>(a[i]) != static_cast<float>(b[i])) return false;
    return true;
}
