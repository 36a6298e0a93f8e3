// The five coefficients of H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2)
// for each of the sixteen filter types.
//
// Every type is a small struct:
//   Reader            which table values it reads (W from tan or cot, the cosine,
//                     or sine and cosine);
//   kBalanced         Res/Q is scaled by the cascade balance factor first;
//   kResEverySample   in per-sample mode Res/Q (and Gain) are read at every
//                     sample; otherwise once per call, and the factors that
//                     depend on them are kept as 32-bit floats;
//   Prepare(r, gain)  the factors that depend on Res/Q and Gain alone;
//   Evaluate(f, v)    the coefficients from those factors and the table value(s).
// Res/Q and Gain are pin values: 1.0 is 10 V.
#ifndef BIQUAD_COEFF_GEN_COEFFICIENT_FORMULAS_H
#define BIQUAD_COEFF_GEN_COEFFICIENT_FORMULAS_H

#include <cmath>

#include "table_reading.h"

namespace biquad {

struct Coefficients {
    float a0, a1, a2, b1, b2;
};

inline Coefficients ToFloats(double a0, double a1, double a2, double b1, double b2) {
    return {static_cast<float>(a0), static_cast<float>(a1), static_cast<float>(a2), static_cast<float>(b1),
            static_cast<float>(b2)};
}

enum class Pass { kLow, kHigh };

// Bilinear section with damping d (1/Q) and passband gain g. W is the
// cotangent of half the cutoff angle for a low-pass, the tangent for a
// high-pass; the high-pass flips the sign of a1 and b1.
template <Pass kPass>
inline Coefficients DampedSection(double w, double d, double g) {
    constexpr double sign = kPass == Pass::kLow ? 1.0 : -1.0;
    const double w2 = w * w;
    const double f = 1.0 / (1.0 + d * w + w2);
    const double a = g * f;
    return ToFloats(a, 2.0 * sign * a, a, 2.0 * sign * f * (1.0 - w2), f * (1.0 - d * w + w2));
}

// Bilinear section with quality q. W is the tangent of half the cutoff angle
// for a low-pass, the cotangent for a high-pass.
template <Pass kPass>
inline Coefficients QualitySection(double w, double q) {
    constexpr double sign = kPass == Pass::kLow ? 1.0 : -1.0;
    const double w2 = w * w;
    const double damping = w / q;
    const double f = 1.0 / (1.0 + w2 + damping);
    const double a = w2 * f;
    return ToFloats(a, 2.0 * sign * a, a, -2.0 * sign * f * (1.0 - w2), f * (1.0 + w2 - damping));
}

// Section from the sine and cosine of the cutoff angle, alpha = sn x m (a Q
// of 1 / 2m). Its high-pass keeps the inverted polarity that patches using
// "HPF E" have always had: a0 and a2 negative, a1 positive.
template <Pass kPass>
inline Coefficients SineCosineSection(SinCos v, double m) {
    const double alpha = v.sn * m;
    const double h = 0.5 / (1.0 + alpha);
    const double b1 = -4.0 * v.cs * h;
    const double b2 = 2.0 * h * (1.0 - alpha);
    if (kPass == Pass::kLow) {
        const double a = (1.0 - v.cs) * h;
        return ToFloats(a, 2.0 * a, a, b1, b2);
    }
    const double a = (1.0 + v.cs) * h;
    return ToFloats(-a, 2.0 * a, -a, b1, b2);
}

inline double Square(double x) { return x * x; }
inline double Pow4(double x) { return Square(Square(x)); }
inline double Pow8(double x) { return Square(Pow4(x)); }

// ---- LPF A, HPF A: damping 1.5 (1.01 - r) and passband gain 0.5 (1.01 - r) + 0.5.
struct GainedDamping {
    float g;
    float d;
};

inline GainedDamping GainedDampingFor(float r) {
    const double e = static_cast<double>(1.01f) - r;
    return {static_cast<float>(0.5 * e + 0.5), static_cast<float>(1.5 * e)};
}

struct LpfA {
    using Reader = ReadCot;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = GainedDamping;
    static Factors Prepare(float r, float) { return GainedDampingFor(r); }
    static Coefficients Evaluate(const Factors& f, double w) { return DampedSection<Pass::kLow>(w, f.d, f.g); }
};

struct HpfA {
    using Reader = ReadTan;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = GainedDamping;
    static Factors Prepare(float r, float) { return GainedDampingFor(r); }
    static Coefficients Evaluate(const Factors& f, double w) { return DampedSection<Pass::kHigh>(w, f.d, f.g); }
};

// ---- LPF B, HPF B: damping 1.5 (c - r), unity passband; c is 1.001 for
// the low-pass and 1.01 for the high-pass.
struct Damping {
    float d;
};

inline Damping DampingFor(float constant, float r) {
    return {static_cast<float>(1.5 * (static_cast<double>(constant) - r))};
}

struct LpfB {
    using Reader = ReadCot;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = Damping;
    static Factors Prepare(float r, float) { return DampingFor(1.001f, r); }
    static Coefficients Evaluate(const Factors& f, double w) { return DampedSection<Pass::kLow>(w, f.d, 1.0); }
};

struct HpfB {
    using Reader = ReadTan;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = Damping;
    static Factors Prepare(float r, float) { return DampingFor(1.01f, r); }
    static Coefficients Evaluate(const Factors& f, double w) { return DampedSection<Pass::kHigh>(w, f.d, 1.0); }
};

// ---- LPF C, HPF C: q = (0.9 + r)^4; LPF D, HPF D: q = (0.45 + r)^8.
struct Quality {
    float q;
};

struct LpfC {
    using Reader = ReadTan;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = Quality;
    static Factors Prepare(float r, float) { return {static_cast<float>(Pow4(static_cast<double>(0.9f) + r))}; }
    static Coefficients Evaluate(const Factors& f, double w) { return QualitySection<Pass::kLow>(w, f.q); }
};

struct HpfC {
    using Reader = ReadCot;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = Quality;
    static Factors Prepare(float r, float g) { return LpfC::Prepare(r, g); }
    static Coefficients Evaluate(const Factors& f, double w) { return QualitySection<Pass::kHigh>(w, f.q); }
};

struct LpfD {
    using Reader = ReadTan;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = Quality;
    static Factors Prepare(float r, float) { return {static_cast<float>(Pow8(static_cast<double>(0.45f) + r))}; }
    static Coefficients Evaluate(const Factors& f, double w) { return QualitySection<Pass::kLow>(w, f.q); }
};

struct HpfD {
    using Reader = ReadCot;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = Quality;
    static Factors Prepare(float r, float g) { return LpfD::Prepare(r, g); }
    static Coefficients Evaluate(const Factors& f, double w) { return QualitySection<Pass::kHigh>(w, f.q); }
};

// ---- LPF E, HPF E: m = 1 / (1 + r^2)^8, a Q from 0.5 to 128.
struct SineScale {
    float m;
};

inline SineScale ResonantSineScale(float r) {
    return {static_cast<float>(1.0 / Pow8(1.0 + Square(r)))};
}

struct LpfE {
    using Reader = ReadSinCos;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = SineScale;
    static Factors Prepare(float r, float) { return ResonantSineScale(r); }
    static Coefficients Evaluate(const Factors& f, SinCos v) { return SineCosineSection<Pass::kLow>(v, f.m); }
};

struct HpfE {
    using Reader = ReadSinCos;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    using Factors = SineScale;
    static Factors Prepare(float r, float) { return ResonantSineScale(r); }
    static Coefficients Evaluate(const Factors& f, SinCos v) { return SineCosineSection<Pass::kHigh>(v, f.m); }
};

// ---- Resonators: poles at radius rho and the cutoff angle, zeros at plus and
// minus the square root of rho.
struct Resonator {
    double rho;    // pole radius
    double scale;  // numerator gain
};

inline Coefficients ResonatorSection(const Resonator& f, double cs) {
    return ToFloats(f.scale, 0.0, -f.rho * f.scale, -2.0 * f.rho * cs, Square(f.rho));
}

// BPF: rho = 1 - (1 - Res)^2, scaled by 1 - rho for unity gain at the cutoff.
struct Bpf {
    using Reader = ReadCos;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = true;
    using Factors = Resonator;
    static Factors Prepare(float res, float) {
        const double rho = 1.0 - Square(1.0 - res);
        return {rho, 1.0 - rho};
    }
    static Coefficients Evaluate(const Factors& f, double cs) { return ResonatorSection(f, cs); }
};

// BPF Peak: u = 1 - r, rho = 1 - u^2, scaled by u: a peak gain of 1 / u.
struct BpfPeak {
    using Reader = ReadCos;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = true;
    using Factors = Resonator;
    static Factors Prepare(float r, float) {
        const double u = 1.0 - r;
        return {1.0 - Square(u), u};
    }
    static Coefficients Evaluate(const Factors& f, double cs) { return ResonatorSection(f, cs); }
};

// ---- Notch: zeros on the unit circle, poles at radius 0.9999 - Res,
// normalised by n for unity gain away from the notch.
struct NotchRadius {
    double rho;
};

struct Notch {
    using Reader = ReadCos;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = true;
    using Factors = NotchRadius;
    static Factors Prepare(float res, float) { return {static_cast<double>(0.9999f) - res}; }
    static Coefficients Evaluate(const Factors& f, double cs) {
        const double rho = f.rho;
        const double b = -2.0 * cs;
        const double n = rho + Square(1.0 - rho) / (std::fabs(b) + 2.0);
        return ToFloats(n, n * b, n, rho * b, Square(rho));
    }
};

// Notch 2: the same zeros, alpha = sn x m with m = 1 / ((2 (1 - Res))^6 + 0.001).
struct Notch2 {
    using Reader = ReadSinCos;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = false;
    using Factors = SineScale;
    static Factors Prepare(float res, float) {
        const double width = 2.0 * (1.0 - res);
        return {static_cast<float>(1.0 / (Square(width * Square(width)) + static_cast<double>(0.001f)))};
    }
    static Coefficients Evaluate(const Factors& f, SinCos v) {
        const double alpha = v.sn * f.m;
        const double n = 1.0 / (1.0 + alpha);
        const double a1 = -2.0 * v.cs * n;
        return ToFloats(n, a1, n, a1, (1.0 - alpha) * n);
    }
};

// ---- Parametric bell: gain G / (1.001 - G) at the cutoff (1 at G = 0.5,
// i.e. 5 V), width from q = 10 (Res^4 + 0.001).
struct BellShape {
    double q;
    double cut;    // 1.001 - G
    double boost;  // G
};

struct Parametric {
    using Reader = ReadTan;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = true;
    using Factors = BellShape;
    static Factors Prepare(float res, float gain) {
        const double q = static_cast<double>(10.0f) * (Pow4(res) + static_cast<double>(0.001f));
        return {q, static_cast<double>(1.001f) - gain, gain};
    }
    static Coefficients Evaluate(const Factors& f, double w) {
        const double w2 = w * w;
        const double k = w / f.q;
        const double kd = f.cut * k;
        const double kn = f.boost * k;
        const double n = 1.0 / (1.0 + kd + w2);
        const double a1 = 2.0 * n * (w2 - 1.0);
        return ToFloats((1.0 + w2 + kn) * n, a1, (1.0 + w2 - kn) * n, a1, (1.0 + w2 - kd) * n);
    }
};

// ---- Allpass: unit gain everywhere; alpha = sn / (2 (1 - Res) + 0.001).
struct AllpassWidth {
    double divisor;
};

struct Allpass {
    using Reader = ReadSinCos;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = true;
    using Factors = AllpassWidth;
    static Factors Prepare(float res, float) { return {2.0 * (1.0 - res) + static_cast<double>(0.001f)}; }
    static Coefficients Evaluate(const Factors& f, SinCos v) {
        const double alpha = v.sn / f.divisor;
        const double n = 1.0 / (1.0 + alpha);
        const double a1 = -2.0 * v.cs * n;
        return {static_cast<float>((1.0 - alpha) * n), static_cast<float>(a1), 1.0f, static_cast<float>(a1),
                static_cast<float>((1.0 - alpha) * n)};
    }
};

}  // namespace biquad

#endif
