/*
 * Computes the oscillator's expected output in double precision, block by block, for a
 * ReferenceSetup that ApplySetup also writes to a real instance. For each block it derives a
 * reference frequency for the frequency limit. For each active wave it then picks a table by
 * waveform and limited harmonic count, computes per-sample advances for the chosen routine, and
 * reads the table at the wave's phase. Phases persist across blocks in a local array. Wave 1
 * overwrites each sample and later waves add to it.
 */
#include "reference_oscillator.h"

#include <cmath>

namespace osc_test {

namespace {
void Apply(host::Instance& osc, int pin, const Input& input) {
    if (input.streams())
        osc.setSignal(pin, input.stream);
    else
        osc.setValue(pin, input.value);
}

// Example: limit 20000, f 3000 gives q = 6.67 and 6 harmonics; a quotient of 0 gives 1. A quotient
// outside int32 range, such as infinity or NaN, keeps the full count.
int HarmonicsUnderLimit(float limit, float f, int count) {
    const float q = limit / f;
    if (!(q > -2147483649.0f && q < 2147483648.0f)) return count;
    // A negative quotient wraps to a large unsigned value, so it also keeps the full count.
    const auto fitting = static_cast<uint32_t>(static_cast<int32_t>(q));
    if (fitting == 0) return 1;
    return fitting < static_cast<uint32_t>(count) ? static_cast<int>(fitting) : count;
}
}  // namespace

void ApplySetup(const ReferenceSetup& setup, host::Instance& osc) {
    osc.setChoice(kPitchMode, setup.pitch_mode);
    osc.setChoice(kLimitSystem, setup.limit_system);
    osc.setChoice(kRemoveRoot, setup.remove_root);
    // Both realtime routines select accuracy 1; only block-accurate selects 0.
    osc.setChoice(kModAccuracy, setup.routine == ReferenceSetup::kBlockAccurate ? 0 : 1);
    // The pin takes the limit over ten: 20000 Hz is 2000.
    osc.setValue(kFreqLimit, setup.limit_hz / 10.0f);
    osc.setChoice(kActiveWaves, setup.active_waves);
    Apply(osc, kRootPitch, setup.root);
    Apply(osc, kPitchRef, setup.pitch_ref);
    for (int i = 0; i < 4; ++i) {
        osc.setChoice(Waveform(i + 1), setup.waveform[i]);
        // The harmonics choice is zero-based: count 256 is choice 255.
        osc.setChoice(Harmonics(i + 1), setup.harmonic_count[i] - 1);
        Apply(osc, Level(i + 1), setup.level[i]);
        Apply(osc, Tuning(i + 1), setup.tuning[i]);
        Apply(osc, PhasePw(i + 1), setup.phase_pw[i]);
    }
}

std::vector<float> ReferenceOutput(const ReferenceSetup& s, const host::WavetableProvider& tables, int64_t samples) {
    const PitchFormulas pitch(s.sample_rate);
    // In "Oct" mode the scale stays 0 and is not used.
    const float linear_scale = s.pitch_mode == 1 ? pitch.khz_scale() : s.pitch_mode == 2 ? pitch.hz_scale() : 0.0f;
    // The root increment the open's notification computed (clock 0).
    const double notified_root = s.pitch_mode == 0 ? pitch.IncrementNearest(s.root.at(0))
                                                   : static_cast<double>(s.root.at(0)) * linear_scale;
    std::vector<float> out(static_cast<size_t>(samples), 0.0f);
    double phase[4] = {0, 0, 0, 0};

    for (int64_t start = 0; start < samples; start += s.block_size) {
        // The last block may be shorter than the block size.
        const int n = static_cast<int>(std::min<int64_t>(s.block_size, samples - start));
        float reference = 0.0f;  // F
        if (s.limit_system != 0) {
            // Limit system 2 uses the pitch reference, any other non-zero value the root, sampled
            // once at block start.
            const float e = (s.limit_system == 2 ? s.pitch_ref : s.root).at(start);
            // e is in tenths of volts: e = 0.5 gives entry 4200 = 440 Hz. Multiplying by 10 means
            // a tuning of 0.1 gives that frequency itself.
            double hz = s.pitch_mode == 0   ? pitch.PitchTableEntry(static_cast<int>(std::nearbyint(e * 1200.0 + 3600)))
                        : s.pitch_mode == 2 ? e * 10.0
                                            : e * 10000.0;
            reference = static_cast<float>(hz * 10.0);
        }
        for (int i = 0; i < std::min(s.active_waves, 4); ++i) {
            // A later wave with a static zero level is skipped entirely and its phase does not
            // move.
            if (i > 0 && !s.level[i].streams() && s.level[i].value == 0.0f) continue;
            int harmonics = s.harmonic_count[i];
            if (s.limit_system != 0) {
                const float f = reference * s.tuning[i].at(start);
                // With remove_root, later waves at or above the limit are dropped.
                if (i > 0 && s.remove_root != 0 && f >= s.limit_hz) continue;
                harmonics = HarmonicsUnderLimit(s.limit_hz, f, harmonics);
            }
            const float* table = tables.table(s.waveform[i], harmonics);
            const bool pulse = s.waveform[i] >= 11;
            // Block-accurate and phase-realtime read a streaming phase per sample; plain realtime
            // reads it at block start.
            const bool phase_per_sample = s.routine != ReferenceSetup::kRealtime && s.phase_pw[i].streams();

            // Advance per sample in table units.
            std::vector<double> advance(static_cast<size_t>(n));
            double block_cycles = 0.0;  // a_i
            // One increment per block, taken from the root at block start; a static root keeps the
            // increment computed at open.
            if (s.routine == ReferenceSetup::kBlockAccurate) {
                const float r = s.root.at(start);
                double q = notified_root;
                if (s.root.streams())
                    q = s.pitch_mode != 0 ? static_cast<double>(r) * linear_scale : pitch.IncrementNearest(r);
                block_cycles = q * 1.0 * 10.0 * s.tuning[i].at(start);
                for (double& a : advance) a = 2048.0 * block_cycles;
            } else {
                // g = 1.0 × 10 × 2048; each per-sample increment is rounded to float in table
                // units before tuning scales it.
                const float g = 20480.0f;
                for (int k = 0; k < n; ++k) {
                    const float r = s.root.at(start + k);
                    const float b = s.pitch_mode != 0 ? r * (linear_scale * g)
                                                      : static_cast<float>(pitch.IncrementFloor(r) * g);
                    advance[static_cast<size_t>(k)] = static_cast<double>(b) * s.tuning[i].at(start + k);
                }
            }

            double& phi = phase[i];
            for (int k = 0; k < n; ++k) {
                const int64_t clock = start + k;
                const double level = s.level[i].at(clock);
                double value;
                if (pulse) {
                    const double x = 2048.0 * phi;
                    // A pulse is the ramp read at phase plus pulse width minus the read at phase.
                    value = (ReadTable(table, x + 2048.0 * s.phase_pw[i].at(clock)) - ReadTable(table, x)) * level;
                    phi += advance[static_cast<size_t>(k)] / 2048.0;
                } else if (phase_per_sample) {
                    value = ReadTable(table, 2048.0 * (phi + s.phase_pw[i].at(clock))) * level;
                    phi += advance[static_cast<size_t>(k)] / 2048.0;
                } else {
                    const double p = s.phase_pw[i].at(start);
                    value = ReadTable(table, 2048.0 * (phi + p)) * level;
                    phi += advance[static_cast<size_t>(k)] / 2048.0;
                }
                float& sample = out[static_cast<size_t>(clock)];
                // Summed in float per wave, wave by wave.
                sample = i == 0 ? static_cast<float>(value) : static_cast<float>(sample + value);
            }
            // Wrapping once per block keeps the phase in [0, 1).
            phi -= std::floor(phi);
        }
    }
    return out;
}

}  // namespace osc_test
