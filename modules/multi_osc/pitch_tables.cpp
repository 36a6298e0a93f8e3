#include "pitch_tables.h"

#include <atomic>
#include <cstring>
#include <limits>

namespace multi_osc {

float s_sample_rate = 0.0f;
float s_tables_sample_rate = 0.0f;  // 0 at load: the first Open always builds
double s_base_increment = 0.0;
float s_khz_scale = 0.0f;
float s_hz_scale = 0.0f;
float s_pitch_table[kPitchTableSize];
float s_octave_table[2 * kOctaveRange + 1];
FineExpPair s_fine_exp_table[kFineStepsPerOctave];
WideFineExpPair s_wide_fine_exp_table[kFineStepsPerOctave];
double s_wide_octave_table[2 * kOctaveRange + 1];
std::atomic<uint32_t> s_drift_seed{0x0008752Cu};

void BuildPitchTable() {
    for (int32_t i = 0; i < kPitchTableSize; ++i) {
        const auto exponent = static_cast<float>((i - kPitchTableCentre) * (1.0 / kPitchStepsPerOctave));
        s_pitch_table[i] = static_cast<float>(kBasePitchHz * std::pow(2.0, static_cast<double>(exponent)));
    }
}

void BuildExpTables() {
    for (int32_t k = 0; k <= kOctaveRange; ++k) {
        const double power = static_cast<double>(int64_t{1} << k);
        s_octave_table[kOctaveRange + k] = static_cast<float>(power);
        s_octave_table[kOctaveRange - k] = static_cast<float>(1.0 / power);
    }
    const double q = s_base_increment;
    for (int32_t j = 0; j < kFineStepsPerOctave; ++j) {
        const double base = q * std::pow(2.0, j / static_cast<double>(kFineStepsPerOctave));
        const double next = q * std::pow(2.0, (j + 1) / static_cast<double>(kFineStepsPerOctave));
        s_fine_exp_table[j].base = static_cast<float>(base);
        s_fine_exp_table[j].slope = static_cast<float>(next - base);  // from the unrounded base
    }
    WidenExpTables();
}

// Read back from the stored floats, so that the doubles are exactly the
// rounded table values the one-sample conversion reads.
void WidenExpTables() {
    for (int32_t j = 0; j < kFineStepsPerOctave; ++j) {
        s_wide_fine_exp_table[j].slope = s_fine_exp_table[j].slope;
        s_wide_fine_exp_table[j].base = s_fine_exp_table[j].base;
    }
    for (int32_t i = 0; i < 2 * kOctaveRange + 1; ++i) s_wide_octave_table[i] = s_octave_table[i];
}

void PrepareLibraryTables(float sample_rate) {
    // Opens at the rate in force only read: several instances may open at
    // once, and a value written by each of them, even the same, is a race.
    if (sample_rate == s_sample_rate && sample_rate == s_tables_sample_rate) return;
    s_sample_rate = sample_rate;
    s_base_increment = kBasePitchHz / s_sample_rate;
    if (s_tables_sample_rate != s_sample_rate) {
        s_tables_sample_rate = s_sample_rate;
        BuildPitchTable();
        BuildExpTables();
    }
    // 1 V is 0.1 as a float: "Khz" makes it 1000 Hz, "Hz" 1 Hz.
    s_khz_scale = static_cast<float>(1.0 / (0.0001 * s_sample_rate));
    s_hz_scale = static_cast<float>(1.0 / (0.1 * s_sample_rate));
}

float UsableSampleRate(float host_rate) {
    constexpr float kDefaultSampleRate = 44100.0f;  // what the framework assumes before the host sends one
    if (host_rate > 0.0f && host_rate <= std::numeric_limits<float>::max()) return host_rate;
    return s_sample_rate > 0.0f ? s_sample_rate : kDefaultSampleRate;
}

float DriftRandom() {
    // Oscillators on several threads draw from the one sequence: each draw
    // takes the next state whole, so none is lost and no two instances get
    // the same one. Alone, the sequence is the plain generator's.
    uint32_t seed = s_drift_seed.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = seed * 196314165u + 907633515u;  // modulo 2^32
    } while (!s_drift_seed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    int32_t signed_seed;
    std::memcpy(&signed_seed, &next, sizeof signed_seed);
    // 0.015 / 2^31 as a float (bit pattern 0x2CF5C28F): results in [-0.015, 0.015).
    const uint32_t factor_bits = 0x2CF5C28Fu;
    float factor;
    std::memcpy(&factor, &factor_bits, sizeof factor);
    return static_cast<float>(static_cast<double>(signed_seed) * factor);
}

void PitchesToUnits(const float* pitch, float* units, int32_t count, float g) {
    // Two passes per stretch of samples: the fine steps and fractions first,
    // then the table look-ups. In one pass each pair's chain from pitch to
    // table address to result is too long for the processor to overlap
    // enough pairs.
    constexpr int32_t kStretch = 64;  // samples
    double fractions[kStretch];
    int32_t steps[kStretch];
    const __m128d factor = _mm_set1_pd(g);
    int32_t start = 0;
    for (; start + 2 <= count; start += kStretch) {
        const int32_t pairs_end = (count - start < kStretch ? count - start : kStretch) & ~1;
        for (int32_t k = 0; k < pairs_end; k += 2) {
            __m128d x = _mm_mul_pd(LoadFloatPair(pitch + start + k), _mm_set1_pd(kFineStepsPerUnit));
            x = _mm_max_pd(x, _mm_set1_pd(kLowestFineStep));  // a NaN lane takes the second operand
            x = _mm_min_pd(x, _mm_set1_pd(kHighestFineStep));
            // Rounding up at the very top would leave the octave table: the
            // last pair's slope extends instead.
            const __m128d step = _mm_min_pd(FloorOfPair(x).value, _mm_set1_pd(kHighestFineStep - 1));
            _mm_storeu_pd(fractions + k, _mm_sub_pd(x, step));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(steps + k), _mm_cvttpd_epi32(step));
        }
        for (int32_t k = 0; k < pairs_end; k += 2) {
            const int32_t first = steps[k];
            const int32_t second = steps[k + 1];
            // The widened tables: no conversions, a slope with its base in one load.
            const __m128d first_pair = _mm_load_pd(&s_wide_fine_exp_table[first & (kFineStepsPerOctave - 1)].slope);
            const __m128d second_pair = _mm_load_pd(&s_wide_fine_exp_table[second & (kFineStepsPerOctave - 1)].slope);
            const __m128d slopes = _mm_unpacklo_pd(first_pair, second_pair);
            const __m128d bases = _mm_unpackhi_pd(first_pair, second_pair);
            const __m128d octaves = _mm_unpacklo_pd(_mm_load_sd(&s_wide_octave_table[(first >> 8) + kOctaveRange]),
                                                    _mm_load_sd(&s_wide_octave_table[(second >> 8) + kOctaveRange]));
            const __m128d fraction = _mm_loadu_pd(fractions + k);
            const __m128d increment = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(fraction, slopes), bases), octaves);
            StoreFloatPair(units + start + k, _mm_mul_pd(increment, factor));
        }
    }
    if (count % 2 != 0)
        units[count - 1] = static_cast<float>(PitchToIncrement<Rounding::kFloor>(pitch[count - 1]) * g);
}

}  // namespace multi_osc
