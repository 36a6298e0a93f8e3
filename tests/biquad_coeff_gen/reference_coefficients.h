// Expected coefficients, computed in double precision from the cutoff
// frequency itself (the exact tangent, cotangent, sine and cosine), with a
// tolerance that allows for the module's 32-bit float tables, their linear
// interpolation and its 32-bit outputs.
#ifndef TESTS_BIQUAD_COEFF_GEN_REFERENCE_COEFFICIENTS_H
#define TESTS_BIQUAD_COEFF_GEN_REFERENCE_COEFFICIENTS_H

#include <string>

namespace reference {

// "Filter Type" list entries.
enum Type {
    kOff = 0,
    kBypass,
    kLpfA,
    kLpfB,
    kLpfC,
    kLpfD,
    kLpfE,
    kHpfA,
    kHpfB,
    kHpfC,
    kHpfD,
    kHpfE,
    kBpf,
    kBpfPeak,
    kNotch,
    kNotch2,
    kParametric,
    kAllpass,
    kTypeCount
};

const char* TypeName(int type);
bool IsLowPass(int type);
bool IsBalanced(int type);  // Res/Q is scaled by the cascade balance factor

// "Pitch/Freq Mode" entries.
enum Mode { kOct = 0, kKhz = 1, kHz = 2 };

struct Coefficients {
    double a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    double operator[](int i) const;
    double& operator[](int i);
};

// The cutoff in Hz that a Pitch/Freq pin value (1.0 = 10 V) stands for.
double CutoffHz(Mode mode, float pitch);

// The module's tables for one mode at one rate: what frequency a (fractional)
// table position stands for. Entry 2048 of the linear set is the Nyquist
// frequency; the octave set runs from 13.75 / 1024 Hz up 23 octaves, held at
// 0.995 x Nyquist from the Nyquist frequency up.
struct TableGeometry {
    bool octave;
    double rate;
    double HzAt(double position) const;
    double PositionOf(double hz) const;
};

// The coefficients of `type` for W (tan or cot of pi f / rate, whichever the
// type reads) or sn, cs (sine and cosine of 2 pi f / rate).
Coefficients Formula(int type, double w, double sn, double cs, float res, float gain, float balance);

// The same, from the cutoff frequency.
Coefficients Exact(int type, double hz, double rate, float res, float gain, float balance);

struct Expectation {
    Coefficients value;
    Coefficients tolerance;
};

// What the module should write for `type` with the cutoff at table position
// `position` (Exact at the frequency that position stands for), and how far
// the tables may take it from that when the module's own position may lie
// `position_error` entries away.
Expectation AtPosition(int type, const TableGeometry& tables, double position, double position_error, float res,
                       float gain, float balance);

// The same for a Pitch/Freq value in `mode`.
Expectation ForPitch(int type, Mode mode, float pitch, double rate, float res, float gain, float balance = 1.0f);

// Empty when `actual` lies within the expectation, else a description.
std::string Mismatch(const Coefficients& actual, const Expectation& expected);

}  // namespace reference

#endif
