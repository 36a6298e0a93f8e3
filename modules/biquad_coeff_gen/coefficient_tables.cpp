#include "coefficient_tables.h"

#include <cmath>
#include <limits>

namespace biquad_coeff_gen {

float s_sample_rate = 0.0f;
float s_nyquist = 0.0f;
float s_max_table_freq = 0.0f;
float s_khz_scale = 0.0f;
float s_hz_scale = 0.0f;
int32_t s_table_rate = 0;
// The rate the tables were last built from: a rate with a fraction never
// equals its integer tag, and would otherwise rebuild the same tables at
// every open.
float s_tables_built_from = 0.0f;

TableEntry s_lin_tan[kTableSize];
TableEntry s_lin_cot[kTableSize];
TableEntry s_lin_sin[kTableSize];
TableEntry s_lin_cos[kTableSize];
TableEntry s_oct_tan[kTableSize];
TableEntry s_oct_cot[kTableSize];
TableEntry s_oct_sin[kTableSize];
TableEntry s_oct_cos[kTableSize];

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLinearEntriesPerHalfTurn = 4096.0;  // entry 4096 would be the sample rate

// The octave set spans 23 octaves over 2048 entries: 89.04 entries per octave
// (2048/23 as a 32-bit float, used as a double).
constexpr double kOctaveEntriesPerOctave = 89.0434799194336;
constexpr double kOctaveBottomHz = 13.75;  // 0 V
constexpr double kOctavesBelowZeroVolts = 10.0;  // entry 0 is 13.75 Hz / 2^10

// The rate as the integer the tables are tagged with; a rate no integer can
// hold (not a number, or beyond 32 bits) is tagged 0 so that any later Open
// builds again rather than converting out of range.
int32_t IntegerRate(float sample_rate) {
    if (!(sample_rate > -2147483648.0f && sample_rate < 2147483648.0f)) return 0;
    return static_cast<int32_t>(sample_rate);
}

// The four values of one entry, rounded to float as the tables hold them.
struct EntryValues {
    float tan;
    float cot;
    float sin;
    float cos;
};

EntryValues LinearEntry(int32_t i) {
    // Entry 0 takes the values of entry 1: the cotangent of 0 Hz is infinite.
    const double j = i == 0 ? 1.0 : static_cast<double>(i);
    const double half_angle = kPi * j / kLinearEntriesPerHalfTurn;
    const double angle = kTwoPi * j / kLinearEntriesPerHalfTurn;
    const double tangent = std::tan(half_angle);
    return {static_cast<float>(tangent), static_cast<float>(1.0 / tangent), static_cast<float>(std::sin(angle)),
            static_cast<float>(std::cos(angle))};
}

EntryValues OctaveEntry(int32_t i) {
    const double nyquist = s_nyquist;
    const double rate = s_sample_rate;
    double hz = kOctaveBottomHz * std::pow(2.0, i / kOctaveEntriesPerOctave - kOctavesBelowZeroVolts);
    if (hz >= nyquist) hz = s_max_table_freq;
    const double half_angle = kPi * hz / rate;
    const double tangent = std::tan(half_angle);
    return {static_cast<float>(tangent), static_cast<float>(1.0 / tangent),
            static_cast<float>(std::sin(2.0 * half_angle)), static_cast<float>(std::cos(2.0 * half_angle))};
}

// The step is taken in double between the widened floats, exactly as an
// interpolation between two float entries would take it.
TableEntry Entry(float value, float next) {
    const double widened = value;
    return {widened, static_cast<double>(next) - widened};
}

template <class ValuesAt>
void BuildSet(TableEntry* tan, TableEntry* cot, TableEntry* sin, TableEntry* cos, ValuesAt values_at) {
    EntryValues next = values_at(0);
    for (int32_t i = 0; i < kTableSize; ++i) {
        const EntryValues here = next;
        next = i < kTableLastEntry ? values_at(i + 1) : here;
        tan[i] = Entry(here.tan, next.tan);
        cot[i] = Entry(here.cot, next.cot);
        sin[i] = Entry(here.sin, next.sin);
        cos[i] = Entry(here.cos, next.cos);
    }
}

}  // namespace

float RateForTables(float host_rate) {
    constexpr float kUnsetRate = 44100.0f;
    if (host_rate > 0.0f && host_rate <= std::numeric_limits<float>::max()) return host_rate;
    return s_sample_rate > 0.0f ? s_sample_rate : kUnsetRate;
}

void SetRateValues(float sample_rate) {
    // Opens at the rate in force only read: several instances may open at
    // once, and a value written by each of them, even the same, is a race.
    if (sample_rate == s_sample_rate) return;
    s_sample_rate = sample_rate;
    s_nyquist = s_sample_rate * 0.5f;
    s_max_table_freq = s_nyquist * 0.995f;
    // A Pitch/Freq of 1.0 is 10 kHz: `tens_of_khz` is the rate in units of
    // 10 kHz, half of it the Nyquist frequency, which lies 2048 entries up.
    const auto tens_of_khz = static_cast<float>(s_sample_rate * 0.0001);
    s_khz_scale = static_cast<float>(2048.0 / (0.5 * tens_of_khz));
    s_hz_scale = static_cast<float>(s_khz_scale * 0.001);
}

bool TablesNeedRebuild(float sample_rate) {
    return static_cast<double>(sample_rate) != static_cast<double>(s_table_rate) && sample_rate != s_tables_built_from;
}

void BuildTables(float sample_rate) {
    s_table_rate = IntegerRate(sample_rate);
    s_tables_built_from = sample_rate;
    BuildSet(s_lin_tan, s_lin_cot, s_lin_sin, s_lin_cos, LinearEntry);
    BuildSet(s_oct_tan, s_oct_cot, s_oct_sin, s_oct_cos, OctaveEntry);
}

}  // namespace biquad_coeff_gen
