// The library-wide rate values and the eight trigonometric lookup tables that
// every instance of the coefficient generator reads. Only Open writes them.
#ifndef BIQUAD_COEFF_GEN_COEFFICIENT_TABLES_H
#define BIQUAD_COEFF_GEN_COEFFICIENT_TABLES_H

#include <stdint.h>

namespace biquad_coeff_gen {

// Entries 0 to 2048: the linear set ends at the Nyquist frequency (entry 2048).
constexpr int32_t kTableLastEntry = 2048;
constexpr int32_t kTableSize = kTableLastEntry + 1;

// Rate values, rewritten by every Open.
extern float s_sample_rate;     // Hz
extern float s_nyquist;         // Hz
extern float s_max_table_freq;  // Hz: the octave set's ceiling, just below Nyquist
extern float s_khz_scale;       // table entries per unit of Pitch/Freq (1.0 = 10 kHz)
extern float s_hz_scale;        // table entries per unit of Pitch/Freq (1.0 = 10 Hz)

// Integer sample rate the tables were last built for; 0 until the first build.
extern int32_t s_table_rate;

// One table entry as the interpolation reads it: the entry's value and the
// step to the next entry, both as doubles. The values are computed in double,
// rounded to float, and widened back: the step is the difference of the two
// widened floats, so a read costs one 16-byte load and no conversion. The
// last entry has no next one; its step is 0 and is never read.
struct alignas(16) TableEntry {
    double value;
    double step;
};

// Linear set: entry i stands for i x rate / 4096 Hz (entry 0 repeats entry 1,
// where the cotangent would be infinite).
extern TableEntry s_lin_tan[kTableSize];  // tan(pi f / rate)
extern TableEntry s_lin_cot[kTableSize];  // 1 / tan(pi f / rate)
extern TableEntry s_lin_sin[kTableSize];  // sin(2 pi f / rate)
extern TableEntry s_lin_cos[kTableSize];  // cos(2 pi f / rate)

// Octave set: entry i stands for 13.75 x 2^(i / 89.04 - 10) Hz, held at
// s_max_table_freq from the Nyquist frequency up.
extern TableEntry s_oct_tan[kTableSize];
extern TableEntry s_oct_cot[kTableSize];
extern TableEntry s_oct_sin[kTableSize];
extern TableEntry s_oct_cos[kTableSize];

// The rate an Open builds its rate values and tables for: the host's rate
// when it is a positive finite number. Any other (0, -0.0, negative, NaN,
// infinite) must not replace what the other instances of the library are
// reading: the instance takes the rate the library last used instead, or
// 44100 Hz (the rate a module assumes when the host sends none) when no
// instance has opened at a usable rate yet.
float RateForTables(float host_rate);

// Sets the rate values for `sample_rate` (Hz).
void SetRateValues(float sample_rate);

// True when the tables were built for a different rate than `sample_rate`;
// the comparison is exact against the integer rate of the last build.
bool TablesNeedRebuild(float sample_rate);

// Fills all eight tables in double precision from the rate values and tags
// them with `sample_rate` truncated to an integer (s_table_rate). Uses the
// standard trigonometric functions: Open only, never while processing.
void BuildTables(float sample_rate);

}  // namespace biquad_coeff_gen

#endif
