// From a Pitch/Freq sample to interpolated table values: the position rule of
// each frequency mode, the clamp that keeps every read inside the tables, and
// the readers that give a filter formula its W, or its sine and cosine.
#ifndef BIQUAD_COEFF_GEN_TABLE_READING_H
#define BIQUAD_COEFF_GEN_TABLE_READING_H

#include <stdint.h>

#include <cmath>

#include "coefficient_tables.h"

namespace biquad {

// The four tables of one frequency mode.
struct TableSet {
    const float* tan;
    const float* cot;
    const float* sin;
    const float* cos;
};

// A position between two entries: read entry `index` and the next one.
struct TablePosition {
    int32_t index;
    double fraction;
};

// Positions from 2047 up read entry 2047 as it stands: the highest cutoff
// below Nyquist that the tables hold (22039 Hz at 44.1 kHz; the ceiling of
// 0.995 x Nyquist in Oct mode). From 2048 up there is no next entry (a cutoff
// at or above the Nyquist frequency, above 13 V in Oct mode, or an infinite
// or undefined Pitch/Freq). Between 2047 and 2048 the next entry is the
// Nyquist one, whose tangent is tan(pi/2), about 1.6e16: a straight line
// towards it would make W billions of times too large and, like the Nyquist
// entry itself, put the poles of the low- and high-pass sections on the
// unit circle.
constexpr double kHighestSafePosition = kTableLastEntry - 1;

inline TablePosition PositionInTables(double x) {
    // Written so that a NaN fails the test and is replaced too.
    if (!(x < kHighestSafePosition)) x = kHighestSafePosition;
    const auto index = static_cast<int32_t>(x);  // truncation: x is never negative
    return {index, x - index};
}

inline double Interpolate(const float* table, TablePosition position) {
    const double low = table[position.index];
    const double high = table[position.index + 1];
    return low + position.fraction * (high - low);
}

// Khz and Hz modes: the sign is ignored; `freq_scale` gives entries per unit.
struct LinearCutoff {
    static TableSet Tables() { return {s_lin_tan, s_lin_cot, s_lin_sin, s_lin_cos}; }
    static double Position(float value, float freq_scale) { return std::fabs(static_cast<double>(value)) * freq_scale; }
};

// Oct mode: 1 V per octave counted from -10 V, 89.04 entries per octave, so
// 890.43 entries per unit (20480/23 as a 32-bit float). 0 V = 13.75 Hz sits
// at entry 890.43, 5 V = 440 Hz at 1335.65.
struct OctaveCutoff {
    static constexpr double kEntriesPerUnit = 890.4347534179688;
    static TableSet Tables() { return {s_oct_tan, s_oct_cot, s_oct_sin, s_oct_cos}; }
    static double Position(float value, float /*freq_scale*/) {
        return std::fabs(1.0 + static_cast<double>(value)) * kEntriesPerUnit;
    }
};

// What a filter formula reads at the cutoff: one interpolated value, or two
// for the types built from the sine and cosine.
struct ReadTan {
    using Value = double;
    static Value Read(const TableSet& tables, TablePosition at) { return Interpolate(tables.tan, at); }
};

struct ReadCot {
    using Value = double;
    static Value Read(const TableSet& tables, TablePosition at) { return Interpolate(tables.cot, at); }
};

struct ReadCos {
    using Value = double;
    static Value Read(const TableSet& tables, TablePosition at) { return Interpolate(tables.cos, at); }
};

struct SinCos {
    double sn;
    double cs;
};

struct ReadSinCos {
    using Value = SinCos;
    static Value Read(const TableSet& tables, TablePosition at) {
        return {Interpolate(tables.sin, at), Interpolate(tables.cos, at)};
    }
};

}  // namespace biquad

#endif
