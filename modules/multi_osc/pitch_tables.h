// Library-wide pitch conversion: the tables every oscillator of this library
// shares, the conversion of a pitch in volts to a phase increment, and the
// random source of the analogue drift.
//
// Only an oscillator's Open writes these, and only for a rate other than the
// one in force; the processing routines of all instances read them. The host
// never opens one instance while another of the same library processes, so
// no lock is needed. The drift's random state is the exception: processing
// on every thread advances it, atomically.
#ifndef MULTI_OSC_PITCH_TABLES_H
#define MULTI_OSC_PITCH_TABLES_H

#include <stdint.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "sample_pairs.h"

namespace multi_osc {

constexpr double kBasePitchHz = 13.75;  // 0 V in "Oct" mode: A four octaves below 220 Hz
constexpr int32_t kPitchTableSize = 7200;  // 120 entries (10 cents each) per octave, +-30 octaves
constexpr int32_t kPitchTableCentre = 3600;  // entry of 13.75 Hz
constexpr int32_t kPitchStepsPerOctave = 120;
constexpr int32_t kOctaveRange = 30;         // octaves covered below and above 13.75 Hz
constexpr int32_t kFineStepsPerOctave = 256;  // pairs of the fine exponential table
// A pitch float of 1.0 is 10 V, one octave per volt: 2560 fine steps per unit.
constexpr double kFineStepsPerUnit = 10.0 * kFineStepsPerOctave;

struct FineExpPair {
    float slope;  // increment change from this step to the next
    float base;   // increment of 13.75 Hz times 2^(step / 256)
};
struct alignas(16) WideFineExpPair {
    double slope;
    double base;
};

// ---- Library-wide values (zero at load, except the drift seed) ------------
extern float s_sample_rate;         // rate read by the latest Open of any instance
extern float s_tables_sample_rate;  // rate the pitch and fine tables were built for
extern double s_base_increment;     // cycles per sample of 13.75 Hz
extern float s_khz_scale;           // "Khz" mode: pitch float (1 V = 1000 Hz) to cycles per sample
extern float s_hz_scale;            // "Hz" mode: pitch float (1 V = 1 Hz) to cycles per sample
extern float s_pitch_table[kPitchTableSize];  // Hz, entry i = 13.75 * 2^((i - 3600) / 120)
extern float s_octave_table[2 * kOctaveRange + 1];  // entry k + 30 = 2^k
extern FineExpPair s_fine_exp_table[kFineStepsPerOctave];
// The same two tables widened to doubles (exactly: every float is a double),
// for the loops that convert two pitches at a time.
extern WideFineExpPair s_wide_fine_exp_table[kFineStepsPerOctave];
extern double s_wide_octave_table[2 * kOctaveRange + 1];
extern std::atomic<uint32_t> s_drift_seed;  // state of DriftRandom, shared by every instance

void BuildPitchTable();
void BuildExpTables();  // from the current s_base_increment
void WidenExpTables();  // the double copies of the exponential tables
// The rate-dependent steps of an oscillator's Open: base increment, tables
// (rebuilt only for a new rate) and the linear scales.
void PrepareLibraryTables(float sample_rate);
// The rate an oscillator works with: the host's when it is a positive finite
// number; otherwise (0, negative, NaN, infinite) the rate the library's
// tables were last prepared for, or 44100 Hz before any. Such a rate would
// rebuild the tables that every instance of the library reads from 0/0.
float UsableSampleRate(float host_rate);
// Next drift value in [-0.015, 0.015); one sequence for the whole library.
float DriftRandom();

enum class Rounding { kNearest, kFloor };

// Fine steps are whole numbers of 1/256 octave. Outside +-30 V the tables end:
// the steps are held to the covered range (a NaN pitch reads as the lowest).
constexpr double kLowestFineStep = -kOctaveRange * kFineStepsPerOctave;  // -30 V
constexpr double kHighestFineStep = (kOctaveRange + 1) * kFineStepsPerOctave;  // +31 V

// A fine step as an integer and as a double.
struct FineStep {
    int32_t whole;
    double value;
};

// x is already held to the tables' range, well inside 32 bits. The bias
// leaves the sum no fraction bits: a whole number next to x and its integer
// come out of one addition, without the slower conversion instructions
// (whichever way the sum rounds, the steps below settle the result).
template <Rounding kRounding>
inline FineStep RoundToFineStep(double x) {
    const double biased = x + kWholeNumberBias;
    uint64_t bits;
    std::memcpy(&bits, &biased, sizeof bits);
    FineStep step{static_cast<int32_t>(static_cast<uint32_t>(bits)), biased - kWholeNumberBias};
    const double rest = x - step.value;  // within (-1, 1)
    bool up;
    bool down;
    if (kRounding == Rounding::kFloor) {
        up = false;
        down = rest < 0.0;
    } else {  // to nearest, ties to even
        const bool odd = (step.whole & 1) != 0;
        up = rest > 0.5 || (rest == 0.5 && odd);
        down = rest < -0.5 || (rest == -0.5 && odd);
    }
    if (up) {
        ++step.whole;
        step.value += 1.0;
    } else if (down) {
        --step.whole;
        step.value -= 1.0;
    }
    return step;
}

template <Rounding kRounding>
inline int32_t RoundFineStep(double x) {
    return RoundToFineStep<kRounding>(x).whole;
}

// Phase increment in cycles per sample of pitch float v in "Oct" mode:
// 0 V = 13.75 Hz, one octave per volt. One table pair, one multiply-add and a
// power-of-two factor; no power function.
template <Rounding kRounding>
inline double PitchToIncrement(float v) {
    double x = static_cast<double>(v) * kFineStepsPerUnit;
    if (!(x >= kLowestFineStep)) x = kLowestFineStep;
    if (x > kHighestFineStep) x = kHighestFineStep;
    FineStep fine = RoundToFineStep<kRounding>(x);
    // Rounding up at the very top would leave the octave table: stay on the
    // last pair and extend its slope instead.
    if (fine.whole > kHighestFineStep - 1) fine = FineStep{static_cast<int32_t>(kHighestFineStep) - 1, kHighestFineStep - 1};
    const int32_t step = fine.whole;
    const double fraction = x - fine.value;
    const FineExpPair& pair = s_fine_exp_table[step & (kFineStepsPerOctave - 1)];
    const int32_t octave = step >> 8;  // floor(step / 256)
    return (fraction * pair.slope + pair.base) * s_octave_table[octave + kOctaveRange];
}

// The root increments of `count` pitch floats in "Oct" mode, in table units:
// units[k] = PitchToIncrement<Rounding::kFloor>(pitch[k]) * g, rounded to a
// float, computed the same way but two at a time.
void PitchesToUnits(const float* pitch, float* units, int32_t count, float g);

// The frequency in Hz of pitch float v in "Oct" mode, to the nearest 10 cents
// (120 entries per volt), for the frequency limit.
inline float PitchTableHz(float v) {
    double index = static_cast<double>(v) * (10.0 * kPitchStepsPerOctave) + kPitchTableCentre;
    if (!(index >= 0.0)) index = 0.0;
    if (index > kPitchTableSize - 1) index = kPitchTableSize - 1;
    return s_pitch_table[RoundFineStep<Rounding::kNearest>(index)];
}

}  // namespace multi_osc

#endif
