// From a Pitch/Freq sample to interpolated table values: the position rule of
// each frequency mode, the clamp that keeps every read inside the tables, and
// the readers that give a filter formula its W, or its sine and cosine.
#ifndef BIQUAD_COEFF_GEN_TABLE_READING_H
#define BIQUAD_COEFF_GEN_TABLE_READING_H

#include <stdint.h>

#include <cmath>

#include "coefficient_tables.h"
#include "double_pair.h"

namespace biquad_coeff_gen {

// The four tables of one frequency mode.
struct TableSet {
    const TableEntry* tan;
    const TableEntry* cot;
    const TableEntry* sin;
    const TableEntry* cos;
};

// A position between two entries: read entry `index` and the next one.
struct TablePosition {
    int32_t index;
    double fraction;
};

// The positions of two consecutive samples, their entries as byte offsets
// into a table.
struct TablePositionPair {
    uint32_t first_offset;
    uint32_t second_offset;
    DoublePair fraction;
};

constexpr int kEntryShift = 4;  // log2 of the bytes of one entry
static_assert(sizeof(TableEntry) == 1u << kEntryShift, "an entry is a value and a step, 16 bytes");

// Where reads stop at the top of the tables. The last entry, 2048, is the
// Nyquist frequency in the linear set (the octave set holds its ceiling of
// 0.995 x Nyquist there): every Pitch/Freq beyond it, an infinite one and a
// NaN read at the highest position their table allows.
//
// The tangent tables hold at entry 2047 (22039 Hz at 44.1 kHz in the linear
// set): the next entry is tan(pi/2), about 1.6e16, and a straight line
// towards it would make W billions of times too large and, like the Nyquist
// entry itself, put the poles of the sections that read it on the unit
// circle.
constexpr double kTangentTopPosition = kTableLastEntry - 1;
// The cotangent, sine and cosine tables interpolate on through the last step,
// to 1/4096 of a step short of the Nyquist entry (0.003 Hz below Nyquist at
// 44.1 kHz). At the entry itself the cotangent and the sine are about 1e-16,
// and the low-pass, notch and all-pass sections computed in double lie on
// the circle at z = -1; 1/4096 of a step down they lie inside it by some
// 1e-8 or more, which the rounding of b1 and b2 (pole_rounding.h) keeps.
constexpr double kTopPosition = kTableLastEntry - 1.0 / 4096.0;

// A position inside [0, top], from an x that is never negative (each
// cutoff's Position is a magnitude times a non-negative scale): an x past the
// top, an infinite one and a NaN read at the top (minpd and the comparison
// return the limit unless x compares below it). The integer part is then
// taken by truncation.
inline TablePosition PositionInTables(double x, double top) {
    x = BelowOr(x, top);
    const auto index = static_cast<int32_t>(x);
    return {index, x - index};
}

inline TablePositionPair PositionInTables(DoublePair x, double top) {
    x = BelowOr(x, top);
    const __m128i index = _mm_cvttpd_epi32(x.v);
    const DoublePair fraction = x - DoublePair{_mm_cvtepi32_pd(index)};
#if defined(__x86_64__)
    // Both indices in one move to a general register, and scaled to byte
    // offsets there with one shift: an index below 2048 moves no bit across
    // into the other half.
    const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(index)) << kEntryShift;
    return {static_cast<uint32_t>(both), static_cast<uint32_t>(both >> 32), fraction};
#else
    return {static_cast<uint32_t>(_mm_cvtsi128_si32(index)) << kEntryShift,
            static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))) << kEntryShift, fraction};
#endif
}

inline double Interpolate(const TableEntry* table, TablePosition position) {
    const TableEntry& entry = table[position.index];
    return entry.value + position.fraction * entry.step;
}

// One 16-byte load per sample: interleaved, the two entries give the two
// values, then the two steps.
inline DoublePair Interpolate(const TableEntry* table, const TablePositionPair& position) {
    const char* bytes = reinterpret_cast<const char*>(table);
    const __m128d first = _mm_load_pd(reinterpret_cast<const double*>(bytes + position.first_offset));
    const __m128d second = _mm_load_pd(reinterpret_cast<const double*>(bytes + position.second_offset));
    const DoublePair value{_mm_unpacklo_pd(first, second)};
    const DoublePair step{_mm_unpackhi_pd(first, second)};
    return value + position.fraction * step;
}

// Khz and Hz modes: the sign is ignored; `freq_scale` gives entries per unit.
// `value` is the Pitch/Freq sample widened to double. The scale, positive
// by the rate values, is taken as a magnitude too, so that no position is
// ever negative whatever it holds (a constant of the loop: no cost per
// sample).
struct LinearCutoff {
    static TableSet Tables() { return {s_lin_tan, s_lin_cot, s_lin_sin, s_lin_cos}; }
    template <class T>
    static T Position(T value, float freq_scale) {
        return Abs(value) * Abs(static_cast<double>(freq_scale));
    }
};

// Oct mode: 1 V per octave counted from -10 V, 89.04 entries per octave, so
// 890.43 entries per unit (20480/23 as a 32-bit float). 0 V = 13.75 Hz sits
// at entry 890.43, 5 V = 440 Hz at 1335.65.
struct OctaveCutoff {
    static constexpr double kEntriesPerUnit = 890.4347534179688;
    static TableSet Tables() { return {s_oct_tan, s_oct_cot, s_oct_sin, s_oct_cos}; }
    template <class T>
    static T Position(T value, float /*freq_scale*/) {
        return Abs(1.0 + value) * kEntriesPerUnit;
    }
};

// What a filter formula reads at the cutoff: one interpolated value, or two
// for the types built from the sine and cosine; a double for one position, a
// pair for two.
struct ReadTan {
    static constexpr double kTop = kTangentTopPosition;
    template <class Position>
    static auto Read(const TableSet& tables, const Position& at) {
        return Interpolate(tables.tan, at);
    }
};

struct ReadCot {
    static constexpr double kTop = kTopPosition;
    template <class Position>
    static auto Read(const TableSet& tables, const Position& at) {
        return Interpolate(tables.cot, at);
    }
};

struct ReadCos {
    static constexpr double kTop = kTopPosition;
    template <class Position>
    static auto Read(const TableSet& tables, const Position& at) {
        return Interpolate(tables.cos, at);
    }
};

template <class T>
struct SinCos {
    T sn;
    T cs;
};

struct ReadSinCos {
    static constexpr double kTop = kTopPosition;
    template <class Position>
    static auto Read(const TableSet& tables, const Position& at) {
        using T = decltype(Interpolate(tables.sin, at));
        return SinCos<T>{Interpolate(tables.sin, at), Interpolate(tables.cos, at)};
    }
};

}  // namespace biquad_coeff_gen

#endif
