/*
 * Computes, in double precision, the biquad coefficients each filter type should produce, together
 * with a per-coefficient tolerance. ForPitch turns a pitch into a cutoff with CutoffHz, then into
 * a table position with TableGeometry::PositionOf. AtPosition then evaluates Formula at that
 * position's frequency. It nudges each trigonometric value the type reads by ReadErrorBound and
 * sums how far the five coefficients move. Mismatch compares actual coefficients against value
 * plus or minus tolerance and returns an empty string only when all five fit. Exact gives the same
 * formulas from direct trigonometry with no table involved.
 */
#include "reference_coefficients.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace reference {

namespace {

constexpr double kPi = 3.14159265358979323846;

// TypeName indexes this array by the type constant, so the names must stay in the same order as
// those constants.
const char* const kTypeNames[kTypeCount] = {"Off",   "Bypass", "LPF A", "LPF B",    "LPF C", "LPF D",
                                            "LPF E", "HPF A",  "HPF B", "HPF C",    "HPF D", "HPF E",
                                            "BPF",   "BPF Peak", "Notch", "Notch 2", "Parametric", "Allpass"};

// Which table values a type reads at its cutoff.
enum class Reads { kTan, kCot, kCos, kSinCos, kNothing };

// Decides which trig values Formula depends on, and so which ones AtPosition widens. For kCot
// types w is 1/tan of the half angle and for kTan types it is tan. kCos types use only cs. kSinCos
// types use sn and cs. Off, Bypass and unknown types read nothing and get no spread.
Reads ReadsOf(int type) {
    switch (type) {
        case kLpfA: case kLpfB: case kHpfC: case kHpfD:
            return Reads::kCot;
        case kHpfA: case kHpfB: case kLpfC: case kLpfD: case kParametric:
            return Reads::kTan;
        case kBpf: case kBpfPeak: case kNotch:
            return Reads::kCos;
        case kLpfE: case kHpfE: case kNotch2: case kAllpass:
            return Reads::kSinCos;
        default:
            return Reads::kNothing;
    }
}

// Multiplies 1.0 by x n times in order, so n of zero or less gives 1 and rounding follows that
// fixed product order rather than std::pow.
double Pow(double x, int n) {
    double result = 1.0;
    for (int i = 0; i < n; ++i) result *= x;
    return result;
}

// Rounds to float, so an intermediate factor carries 32-bit precision into the later double
// arithmetic.
float F32(double x) { return static_cast<float>(x); }

// Largest error of a table value read at `position`, where `exact` gives the
// value a table position stands for: linear interpolation (t (1 - t) / 2
// times the second derivative, taken from second differences of the nodes
// with a margin), rounding of the stored entries to 32-bit floats, and the
// module's own position lying up to `position_error` entries away.
double ReadErrorBound(const std::function<double(double)>& exact, double position, double position_error) {
    const double k = std::floor(position);
    const double t = position - k;
    // At an exact node with no placement error, only float storage rounding remains: half an ulp,
    // 2^-24 relative.
    if (t == 0.0 && position_error == 0.0) return std::ldexp(std::fabs(exact(k)), -24);  // a node, read as stored
    // Clamped so the upper node never passes the last entry, 2048.
    const double next = std::min(k + 1.0, 2048.0);
    double second_difference = 0.0;
    for (double node : {k, k + 1.0}) {
        // The node below entry 1 may be infinite: entry 0 repeats entry 1.
        if (node - 1.0 < 1.0 || node + 1.0 > 2048.0) continue;
        const double curvature = exact(node + 1.0) - 2.0 * exact(node) + exact(node - 1.0);
        second_difference = std::max(second_difference, std::fabs(curvature));
    }
    // t(1-t)/2 peaks at 1/8 when t = 0.5, and the 1.5 is the margin. For example, a second
    // difference of 8e-6 at t = 0.5 gives 1.5 × 0.25 / 2 × 8e-6 = 1.5e-6.
    const double interpolation = 1.5 * t * (1.0 - t) / 2.0 * second_difference;
    // Half a float ulp of the larger of the two neighbouring entries.
    const double storage = std::ldexp(std::max(std::fabs(exact(k)), std::fabs(exact(next))), -24);
    // The slope between the two nodes times how many entries the module's position may be off.
    const double placement = std::fabs(exact(next) - exact(k)) * position_error;
    return interpolation + storage + placement;
}

}  // namespace

