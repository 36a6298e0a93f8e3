#include "pitch_tables.h"

#include <cstring>

using namespace multi_osc;

float s_sample_rate = 0.0f;
float s_tables_sample_rate = 0.0f;  // 0 at load: the first Open always builds
double s_base_increment = 0.0;
float s_khz_scale = 0.0f;
float s_hz_scale = 0.0f;
float s_pitch_table[kPitchTableSize];
float s_octave_table[2 * kOctaveRange + 1];
FineExpPair s_fine_exp_table[kFineStepsPerOctave];
uint32_t s_drift_seed = 0x0008752Cu;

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
}

void PrepareLibraryTables(float sample_rate) {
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

float DriftRandom() {
    s_drift_seed = s_drift_seed * 196314165u + 907633515u;  // modulo 2^32
    int32_t signed_seed;
    std::memcpy(&signed_seed, &s_drift_seed, sizeof signed_seed);
    // 0.015 / 2^31 as a float (bit pattern 0x2CF5C28F): results in [-0.015, 0.015).
    const uint32_t factor_bits = 0x2CF5C28Fu;
    float factor;
    std::memcpy(&factor, &factor_bits, sizeof factor);
    return static_cast<float>(static_cast<double>(signed_seed) * factor);
}
