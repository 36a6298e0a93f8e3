// Shared helpers of the oscillator tests: the loaded library, instances wired
// to a wavetable set, probe tables whose content tells what was read, and the
// pitch formulas computed here in double precision.
#ifndef TESTS_MULTI_OSC_OSC_FIXTURE_H
#define TESTS_MULTI_OSC_OSC_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "instance.h"
#include "module_fixture.h"
#include "wavetable_provider.h"

namespace osc_test {

// The oscillator's pins in their fixed order (the description test checks
// these against the names).
enum Pin : int {
    kRootPitch = 0,
    kPitchRef = 1,
    kDriftDepth = 2,
    kDriftRate = 3,
    kSync = 4,
    kSyncAccuracy = 5,
    kWaveOut = 6,
    kWaveform1 = 7,
    kHarmonics1 = 11,
    kLevel1 = 15,
    kTuning1 = 19,
    kPhasePw1 = 23,
    kActiveWaves = 27,
    kWaveQuality = 28,
    kFreqLimit = 29,
    kLimitSystem = 30,
    kRemoveRoot = 31,
    kPitchMode = 32,
    kModAccuracy = 33,
    kHold = 34,
    kActive = 35,
    kScratch = 36,
    kLink = 37,
};
inline int Waveform(int wave) { return kWaveform1 + wave - 1; }  // waves numbered 1 to 4
inline int Harmonics(int wave) { return kHarmonics1 + wave - 1; }
inline int Level(int wave) { return kLevel1 + wave - 1; }
inline int Tuning(int wave) { return kTuning1 + wave - 1; }
inline int PhasePw(int wave) { return kPhasePw1 + wave - 1; }

using testing_support::Volts;

// The library loaded once for the whole test program (its library-wide
// tables and random state are shared by every test that uses it).
const host::ModuleLibrary& OscLibrary();
// A private copy of the library, loaded under another file name: its
// library-wide state is fresh (the drift random sequence starts anew).
class FreshLibrary {
public:
    FreshLibrary();
    ~FreshLibrary();
    const host::ModuleLibrary& operator*() const { return *m_library; }

private:
    std::string m_path;
    std::unique_ptr<host::ModuleLibrary> m_library;
};

struct OscOptions {
    float sample_rate = 44100.0f;
    int32_t block_size = 64;
    const void* tables = nullptr;  // null: the shared provider's set
    bool connect_link = true;
    bool active = true;            // "Active" ON before open
    bool honour_sleep = true;
    bool send_initial_events = true;
};

// An oscillator instance ready to open: link pin connected to `tables`,
// "Active" set, the scratch pin exempt from the write check. Set further
// values, then open().
std::unique_ptr<host::Instance> MakeOscillator(const host::ModuleLibrary& library, const OscOptions& options = {});

// A wavetable set built from a value function (waveform, harmonics, entry).
// Entries 1 to 20 get 256 tables each; entry 0 one.
class ProbeTables {
public:
    using Value = std::function<float(int waveform, int harmonics, int entry)>;
    // shared_by_waveforms: entries 1 to 20 all point at one block of tables.
    ProbeTables(const Value& value, bool shared_by_waveforms);
    const void* set() const { return &m_set; }
    const float* table(int waveform, int harmonics) const;

private:
    std::vector<float> m_storage;
    host::WavetableSet m_set;
};

// Every table a ramp, T[j] = j / 2048 with T[2048] = 1: a plain wave's
// output is then the fraction of its read position, i.e. its phase.
const ProbeTables& RampProbe();
// Plain tables constant 1000 * waveform + harmonics; the sine table 0.5; the
// pulse entries ramps of that height, (1000 * waveform + harmonics) * j / 2048.
const ProbeTables& CountProbe();

// Read(T, x) as the oscillator defines it, written here from the definition.
double ReadTable(const float* table, double x);
// a - b reduced to [-0.5, 0.5): the distance of two phases on the circle.
double CircularDistance(double a, double b);
// Whether every sample is a finite number.
bool AllFinite(const std::vector<float>& samples);

// The pitch tables and conversions computed here from their formulas.
class PitchFormulas {
public:
    explicit PitchFormulas(float sample_rate);
    double IncrementNearest(float pitch) const { return Increment(pitch, true); }
    double IncrementFloor(float pitch) const { return Increment(pitch, false); }
    float PitchTableEntry(int index) const;
    float khz_scale() const;
    float hz_scale() const;

private:
    double Increment(float pitch, bool nearest) const;
    float m_rate;
    double m_base;
    float m_fine_base[256];
    float m_fine_slope[256];
};

// The drift random sequence from its load-time seed, written here from the
// generator's definition.
class DriftSequence {
public:
    float Next();

private:
    uint32_t m_seed = 554284u;
};

// The drift factor as the drift algorithm gives it, call by call, starting
// right after a rate notification (a new target in the first call).
class DriftModel {
public:
    DriftModel(DriftSequence& random, uint32_t period, int32_t block_size);
    float Call(int32_t count, float depth);  // one rendering call; returns D
    void DrawOnNextCall() { m_counter = m_period; }  // "Active" off
    void DepthToZero() { m_current = 1.0f; }         // a static depth of 0 V

private:
    DriftSequence& m_random;
    uint32_t m_period;
    uint32_t m_blocks;
    uint32_t m_counter;
    float m_current = 1.0f, m_target = 1.0f, m_step = 0.0f;
};

// Phases of a wave that starts at `start` cycles and advances by
// cycles_per_sample(k) after sample k, for `count` samples.
std::vector<double> AccumulatedPhases(double start, size_t count, const std::function<double(size_t)>& cycles_per_sample);
// Checks ramp-probe output (a plain wave at level 1 reads its own phase)
// against expected phases, on the circle.
::testing::AssertionResult MatchesPhases(const std::vector<float>& output, const std::vector<double>& phases,
                                         double tolerance = 2e-7);

// The samples of an output from `from` on, `count` long.
std::vector<float> Slice(const std::vector<float>& samples, size_t from, size_t count);

}  // namespace osc_test

#endif
