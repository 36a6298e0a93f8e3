// The input streams the benchmarks share, so that a module, its limit and
// its peers read the same kind of signal. Values are floats (1.0 = 10 V).
// The rings of the standard length are built once per run.
#ifndef BENCH_STANDARD_INPUTS_H
#define BENCH_STANDARD_INPUTS_H

#include "signals.h"

namespace bench {

// Audio: white noise at -6 dBFS.
inline Ring AudioNoise(int32_t samples) { return Noise(0.5f, 0x1234567u, samples); }
inline Ring AudioNoise() {
    static const Ring ring = AudioNoise(kRingSamples);
    return ring;
}
// Panner controls: pan swings over the whole -5 V to +5 V range twice per
// ring, the volume between 2 V and 10 V three times.
inline Ring PanSweep() {
    static const Ring ring = Sweep(Volts(-5.0), Volts(5.0), 2);
    return ring;
}
inline Ring VolumeSweep() {
    static const Ring ring = Sweep(Volts(2.0), Volts(10.0), 3);
    return ring;
}
// Filter cutoff: in "Oct" mode 2 V to 10 V (55 Hz to 14 kHz), in "Khz" mode
// 0.05 V to 15 V (50 Hz to 15 kHz), four sweeps per ring.
inline Ring CutoffOctSweep() {
    static const Ring ring = Sweep(Volts(2.0), Volts(10.0), 4);
    return ring;
}
inline Ring CutoffKhzSweep() {
    static const Ring ring = Sweep(Volts(0.05), Volts(15.0), 4);
    return ring;
}
// Resonance 0 V to 9 V, gain 2 V to 8 V, slower than the cutoff.
inline Ring ResonanceSweep() {
    static const Ring ring = Sweep(Volts(0.0), Volts(9.0), 1);
    return ring;
}
inline Ring GainSweep() {
    static const Ring ring = Sweep(Volts(2.0), Volts(8.0), 1);
    return ring;
}
// Oscillator root pitch in "Oct" mode: 3 V to 7 V (110 Hz to 1760 Hz).
inline Ring RootPitchSweep() {
    static const Ring ring = Sweep(Volts(3.0), Volts(7.0), 2);
    return ring;
}
// Delay controls: time in "Time(ms)" mode 15 ms to 25 ms (a chorus), feedback
// 3 V to 6 V, damping 2 V to 5 V.
inline Ring DelayTimeSweep() {
    static const Ring ring = Sweep(Volts(15.0), Volts(25.0), 2);
    return ring;
}
inline Ring FeedbackSweep() {
    static const Ring ring = Sweep(Volts(3.0), Volts(6.0), 1);
    return ring;
}
inline Ring DampingSweep() {
    static const Ring ring = Sweep(Volts(2.0), Volts(5.0), 3);
    return ring;
}

// The delay line the default "Max Delay(s)" entry gives at 44.1 kHz, and the
// delay in samples of 20 ms, the middle of the time sweep.
constexpr int32_t kDelayLineSamples = 131072;
constexpr int32_t kDelaySamples20Ms = 882;

}  // namespace bench

#endif
