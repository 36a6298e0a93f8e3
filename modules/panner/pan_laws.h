// The six pan laws: how one pan sample shares the signal between Left and
// Right. A sample of 1.0 is 10 V, so the published -5 V..+5 V range is the
// float range -0.5..+0.5. Values outside it are used as they come: gains may
// exceed 1 or turn negative, and a NaN or infinite pan gives NaN or infinite
// gains.
//
// Gains are formed in double so that a routine rounds to float only once,
// when it stores an output sample.
#ifndef PANNER_PAN_LAWS_H
#define PANNER_PAN_LAWS_H

#include "float_bits.h"

namespace panner {

struct StereoGains {
    double left;
    double right;
};

// d runs from 0 at -5 V through 0.5 at the centre to 1 at +5 V.
inline double PanPosition(float pan) { return static_cast<double>(pan) + 0.5; }

// A straight crossfade: half the signal to each side at the centre.
struct BalancedPan {
    static StereoGains Gains(float pan) {
        const double d = PanPosition(pan);
        return {1.0 - d, d};
    }
};

// Each side is the crossfade plus the product d(1 - d), which lifts the
// centre to 0.75 per side: 1 - d^2 on the left, 1 - (1 - d)^2 on the right.
struct AnaloguePan {
    static StereoGains Gains(float pan) {
        const double d = PanPosition(pan);
        const double from_right = 1.0 - d;
        return {1.0 - d * d, 1.0 - from_right * from_right};
    }
};

// The Peak and Edge laws give the side the pan points to one gain and the
// other side another, both functions of the distance from the centre
// a = |2 pan| (1 at +/-5 V). The side is decided by the pan sample's sign
// bit, so -0 V counts as left of centre. Both gains are formed for every
// sample and then picked by the sign bit: the compiler turns the pick into
// a vector blend rather than a branch.
template <class Shape>
struct SidedPan {
    static StereoGains Gains(float pan) {
        const bool left_of_centre = SignBitSet(pan);
        const double distance = 2.0 * static_cast<double>(Magnitude(pan));
        const double toward = Shape::Toward(distance);
        const double away = Shape::Away(distance);
        return {left_of_centre ? toward : away, left_of_centre ? away : toward};
    }
};

// Peak laws: the side the pan points to stays at full gain, the other one
// rolls off, reaching 0 at the far end of the range.
struct LinearRollOff {  // "Peak1": 1 - a
    static double Toward(double) { return 1.0; }
    static double Away(double distance) { return 1.0 - distance; }
};
struct FastRollOff {  // "Peak2": (1 - a)^2
    static double Toward(double) { return 1.0; }
    static double Away(double distance) {
        const double remaining = 1.0 - distance;
        return remaining * remaining;
    }
};
struct SlowRollOff {  // "Peak3": 1 - a^2
    static double Toward(double) { return 1.0; }
    static double Away(double distance) { return 1.0 - distance * distance; }
};
// "Edge": silent at the centre; only the side the pan points to sounds,
// rising linearly to full gain at the end of the range.
struct EdgeOnly {
    static double Toward(double distance) { return distance; }
    static double Away(double) { return 0.0; }
};

using Peak1Pan = SidedPan<LinearRollOff>;
using Peak2Pan = SidedPan<FastRollOff>;
using Peak3Pan = SidedPan<SlowRollOff>;
using EdgePan = SidedPan<EdgeOnly>;

}  // namespace panner

#endif
