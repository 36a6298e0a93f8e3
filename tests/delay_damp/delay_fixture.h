// Drives the delay_damp library through the development host, and models
// the damped delay line independently, sample by sample, in double precision.
#ifndef TESTS_DELAY_DAMP_DELAY_FIXTURE_H
#define TESTS_DELAY_DAMP_DELAY_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "instance.h"
#include "module_fixture.h"

namespace delay_test {

// Pin indices as users' patches store them.
enum Pin {
    kAudioIn = 0,
    kDelayTime = 1,
    kFeedback = 2,
    kDamping = 3,
    kMode = 4,
    kActive = 5,
    kDelayOut = 6,
    kMaxDelay = 7,
    kTimeMode = 8,
    kSleepMode = 9,
    kMonoMode = 10,
    kGate = 11,
};
enum { kStaticTime = 0, kModulatedTime = 1 };
enum { kSeconds = 0, kMilliseconds = 1, kSamples = 2 };
enum { kOff = 0, kOn = 1 };

constexpr double kSettleThreshold = 1e-14;
constexpr int64_t kLineLength = 256;  // the default settings' line: Max Delay "0.005 (256sm)" at 48 kHz

// Pin settings written before the open; the host then notifies them all.
struct DelaySettings {
    float sample_rate = 48000.0f;
    int32_t block_size = 64;
    int32_t mode = kStaticTime;
    int32_t active = kOn;
    int32_t max_delay = 11;  // "0.005 (256sm)": 256 samples at 48 kHz
    int32_t time_mode = kSamples;
    int32_t sleep_mode = kOff;
    int32_t mono_mode = 0;
    float audio = 0.0f;
    float delay_time = 0.0f;  // pin values: 1.0 is 10 V
    float feedback = 0.0f;
    float damping = 0.0f;
    bool honour_sleep = true;
};

// The Delay_Time value that "Samples" mode (10 samples per unit) reads as
// exactly `samples` whole samples after truncation toward zero.
float WholeSamplesValue(int64_t samples);

// Samples per unit of Delay_Time, from the time-mode formulas.
double SecondsFactor(float sample_rate);       // 10 x rate, as a float
double MillisecondsFactor(float sample_rate);  // 0.01 x rate at extended precision, as a float

// A signal that is `height` at `clock` and 0 elsewhere.
host::Signal Impulse(int64_t clock, float height = 1.0f);
// Fixed-seed noise in -1..1 for `length` samples, then silence.
host::Signal NoiseBurst(int64_t length, uint32_t seed);

// The damped delay line as described: write the input, read the delayed
// sample (interpolated toward the older neighbour), then, with the feedback
// path, replace the slot by the damped sample times feedback, less and plus
// the 1e-5 guard, plus input. A filter state below the smallest normal
// float, or not a number, is 0.
class ReferenceDelay {
public:
    explicit ReferenceDelay(int64_t length) : m_line(static_cast<size_t>(length), 0.0) {}
    struct Controls {
        double delay_samples;
        bool interpolate;
        bool feedback_path;
        double feedback;
        double damping;
    };
    double Step(double input, const Controls& controls);
    void Clear();  // the poly reset: line and filter to 0

private:
    double At(int64_t position) const;
    std::vector<double> m_line;
    int64_t m_write = 0;
    double m_filter = 0.0;
};

// The clock from which Dly_Out should be reported settled, worked out from
// the expected output: the watch starts at the first block that begins at or
// after `watch_from`; a block with a sample further than 1e-14 from 0
// restarts the count at `reload`, a quiet block takes `counted` samples off.
std::optional<int64_t> ExpectedSettleClock(const std::vector<double>& output, int64_t watch_from, int64_t reload,
                                           int64_t block_size, int64_t counted);

class DelayTest : public ::testing::Test {
protected:
    void SetUp() override;
    // An instance with the settings written, not yet open.
    std::unique_ptr<host::Instance> Make(const DelaySettings& settings);
    // The same, opened.
    std::unique_ptr<host::Instance> Open(const DelaySettings& settings);

    std::unique_ptr<host::ModuleLibrary> m_library;
};

// Reports from the module for Dly_Out, as (status, from clock).
std::vector<std::pair<int32_t, int64_t>> OutputReports(const host::Instance& instance);
// Clocks of the processing calls in which the module asked to sleep.
std::vector<int64_t> SleepClocks(const host::Instance& instance);

}  // namespace delay_test

#endif
