/*
 * Builds the 21-entry wavetable set once per process by additive synthesis and lends its address
 * to a module's link pin. The constructor allocates one aligned block and stores the sine table.
 * For each plain wave it then adds harmonics 1 to 256 into a running cycle, storing each partial
 * sum as the next table of both the plain wave and its half-amplitude pulse twin.
 */
#include "wavetable_provider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef _WIN32
#include <malloc.h>
#endif

#include "declaration_file.h"
#include "instance.h"

namespace host {

const char* const kWavetableNames[kWavetableEntries] = {
    "Sine",          "Saw",           "Ramp",          "Soft Ramp",       "Peak Ramp",      "Square",
    "Triangle",      "Peak",          "Octava",        "Cluster1",        "Cluster2",       "Pulse:Saw",
    "Pulse:Ramp",    "Pulse:Soft Ramp", "Pulse:Peak Ramp", "Pulse:Square", "Pulse:Triangle", "Pulse:Peak",
    "Pulse:Octava",  "Pulse:Cluster1", "Pulse:Cluster2"};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPlainWaves = 10;            // waveforms 1 to 10; 11 to 20 are their pulse forms
constexpr double kPulseAmplitude = 0.5;    // pulse entries hold their wave at half amplitude

// Harmonic n of a wave: the amplitudes of sin(n theta) and cos(n theta).
struct Partial {
    double sine;
    double cosine;
};

double Alternating(int n) { return n % 2 == 1 ? 1.0 : -1.0; }  // (-1)^(n+1)

double Formant(int n, double centre, double width, double boost) {
    const double distance = (n - centre) / width;
    // A bump over harmonic numbers: 1 + boost at `centre`, about 1 + 0.37 * boost one `width`
    // away, near 1 far off; with boost 6 that is 7 and about 3.2.
    return 1.0 + boost * std::exp(-distance * distance);
}

// E.g. 8 & 7 is 0, so harmonic 8 is kept; 6 & 5 is 4, so harmonic 6 is dropped.
bool IsPowerOfTwo(int n) { return (n & (n - 1)) == 0; }

// The series of each plain wave (1 to 10), before scaling.
Partial HarmonicOf(int waveform, int n) {
    const double saw = 2.0 / kPi * Alternating(n) / n;
    const bool odd = n % 2 == 1;
    switch (waveform) {
        case 1:  // Saw
            return {saw, 0.0};
        case 2:  // Ramp
            return {-saw, 0.0};
        case 3:  // Soft Ramp
            return {1.0 / (double(n) * n), 0.0};
        case 4:  // Peak Ramp
            return {-saw, -saw};
        case 5:  // Square
            return {odd ? 4.0 / kPi / n : 0.0, 0.0};
        case 6:  // Triangle
            // (n / 2) % 2 gives the sign (-1)^((n-1)/2) for odd n: n = 1 and n = 5 are positive, n
            // = 3 is negative.
            return {odd ? 8.0 / (kPi * kPi) * ((n / 2) % 2 == 0 ? 1.0 : -1.0) / (double(n) * n) : 0.0, 0.0};
        case 7:  // Peak
            return {0.0, 1.0 / (double(n) * n)};
        case 8:  // Octava
            return {IsPowerOfTwo(n) ? saw : 0.0, 0.0};
        case 9:  // Cluster1
            return {saw * Formant(n, 5.0, 1.5, 6.0), 0.0};
        case 10:  // Cluster2
            return {saw * Formant(n, 12.0, 3.0, 6.0), 0.0};
        default:
            return {0.0, 0.0};
    }
}

// Waves 1, 2, 5 and 6 keep their series amplitudes; the constructor divides all the others by
// their 256-harmonic peak.
bool KeepsTextbookAmplitude(int waveform) { return waveform == 1 || waveform == 2 || waveform == 5 || waveform == 6; }

// One cycle of sin(2 pi j / 2048): harmonic n at entry j is sine[(n j) mod 2048],
// so the whole set needs no other trigonometric call.
std::vector<double> SineCycle() {
    std::vector<double> sine(kWavetableLength);
    for (int j = 0; j < kWavetableLength; ++j) sine[j] = std::sin(2.0 * kPi * j / kWavetableLength);
    return sine;
}

// Adds harmonic n, scaled by `gain`, to one cycle.
void AddHarmonic(std::vector<double>& cycle, const std::vector<double>& sine, int n, Partial partial, double gain) {
    // A harmonic with both amplitudes zero, such as an even one of the square, adds nothing and is
    // skipped.
    if (partial.sine == 0.0 && partial.cosine == 0.0) return;
    const int mask = kWavetableLength - 1;
    const int quarter = kWavetableLength / 4;
    // `at` runs through (n * j) mod 2048 by adding n each step, and the mask works because 2048 is
    // a power of two; adding a quarter cycle (512 entries) turns the sine into the cosine. E.g. n
    // = 3, j = 1000: at = 3000 & 2047 = 952.
    for (int j = 0, at = 0; j < kWavetableLength; ++j, at = (at + n) & mask)
        cycle[j] += gain * (partial.sine * sine[at] + partial.cosine * sine[(at + quarter) & mask]);
}

// Writes one table: the cycle, then entries 2048 to 2051 continuing it.
void StoreTable(float* table, const std::vector<double>& cycle, double amplitude) {
    for (int j = 0; j < kWavetableLength; ++j) table[j] = static_cast<float>(amplitude * cycle[j]);
    for (int j = kWavetableLength; j < kWavetableStride; ++j) table[j] = table[j - kWavetableLength];
}

double PeakOfFullWave(int waveform, const std::vector<double>& sine) {
    std::vector<double> cycle(kWavetableLength, 0.0);
    for (int n = 1; n <= kWavetableHarmonics; ++n) AddHarmonic(cycle, sine, n, HarmonicOf(waveform, n), 1.0);
    double peak = 0.0;
    for (double value : cycle) peak = std::max(peak, std::fabs(value));
    return peak;
}

constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

float* AllocateTables(std::size_t floats) {
    // aligned_alloc needs a size that is a multiple of its alignment, so the byte count is rounded
    // up: 10,508,292 floats are 42,033,168 bytes, which becomes 21 units of 2 MiB, or 44,040,192
    // bytes.
    const std::size_t bytes = (floats * sizeof(float) + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
#ifdef _WIN32
    void* storage = _aligned_malloc(bytes, kLargePageBytes);
#else
    void* storage = std::aligned_alloc(kLargePageBytes, bytes);
#endif
    // Neither allocator throws, so a failure is turned into the bad_alloc that a failed new would
    // give.
    if (storage == nullptr) throw std::bad_alloc();
#ifdef __linux__
    madvise(storage, bytes, MADV_HUGEPAGE);  // a hint: small pages serve as well, only slower
#endif
    return static_cast<float*>(storage);
}

}  // namespace

void WavetableProvider::Release::operator()(float* storage) const {
#ifdef _WIN32
    // Memory from _aligned_malloc must go back through _aligned_free, and memory from
    // aligned_alloc through free.
    _aligned_free(storage);
#else
    std::free(storage);
#endif
}

WavetableProvider::WavetableProvider() {
    const std::size_t per_wave = static_cast<std::size_t>(kWavetableHarmonics) * kWavetableStride;
    // One sine table plus 256 tables for each of the 10 plain and 10 pulse waves; per_wave is 256
    // * 2052 = 525,312 floats.
    m_floats = kWavetableStride + 2 * kPlainWaves * per_wave;
    m_storage.reset(AllocateTables(m_floats));
    const std::vector<double> sine = SineCycle();

    float* sine_table = m_storage.get();
    StoreTable(sine_table, sine, 1.0);
    m_set.entries[0] = sine_table;

    for (int waveform = 1; waveform <= kPlainWaves; ++waveform) {
        float* plain = m_storage.get() + kWavetableStride + (waveform - 1) * per_wave;
        // The pulse waves lie in the second half of the block, ten waves after their plain twins.
        float* pulse = plain + kPlainWaves * per_wave;
        m_set.entries[waveform] = plain;
        m_set.entries[waveform + kPlainWaves] = pulse;

        // The gain is fixed before accumulating, so every partial table of a wave is scaled alike,
        // and table 256 of a rescaled wave peaks at 1.
        const double gain = KeepsTextbookAmplitude(waveform) ? 1.0 : 1.0 / PeakOfFullWave(waveform, sine);
        // Table n is table n - 1 plus harmonic n.
        std::vector<double> cycle(kWavetableLength, 0.0);
        for (int n = 1; n <= kWavetableHarmonics; ++n) {
            AddHarmonic(cycle, sine, n, HarmonicOf(waveform, n), gain);
            StoreTable(plain + (n - 1) * kWavetableStride, cycle, 1.0);
            StoreTable(pulse + (n - 1) * kWavetableStride, cycle, kPulseAmplitude);
        }
    }
}

const WavetableProvider& WavetableProvider::Shared() {
    // A function-local static is built on the first call, and C++ runs that initialisation once
    // even when first callers race.
    static const WavetableProvider provider;
    return provider;
}

const float* WavetableProvider::table(int waveform, int harmonics) const {
    if (waveform < 0 || waveform >= kWavetableEntries) return nullptr;
    if (waveform == 0) return m_set.entries[0];
    // Out-of-range counts are clamped: 0 gives table 1 and 300 gives table 256; waveform 0 has one
    // table whatever the count.
    harmonics = std::min(std::max(harmonics, 1), kWavetableHarmonics);
    return m_set.entries[waveform] + static_cast<std::size_t>(harmonics - 1) * kWavetableStride;
}

bool ConnectWavetables(Instance& instance, int32_t pin, const void* set) {
    if (pin < 0 || static_cast<size_t>(pin) >= instance.pins().size()) return false;
    instance.setAddress(pin, set);
    instance.setConnected(pin, true);
    return true;
}

bool ConnectWavetables(Instance& instance, int32_t pin) {
    return ConnectWavetables(instance, pin, WavetableProvider::Shared().set());
}

bool LinkDeclaredWavetables(Instance& instance, const ModuleLibrary& library, std::string* error) {
    std::string path;
    const std::optional<Json> declaration = DeclarationBeside(library, &path, error);
    // `error` must point to a string; when no declaration comes back, the result is true only if
    // `error` was left empty.
    if (!declaration) return error->empty();
    try {
        const int32_t pin = DeclaredWavetablePin(*declaration, instance.pins());
        // A negative pin is taken as no link to make, and the result is true.
        return pin < 0 || ConnectWavetables(instance, pin);
    } catch (const DeclarationFault& fault) {
        *error = path + ": \"" + fault.key + "\": " + fault.what();
        return false;
    }
}

}  // namespace host