// Out-of-range types give "?" rather than reading past the array.
const char* TypeName(int type) { return type >= 0 && type < kTypeCount ? kTypeNames[type] : "?"; }

bool IsLowPass(int type) { return type >= kLpfA && type <= kLpfE; }

// Only these types have Res/Q multiplied by the balance factor in Formula.
bool IsBalanced(int type) { return (type >= kLpfA && type <= kHpfE) || type == kBpfPeak; }

// Maps 0 to 4 onto a0, a1, a2, b1, b2; i must lie in that range.
double Coefficients::operator[](int i) const {
    const double* values[] = {&a0, &a1, &a2, &b1, &b2};
    return *values[i];
}

double& Coefficients::operator[](int i) {
    double* values[] = {&a0, &a1, &a2, &b1, &b2};
    return *values[i];
}

// Pitch is tenths of a volt. In Oct mode, pitch 0.4 is 4 V, so |14| - 10 = 4 and the result is
// 13.75 × 16 = 220 Hz. kKhz and kHz take the magnitude of the voltage. Any other mode gives 0.
double CutoffHz(Mode mode, float pitch) {
    const double volts = 10.0 * pitch;
    switch (mode) {
        case kOct:
            return 13.75 * std::pow(2.0, std::fabs(volts + 10.0) - 10.0);
        case kKhz:
            return std::fabs(volts) * 1000.0;
        case kHz:
            return std::fabs(volts);
    }
    return 0.0;
}

double TableGeometry::HzAt(double position) const {
    // Linear tables span 0 to the sample rate over 4096 positions, so position 2048 is Nyquist.
    if (!octave) return position * rate / 4096.0;
    // Octave tables have 2048/23 positions per octave, and position 0 is 13.75 × 2^-10 Hz.
    // Position 2048 would be 13.75 × 2^13 = 112640 Hz, which the clamp below replaces with 0.995
    // of the float Nyquist.
    const double hz = 13.75 * std::pow(2.0, position / (2048.0 / 23.0) - 10.0);
    const float nyquist = F32(rate) * 0.5f;
    return hz >= nyquist ? static_cast<double>(nyquist * 0.995f) : hz;
}

// Inverse of HzAt without its clamp. For example, 220 Hz gives (4 + 10) × 2048/23 ≈ 1246.6.
double TableGeometry::PositionOf(double hz) const {
    if (!octave) return hz * 4096.0 / rate;
    return (std::log2(hz / 13.75) + 10.0) * (2048.0 / 23.0);
}

