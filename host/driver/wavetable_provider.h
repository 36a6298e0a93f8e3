// The development host's wavetable provider: the band-limited tables the host
// lends a module over the link pin its declaration names ("wavetable_pin"),
// built once per host process by additive synthesis.
//
// Layout (what a module reading the set relies on): an array of 21 table addresses
// indexed by waveform number. Entry 0 ("Sine") addresses one table; entries
// 1 to 20 address the first of 256 tables that follow each other without
// gaps, table n (1 to 256) holding exactly the first n harmonics of the
// waveform. A table is 2052 floats: one cycle in entries 0 to 2047, entry 2048
// repeating entry 0 (the right-hand neighbour of entry 2047 when the
// module interpolates), entries 2049 to 2051 continuing the cycle too.
//
// The shapes (theta is the phase in radians, each wave starts at phase 0):
//   1 "Saw"       (2/pi) sum (-1)^(n+1) sin(n theta) / n: rises from 0 to +1 at half a
//                 cycle, drops to -1 and rises back to 0 (the textbook sawtooth)
//   2 "Ramp"      minus the saw: the falling ramp
//   3 "Soft Ramp" sum sin(n theta) / n^2: a ramp with rounded corners, its harmonics
//                 falling 12 dB per octave like a triangle's, so it sounds soft
//   4 "Peak Ramp" the falling ramp plus (2/pi) sum (-1)^n cos(n theta) / n: the same
//                 bright spectrum as the ramp with each harmonic shifted by 45
//                 degrees, which adds a sharp peak at the ramp's reset
//   5 "Square"    (4/pi) sum over odd n of sin(n theta) / n
//   6 "Triangle"  (8/pi^2) sum over odd n of (-1)^((n-1)/2) sin(n theta) / n^2
//   7 "Peak"      sum cos(n theta) / n^2: a parabolic wave with one cusp peak at
//                 phase 0 (mellow, with a single accent per cycle)
//   8 "Octava"    the saw's harmonics at 1, 2, 4, 8, ... 256 only: a stack of
//                 octaves, organ-like
//   9 "Cluster1"  the saw's harmonics with a formant of harmonics 3 to 7 raised
//                 (centre 5): a nasal, vowel-like tone
//  10 "Cluster2"  the same with a formant around harmonic 12 (about 8 to 16): a
//                 brighter, reedy tone
// "Saw" to "Triangle" keep their textbook amplitude (the ideal shape spans -1
// to +1; band-limited edges overshoot by the Gibbs amount). The others are
// scaled so that their 256-harmonic table peaks at 1.
//
// Pulse entries 11 ("Pulse:Saw") to 20 ("Pulse:Cluster2") hold the same
// waves at half amplitude. A reader forms a pulse wave as the
// difference of two reads Phase/PW apart, so "Pulse:Saw" gives a true pulse
// train of width Phase/PW and 1.0 peak to peak; at half amplitude the
// difference of two reads never leaves -1 to +1.
#ifndef HOST_DRIVER_WAVETABLE_PROVIDER_H
#define HOST_DRIVER_WAVETABLE_PROVIDER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Instance;
class ModuleLibrary;

inline constexpr int kWavetableEntries = 21;    // waveform numbers 0 to 20
inline constexpr int kWavetableLength = 2048;   // entries per cycle
inline constexpr int kWavetableStride = 2052;   // floats per table
inline constexpr int kWavetableHarmonics = 256;  // tables per waveform 1 to 20
inline constexpr int kFirstPulseWavetable = 11;

// What the link pin carries: the table addresses indexed by waveform number.
struct WavetableSet {
    const float* entries[kWavetableEntries];
};

// The "Waveform 1" list texts of the entries, in order.
extern const char* const kWavetableNames[kWavetableEntries];

class WavetableProvider {
public:
    // The process's one provider, built on first use (about 42 MB).
    static const WavetableProvider& Shared();

    const WavetableSet* set() const { return &m_set; }
    // The table a module reads for `waveform` limited to `harmonics`.
    const float* table(int waveform, int harmonics) const;
    std::size_t bytes() const { return m_floats * sizeof(float); }

    WavetableProvider(const WavetableProvider&) = delete;
    WavetableProvider& operator=(const WavetableProvider&) = delete;

private:
    WavetableProvider();
    // Every float is written by the constructor: no zero fill first. The
    // memory comes in large pages where the system offers them: 42 MB in
    // small ones cost ten thousand page faults, as much as a minute of a
    // render's own work.
    struct Release {
        void operator()(float* storage) const;
    };
    std::unique_ptr<float[], Release> m_storage;
    std::size_t m_floats = 0;
    WavetableSet m_set;
};

// Connects link pin `pin` of an instance to `set` (the shared provider's by
// default): writes the address into the pin's bound variable and has the host
// answer HOST_IS_CONNECTED with true. Call before the open: a module looks at
// its links then. Which pin is a module's link its declaration says
// (DeclaredWavetablePin). False when `pin` is no pin of the instance.
bool ConnectWavetables(Instance& instance, int32_t pin, const void* set);
bool ConnectWavetables(Instance& instance, int32_t pin);

// Connects the shared set to the link pin the declaration beside `library`
// names, if it names one, as every tool of the host does. False, with
// `error`, for a declaration that cannot be read or names no such pin.
bool LinkDeclaredWavetables(Instance& instance, const ModuleLibrary& library, std::string* error);

}  // namespace host

#endif
