/*
 * Loads the oscillator library and builds ready-to-open instances of it, and supplies probe
 * wavetables and double-precision models of the pitch, drift and phase maths that the tests
 * compare output against. OscLibrary loads the library once per process. FreshLibrary copies the
 * library file under a numbered name, so a second load starts with its own library-wide state, and
 * deletes the copy after unloading it. PitchFormulas, DriftSequence and DriftModel produce the
 * increments and drift factors. AccumulatedPhases then turns those increments into the ramp-probe
 * samples that MatchesPhases expects.
 */
#include "osc_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace osc_test {

const host::ModuleLibrary& OscLibrary() {
    // A function-local static, so the library is loaded on the first call only; a failed load
    // aborts, because every test that calls this needs the library.
    static std::unique_ptr<host::ModuleLibrary> library = testing_support::LoadModule("multi_osc");
    if (!library) std::abort();
    return *library;
}

FreshLibrary::FreshLibrary() {
    // Counts copies across the whole process, so each FreshLibrary gets its own file name (suffix
    // 1, 2, ...) and two live copies never share a file.
    static int copies = 0;
    const std::string directory = host::ExecutableDirectory();
    const std::string source = host::ModuleLibraryPath(directory, "multi_osc");
    m_path = host::ModuleLibraryPath(directory, "multi_osc_fresh" + std::to_string(++copies));
    std::error_code error;
    // overwrite_existing replaces a copy with the same name left from an earlier run; a copy error
    // is reported, but the load is still attempted.
    std::filesystem::copy_file(source, m_path, std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << error.message();
    std::string why;
    m_library = host::ModuleLibrary::Load(m_path, &why);
    if (!m_library) {
        ADD_FAILURE() << why;
        // Aborts rather than continuing, since operator* would dereference a null library.
        std::abort();
    }
}

FreshLibrary::~FreshLibrary() {
    // The library is unloaded before its file is removed; removal errors are ignored.
    m_library.reset();
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

std::unique_ptr<host::Instance> MakeOscillator(const host::ModuleLibrary& library, const OscOptions& options) {
    host::InstanceOptions instance_options;
    instance_options.sample_rate = options.sample_rate;
    instance_options.block_size = options.block_size;
    instance_options.honour_sleep = options.honour_sleep;
    instance_options.send_initial_events = options.send_initial_events;
    auto osc = std::make_unique<host::Instance>(library, instance_options);
    EXPECT_TRUE(osc->valid());
    if (options.connect_link) {
        const void* tables = options.tables != nullptr ? options.tables : host::WavetableProvider::Shared().set();
        EXPECT_TRUE(host::ConnectWavetables(*osc, kLink, tables));
    }
    osc->allowScratchWrites(kScratch);
    osc->setChoice(kActive, options.active ? 1 : 0);
    return osc;
}

ProbeTables::ProbeTables(const Value& value, bool shared_by_waveforms) {
    // Layout: one table of stride floats for entry 0, then blocks of harmonics × stride floats
    // each, one table per harmonic count.
    const size_t per_waveform = static_cast<size_t>(host::kWavetableHarmonics) * host::kWavetableStride;
    const int blocks = shared_by_waveforms ? 1 : host::kWavetableEntries - 1;
    m_storage.resize(host::kWavetableStride + blocks * per_waveform);
    for (int j = 0; j < host::kWavetableStride; ++j) m_storage[j] = value(0, 1, j);
    m_set.entries[0] = m_storage.data();
    for (int waveform = 1; waveform < host::kWavetableEntries; ++waveform) {
        const int block = shared_by_waveforms ? 0 : waveform - 1;
        float* first = m_storage.data() + host::kWavetableStride + block * per_waveform;
        m_set.entries[waveform] = first;
        // With shared blocks only waveform 1 fills the block, so the value function is called only
        // with waveform 1; later entries just point at it.
        if (shared_by_waveforms && waveform > 1) continue;
        for (int n = 1; n <= host::kWavetableHarmonics; ++n)
            for (int j = 0; j < host::kWavetableStride; ++j)
                first[(n - 1) * host::kWavetableStride + j] = value(waveform, n, j);
    }
}

const float* ProbeTables::table(int waveform, int harmonics) const {
    if (waveform == 0) return m_set.entries[0];
    // Harmonic counts are 1-based: count n starts (n - 1) strides into the entry's block; entry 0
    // ignores the count.
    return m_set.entries[waveform] + static_cast<size_t>(harmonics - 1) * host::kWavetableStride;
}

const ProbeTables& RampProbe() {
    static const ProbeTables probe([](int, int, int j) { return static_cast<float>(j) / 2048.0f; }, true);
    return probe;
}

const ProbeTables& CountProbe() {
    static const ProbeTables probe(
        [](int waveform, int harmonics, int j) {
            if (waveform == 0) return 0.5f;
            const float height = static_cast<float>(1000 * waveform + harmonics);
            if (waveform >= host::kFirstPulseWavetable) return height * static_cast<float>(j) / 2048.0f;
            return height;
        },
        false);
    return probe;
}

double ReadTable(const float* table, double x) {
    const double u = std::floor(x);
    // The mask wraps the index into 0..2047, including negative x (x = -0.5 gives j = 2047). The
    // read of table[j + 1] needs entry 2048. Example: x = 2049.25 gives j = 1 and table[1] + 0.25
    // × (table[2] - table[1]).
    const auto j = static_cast<int>(static_cast<int64_t>(u) & 2047);
    return table[j] + (x - u) * (static_cast<double>(table[j + 1]) - table[j]);
}

double CircularDistance(double a, double b) {
    const double d = a - b;
    // Example: a = 0.95, b = 0.05 gives d = 0.9, floor(1.4) = 1, result -0.1.
    return d - std::floor(d + 0.5);
}

bool AllFinite(const std::vector<float>& samples) {
    for (float sample : samples)
        if (!std::isfinite(sample)) return false;
    return true;
}

// m_base is 13.75 Hz in cycles per sample; each fine pair stores a step's value and its difference
// to the next of 256 steps per octave.
PitchFormulas::PitchFormulas(float sample_rate) : m_rate(sample_rate), m_base(13.75 / sample_rate) {
    for (int j = 0; j < 256; ++j) {
        const double b = m_base * std::exp2(j / 256.0);
        m_fine_base[j] = static_cast<float>(b);
        m_fine_slope[j] = static_cast<float>(m_base * std::exp2((j + 1) / 256.0) - b);
    }
}

double PitchFormulas::Increment(float pitch, bool nearest) const {
    // 2560 fine steps per unit of pitch, where 0.1 is 1 V. Example: pitch 0.5 gives x = 1280, j =
    // 0, k = 5, so 32 × 13.75 / rate.
    const double x = static_cast<double>(pitch) * 2560.0;
    const double m = nearest ? std::nearbyint(x) : std::floor(x);  // the default mode rounds ties to even
    const double f = x - m;
    const auto steps = static_cast<int64_t>(m);
    // The double modulo keeps j in 0..255 for negative steps: steps = -1 gives j = 255 and k = -1.
    const int j = static_cast<int>(((steps % 256) + 256) % 256);
    const int k = static_cast<int>((steps - j) / 256);
    return (f * m_fine_slope[j] + m_fine_base[j]) * std::ldexp(1.0, k);
}

float PitchFormulas::PitchTableEntry(int index) const {
    // 120 entries per volt around entry 3600 = 13.75 Hz; 4200 is five octaves up, 440 Hz. The
    // exponent is rounded to float first.
    const auto exponent = static_cast<float>((index - 3600) / 120.0);
    return static_cast<float>(13.75 * std::exp2(static_cast<double>(exponent)));
}

// Example: 0.1 × 1 / (0.0001 × 44100) = 1000 / 44100, i.e. 1 V is 1000 Hz; hz_scale gives 1 Hz per
// volt likewise.
float PitchFormulas::khz_scale() const { return static_cast<float>(1.0 / (0.0001 * m_rate)); }
float PitchFormulas::hz_scale() const { return static_cast<float>(1.0 / (0.1 * m_rate)); }

float DriftSequence::Next() {
    // Unsigned arithmetic wraps, so the recurrence runs modulo 2^32.
    m_seed = m_seed * 0x0BB38435u + 0x3619636Bu;
    // Reading the state as signed makes the draw symmetric about zero.
    const auto s = static_cast<int32_t>(m_seed);
    return static_cast<float>(s * static_cast<double>(6.984919e-12f));  // 0.015 / 2^31 as a float
}

// m_blocks is at least 1 when the period is shorter than a block; the counter starts at the
// period, so the first Call draws a target.
DriftModel::DriftModel(DriftSequence& random, uint32_t period, int32_t block_size)
    : m_random(random),
      m_period(period),
      m_blocks(std::max<uint32_t>(1, period / static_cast<uint32_t>(block_size))),
      m_counter(period) {}

float DriftModel::Call(int32_t count, float depth) {
    m_counter += static_cast<uint32_t>(count);
    // On a draw the target is 1 + draw × depth, and the step covers the gap in m_blocks calls; the
    // min/max clamp below stops at the target instead of overshooting.
    if (m_counter >= m_period) {
        m_counter = 0;
        m_target = static_cast<float>(static_cast<double>(m_random.Next()) * depth + 1.0);
        m_step = std::fabs(m_target - m_current) / static_cast<float>(m_blocks);
    }
    m_current = m_current >= m_target ? std::max(m_current - m_step, m_target) : std::min(m_current + m_step, m_target);
    return m_current;
}

std::vector<double> AccumulatedPhases(double start, size_t count, const std::function<double(size_t)>& cycles_per_sample) {
    std::vector<double> phases(count);
    double phase = start;
    for (size_t k = 0; k < count; ++k) {
        // Records the phase before advancing, so sample 0 shows `start`; only the fraction is
        // kept.
        phases[k] = phase - std::floor(phase);
        phase += cycles_per_sample(k);
    }
    return phases;
}

::testing::AssertionResult MatchesPhases(const std::vector<float>& output, const std::vector<double>& phases,
                                         double tolerance) {
    if (output.size() < phases.size())
        return ::testing::AssertionFailure() << output.size() << " samples, expected " << phases.size();
    for (size_t k = 0; k < phases.size(); ++k) {
        const double error = CircularDistance(output[k], phases[k]);
        // The negated test makes a NaN sample fail.
        if (!(std::fabs(error) <= tolerance))
            return ::testing::AssertionFailure() << "sample " << k << ": phase " << output[k] << ", expected "
                                                 << phases[k] << " (off by " << error << ")";
    }
    return ::testing::AssertionSuccess();
}

std::vector<float> Slice(const std::vector<float>& samples, size_t from, size_t count) {
    // A start past the end gives an empty slice; the count is clamped at the end.
    if (from >= samples.size()) return {};
    return std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(from),
                              samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), from + count)));
}

}  // namespace osc_test