Coefficients Formula(int type, double w, double sn, double cs, float res, float gain, float balance) {
    // Res/Q of the balanced types is scaled first; the product of two floats
    // is exact in double, and kept so.
    const double r = IsBalanced(type) ? static_cast<double>(res) * balance : res;
    // w is tan or cot of the half angle, as ReadsOf chooses. sn and cs are the sine and cosine of
    // the full angle.
    const double w2 = w * w;
    Coefficients c;
    switch (type) {
        case kOff:
            return c;
        case kBypass:
            c.a0 = 1.0;
            return c;
        case kLpfA:
        case kHpfA: {
            const double e = static_cast<double>(1.01f) - r;
            const double g = F32(0.5 * e + 0.5);
            const double d = F32(1.5 * e);
            // Every coefficient is divided by the a0-side denominator 1 + d·w + w², so that
            // denominator is normalised to 1.
            const double f = 1.0 / (1.0 + d * w + w2);
            const double side = type == kLpfA ? 1.0 : -1.0;
            c = {g * f, side * 2.0 * g * f, g * f, 2.0 * f * (type == kLpfA ? 1.0 - w2 : w2 - 1.0),
                 f * (1.0 - d * w + w2)};
            return c;
        }
        case kLpfB:
        case kHpfB: {
            const double e = static_cast<double>(type == kLpfB ? 1.001f : 1.01f) - r;
            const double d = F32(1.5 * e);
            const double f = 1.0 / (1.0 + d * w + w2);
            if (type == kLpfB) return {f, 2.0 * f, f, 2.0 * f * (1.0 - w2), f * (1.0 - d * w + w2)};
            return {f, -2.0 * f, f, 2.0 * f * (w2 - 1.0), f * (1.0 - d * w + w2)};
        }
        case kLpfC:
        case kHpfC:
        case kLpfD:
        case kHpfD: {
            const bool c_type = type == kLpfC || type == kHpfC;
            // The C pair raises (0.9 + r) to the 4th power and the D pair raises (0.45 + r) to the
            // 8th, each rounded to float before dividing w.
            const double q = c_type ? F32(Pow(static_cast<double>(0.9f) + r, 4)) : F32(Pow(static_cast<double>(0.45f) + r, 8));
            const double e = w / q;
            const double f = 1.0 / (1.0 + w2 + e);
            if (type == kLpfC || type == kLpfD) return {w2 * f, 2.0 * w2 * f, w2 * f, 2.0 * f * (w2 - 1.0), f * (1.0 + w2 - e)};
            return {w2 * f, -2.0 * w2 * f, w2 * f, 2.0 * f * (1.0 - w2), f * (1.0 + w2 - e)};
        }
        case kLpfE:
        case kHpfE: {
            // The bandwidth factor shrinks as 1/(1 + r²)^8 and is held to float precision.
            const double m = F32(1.0 / Pow(1.0 + static_cast<double>(r) * r, 8));
            const double alpha = sn * m;
            const double h = 0.5 / (1.0 + alpha);
            if (type == kLpfE) return {(1.0 - cs) * h, 2.0 * (1.0 - cs) * h, (1.0 - cs) * h, -4.0 * cs * h, 2.0 * h * (1.0 - alpha)};
            return {-(1.0 + cs) * h, 2.0 * (1.0 + cs) * h, -(1.0 + cs) * h, -4.0 * cs * h, 2.0 * h * (1.0 - alpha)};
        }
        case kBpf: {
            // BPF uses the raw Res/Q, since it is not a balanced type. rho = 1 - (1 - res)², so
            // res 0 gives rho 0 and res 1 gives rho 1.
            const double rho = 1.0 - Pow(1.0 - res, 2);
            return {1.0 - rho, 0.0, -rho * (1.0 - rho), -2.0 * rho * cs, rho * rho};
        }
        case kBpfPeak: {
            // BPF Peak uses the balanced r. With a NaN r, both u and rho carry that NaN, so a2 is
            // NaN too.
            const double u = 1.0 - r;
            const double rho = 1.0 - u * u;
            return {u, 0.0, -rho * u, -2.0 * rho * cs, rho * rho};
        }
        case kNotch: {
            const double rho = static_cast<double>(0.9999f) - res;
            const double b = -2.0 * cs;
            // The numerator gain n adds (1 - rho)²/(|b| + 2) to rho.
            const double n = rho + Pow(1.0 - rho, 2) / (std::fabs(b) + 2.0);
            return {n, n * b, n, rho * b, rho * rho};
        }
        case kNotch2: {
            const double m = F32(1.0 / (Pow(2.0 * (1.0 - res), 6) + static_cast<double>(0.001f)));
            const double alpha = sn * m;
            const double f = 1.0 / (1.0 + alpha);
            return {f, -2.0 * cs * f, f, -2.0 * cs * f, (1.0 - alpha) * f};
        }
        case kParametric: {
            // q never falls below 10 × 0.001f, even at Res/Q 0, so k = w/q stays finite.
            const double q = static_cast<double>(10.0f) * (Pow(res, 4) + static_cast<double>(0.001f));
            const double k = w / q;
            // Gain splits k between the denominator (1.001 - gain) and the numerator (gain); gain
            // 0.5 leaves the two nearly equal.
            const double kd = (static_cast<double>(1.001f) - gain) * k;
            const double kn = gain * k;
            const double f = 1.0 / (1.0 + kd + w2);
            return {(1.0 + w2 + kn) * f, 2.0 * f * (w2 - 1.0), (1.0 + w2 - kn) * f, 2.0 * f * (w2 - 1.0), (1.0 + w2 - kd) * f};
        }
        case kAllpass: {
            const double alpha = sn / (2.0 * (1.0 - res) + static_cast<double>(0.001f));
            const double f = 1.0 / (1.0 + alpha);
            return {(1.0 - alpha) * f, -2.0 * cs * f, 1.0, -2.0 * cs * f, (1.0 - alpha) * f};
        }
        default:
            return c;
    }
}

