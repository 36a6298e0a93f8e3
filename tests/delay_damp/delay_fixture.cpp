/*
 * Supplies the delay tests with helpers: Delay_Time values and per-mode scale factors, impulse and
 * noise inputs, and a double-precision model of the damped delay line. ReferenceDelay::Step writes
 * each input into a circular line whose write index falls by one per sample, reads behind it, and,
 * with the feedback path, overwrites the slot with the damped feedback. ExpectedSettleClock turns
 * the model's output into the clock at which Dly_Out should settle. DelayTest builds host
 * instances with every pin written before open.
 */
#include "delay_fixture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace delay_test {

// Nudges the float nearest samples/10 one step at a time away from zero until ten times it
// truncates to `samples`, because a float just below the decimal would truncate one sample short.
float WholeSamplesValue(int64_t samples) {
    float value = static_cast<float>(static_cast<double>(samples) / 10.0);
    const float away = samples >= 0 ? INFINITY : -INFINITY;
    while (std::trunc(static_cast<double>(value) * 10.0) != static_cast<double>(samples))
        value = std::nextafter(value, away);
    return value;
}

// Rounded to float before widening back, so the factor carries float rounding.
double SecondsFactor(float sample_rate) { return static_cast<float>(10.0 * sample_rate); }

double MillisecondsFactor(float sample_rate) {
    return static_cast<float>(0.01L * static_cast<long double>(sample_rate));
}

host::Signal Impulse(int64_t clock, float height) {
    return [clock, height](int64_t now) { return now == clock ? height : 0.0f; };
}

// The unsigned wraparound gives the generator its modulo 2^32; the top 24 bits over 2^23, less 1,
// fall from -1 up to just under 1.
host::Signal NoiseBurst(int64_t length, uint32_t seed) {
    std::vector<float> samples(static_cast<size_t>(length));
    uint32_t state = seed;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<float>(static_cast<double>(state >> 8) / 8388608.0 - 1.0);
    }
    return [samples](int64_t now) {
        return now >= 0 && now < static_cast<int64_t>(samples.size()) ? samples[static_cast<size_t>(now)] : 0.0f;
    };
}

// The double modulo maps negative positions into range: with length 256, position -1 reads slot
// 255.
double ReferenceDelay::At(int64_t position) const {
    const auto length = static_cast<int64_t>(m_line.size());
    return m_line[static_cast<size_t>(((position % length) + length) % length)];
}

// The write index falls by one each sample, so slot write+whole holds the input from `whole`
// samples ago, and writing first makes a delay of 0 return the input itself. Example: a delay of
// 2.5 reads 2 and 3 samples back and takes their mean.
double ReferenceDelay::Step(double input, const Controls& controls) {
    const auto length = static_cast<int64_t>(m_line.size());
    const int64_t write = ((m_write % length) + length) % length;
    m_line[static_cast<size_t>(write)] = input;
    const double whole = std::trunc(controls.delay_samples);
    const double fraction = controls.delay_samples - whole;
    const auto newer = write + static_cast<int64_t>(whole);
    double delayed = At(newer);
    if (controls.interpolate) delayed += fraction * (At(newer + 1) - delayed);
    if (controls.feedback_path) {
        // Damping 0 makes the filter follow the delayed sample; damping 1 leaves it unchanged,
        // frozen.
        m_filter = delayed - (delayed - m_filter) * controls.damping;
        if (!(std::fabs(m_filter) >= FLT_MIN)) m_filter = 0.0;  // below the smallest normal float, or NaN
        // The feedback guard: what falls below the last bit of 1e-5 is lost.
        const double guard = 1e-5f;
        // Subtracting and adding the guard rounds the product to the spacing of doubles near 1e-5,
        // so an echo of 5e-24 becomes 0 while one of 5e-19 survives.
        m_line[static_cast<size_t>(write)] = ((m_filter * controls.feedback - guard) + guard) + input;
    } else {
        // Without the feedback path the filter state is dropped, so feedback that returns later
        // starts it from 0.
        m_filter = 0.0;
    }
    --m_write;
    return delayed;
}

void ReferenceDelay::Clear() {
    std::fill(m_line.begin(), m_line.end(), 0.0);
    m_filter = 0.0;
}

std::optional<int64_t> ExpectedSettleClock(const std::vector<double>& output, int64_t watch_from, int64_t reload,
                                           int64_t block_size, int64_t counted) {
    int64_t countdown = reload;
    // Rounds up to a block boundary: watch_from 100 with blocks of 64 starts at 128.
    const int64_t first = (watch_from + block_size - 1) / block_size * block_size;
    for (int64_t block = first; block + block_size <= static_cast<int64_t>(output.size()); block += block_size) {
        bool quiet = true;
        for (int64_t i = block; i < block + block_size; ++i)
            if (std::fabs(output[static_cast<size_t>(i)]) > kSettleThreshold) quiet = false;
        if (!quiet) {
            countdown = reload;
            continue;
        }
        countdown -= counted;
        // Example: reload 128, counted 64, quiet from 128: the countdown reaches 0 after the
        // second block, giving 256.
        if (countdown <= 0) return block + block_size;
    }
    return std::nullopt;
}

void DelayTest::SetUp() {
    m_library = testing_support::LoadModule("delay_damp");
    ASSERT_TRUE(m_library);
}

std::unique_ptr<host::Instance> DelayTest::Make(const DelaySettings& settings) {
    host::InstanceOptions options;
    options.sample_rate = settings.sample_rate;
    options.block_size = settings.block_size;
    options.honour_sleep = settings.honour_sleep;
    auto instance = std::make_unique<host::Instance>(*m_library, options);
    EXPECT_TRUE(instance->valid());
    instance->setChoice(kMode, settings.mode);
    instance->setChoice(kActive, settings.active);
    instance->setChoice(kMaxDelay, settings.max_delay);
    instance->setChoice(kTimeMode, settings.time_mode);
    instance->setChoice(kSleepMode, settings.sleep_mode);
    instance->setChoice(kMonoMode, settings.mono_mode);
    instance->setValue(kAudioIn, settings.audio);
    instance->setValue(kDelayTime, settings.delay_time);
    instance->setValue(kFeedback, settings.feedback);
    instance->setValue(kDamping, settings.damping);
    return instance;
}

std::unique_ptr<host::Instance> DelayTest::Open(const DelaySettings& settings) {
    auto instance = Make(settings);
    instance->open();
    return instance;
}

std::vector<std::pair<int32_t, int64_t>> OutputReports(const host::Instance& instance) {
    std::vector<std::pair<int32_t, int64_t>> reports;
    for (const auto& report : instance.statusReports())
        if (report.pin == kDelayOut) reports.emplace_back(report.status, report.from_clock);
    return reports;
}

std::vector<int64_t> SleepClocks(const host::Instance& instance) {
    std::vector<int64_t> clocks;
    for (const auto& call : instance.callsOf(HOST_SLEEP)) clocks.push_back(call.clock);
    return clocks;
}

}  // namespace delay_test
