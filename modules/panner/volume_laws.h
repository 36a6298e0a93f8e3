// The two volume laws: the factor a volume sample (1.0 = 10 V = unity gain)
// applies to the signal. Used unclamped, in double like the pan gains.
#ifndef PANNER_VOLUME_LAWS_H
#define PANNER_VOLUME_LAWS_H

namespace panner {

// "Linear": the volume itself; a negative volume inverts both outputs.
struct LinearVolume {
    static double Factor(float volume) { return static_cast<double>(volume); }
};

// "Analogue": the volume squared, so -10 V gives the same gain as +10 V.
struct AnalogueVolume {
    static double Factor(float volume) {
        const double u = static_cast<double>(volume);
        return u * u;
    }
};

}  // namespace panner

#endif