// Uses the same w choice as AtPosition but without tables or tolerance.
Coefficients Exact(int type, double hz, double rate, float res, float gain, float balance) {
    const double half_angle = kPi * hz / rate;
    const double w = ReadsOf(type) == Reads::kCot ? 1.0 / std::tan(half_angle) : std::tan(half_angle);
    return Formula(type, w, std::sin(2.0 * half_angle), std::cos(2.0 * half_angle), res, gain, balance);
}

Expectation AtPosition(int type, const TableGeometry& tables, double position, double position_error, float res, float gain,
                       float balance) {
    const double hz = tables.HzAt(position);
    const double rate = tables.rate;
    // These closures capture tables and rate by reference, so they must not outlive this call.
    auto angle_at = [&](double p) { return kPi * tables.HzAt(p) / rate; };
    const std::function<double(double)> tan_at = [&](double p) { return std::tan(angle_at(p)); };
    const std::function<double(double)> cot_at = [&](double p) { return 1.0 / std::tan(angle_at(p)); };
    const std::function<double(double)> sin_at = [&](double p) { return std::sin(2.0 * angle_at(p)); };
    const std::function<double(double)> cos_at = [&](double p) { return std::cos(2.0 * angle_at(p)); };

    const double half_angle = kPi * hz / rate;
    const Reads reads = ReadsOf(type);
    double w = reads == Reads::kCot ? 1.0 / std::tan(half_angle) : std::tan(half_angle);
    double sn = std::sin(2.0 * half_angle);
    double cs = std::cos(2.0 * half_angle);

    Expectation expectation;
    expectation.value = Formula(type, w, sn, cs, res, gain, balance);

    // Move each value the type reads by its error bound, one at a time, and
    // add up how far each coefficient goes.
    Coefficients spread;
    // Each value counts with the larger of its two moves.
    auto widen_value = [&](double* value, double bound) {
        Coefficients larger;
        const double kept = *value;
        for (double sign : {-1.0, 1.0}) {
            *value = kept + sign * bound;
            const Coefficients moved = Formula(type, w, sn, cs, res, gain, balance);
            for (int i = 0; i < 5; ++i) larger[i] = std::max(larger[i], std::fabs(moved[i] - expectation.value[i]));
        }
        *value = kept;
        for (int i = 0; i < 5; ++i) spread[i] += larger[i];
    };
    // For kSinCos, sn and cs are widened separately and their spreads added, not moved together.
    switch (reads) {
        case Reads::kTan:
            widen_value(&w, ReadErrorBound(tan_at, position, position_error));
            break;
        case Reads::kCot:
            widen_value(&w, ReadErrorBound(cot_at, position, position_error));
            break;
        case Reads::kCos:
            widen_value(&cs, ReadErrorBound(cos_at, position, position_error));
            break;
        case Reads::kSinCos:
            widen_value(&sn, ReadErrorBound(sin_at, position, position_error));
            widen_value(&cs, ReadErrorBound(cos_at, position, position_error));
            break;
        case Reads::kNothing:
            break;
    }
    // Plus the 32-bit rounding of each output and of the per-block factors.
    for (int i = 0; i < 5; ++i) expectation.tolerance[i] = spread[i] + 3e-7 * std::fabs(expectation.value[i]) + 1e-12;
    return expectation;
}

Expectation ForPitch(int type, Mode mode, float pitch, double rate, float res, float gain, float balance) {
    const TableGeometry tables{mode == kOct, rate};
    // The position error grows with the position. For example, at 1246.6 it is about 2.5e-4
    // entries.
    const double position = tables.PositionOf(CutoffHz(mode, pitch));
    // The module scales by 32-bit factors: its position may differ by a few
    // parts in 10^7.
    return AtPosition(type, tables, position, 2e-7 * position + 1e-9, res, gain, balance);
}

// A NaN on either side makes the comparison false, so it is always reported.
std::string Mismatch(const Coefficients& actual, const Expectation& expected) {
    static const char* const kNames[] = {"a0", "a1", "a2", "b1", "b2"};
    std::string text;
    for (int i = 0; i < 5; ++i) {
        const double difference = std::fabs(actual[i] - expected.value[i]);
        if (difference <= expected.tolerance[i]) continue;
        char line[200];
        std::snprintf(line, sizeof line, "%s = %.9g, expected %.9g +- %.3g (off by %.3g); ", kNames[i], actual[i],
                      expected.value[i], expected.tolerance[i], difference);
        text += line;
    }
    return text;
}

}  // namespace reference
