// The five coefficients of H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2)
// for each of the sixteen filter types.
//
// Every type is a small struct:
//   Reader            which table values it reads (W from tan or cot, the cosine,
//                     or sine and cosine);
//   kBalanced         Res/Q is scaled by the cascade balance factor first;
//   kA1IsB1, kA0IsB2  a1 (a0) is b1 (b2) by the formula, and stays so on
//                     output;
//   kResEverySample   in per-sample mode Res/Q (and Gain) are read at every
//                     sample; otherwise once per call, and the factors that
//                     depend on them are kept as 32-bit floats;
//   Prepare(r, gain)  the factors that depend on Res/Q and Gain alone, from
//                     their values widened to double;
//   Evaluate(f, v)    the coefficients from those factors and the table value(s);
//   Begin(f, v), Finish(b)
//                     for the types that read Res/Q every sample, Evaluate in
//                     two steps, Finish(Begin(f, v)): the per-sample loop
//                     makes the first step of a run of samples before their
//                     second steps, so that a division in one overlaps the
//                     work of other samples.
// Res/Q and Gain are pin values: 1.0 is 10 V.
//
// The per-sample formulas are templates over the number type: a double for
// one sample, a DoublePair for two computed side by side. Each lane goes
// through the same operations in the same order, so both give the same bits.
#ifndef BIQUAD_COEFF_GEN_COEFFICIENT_FORMULAS_H
#define BIQUAD_COEFF_GEN_COEFFICIENT_FORMULAS_H

#include <cmath>

#include "double_pair.h"
#include "pole_rounding.h"
#include "table_reading.h"

namespace biquad_coeff_gen {

struct Coefficients {
    float a0, a1, a2, b1, b2;
};

// The five coefficients in double precision, before their rounding to float
// on output.
template <class T>
struct CoefficientValues {
    T a0, a1, a2, b1, b2;
};

// Numerator coefficients that a type's formula makes equal to b1 or b2: the
// all-pass (a0 = b2, a1 = b1, a2 = 1), Notch 2 and the bell (a1 = b1). They
// follow b1 and b2 wherever the rounding moves the poles inward, or the
// section loses what the equality gives it (the all-pass its unit gain).
struct NoTies {
    static constexpr bool kA1IsB1 = false;
    static constexpr bool kA0IsB2 = false;
};

// The values as the outputs hold them: b1 and b2 rounded to floats that keep
// a stable section stable (pole_rounding.h), the coefficients tied to them
// with them, the rest rounded plainly.
template <class Formula>
inline Coefficients ToFloats(const CoefficientValues<double>& values) {
    double b1 = values.b1;
    double b2 = values.b2;
    KeepPolesInside(b1, b2);
    const double a0 = Formula::kA0IsB2 ? b2 : values.a0;
    const double a1 = Formula::kA1IsB1 ? b1 : values.a1;
    return {static_cast<float>(a0), static_cast<float>(a1), static_cast<float>(values.a2), static_cast<float>(b1),
            static_cast<float>(b2)};
}

enum class Pass { kLow, kHigh };

// Bilinear section with damping d (1/Q) and passband gain g. W is the
// cotangent of half the cutoff angle for a low-pass, the tangent for a
// high-pass; the high-pass flips the sign of a1 and b1.
template <Pass kPass, class T>
inline CoefficientValues<T> DampedSection(T w, double d, double g) {
    constexpr double sign = kPass == Pass::kLow ? 1.0 : -1.0;
    const T w2 = w * w;
    const T f = 1.0 / (1.0 + d * w + w2);
    const T a = g * f;
    return {a, 2.0 * sign * a, a, 2.0 * sign * f * (1.0 - w2), f * (1.0 - d * w + w2)};
}

// Bilinear section with quality q. W is the tangent of half the cutoff angle
// for a low-pass, the cotangent for a high-pass.
template <Pass kPass, class T>
inline CoefficientValues<T> QualitySection(T w, double q) {
    constexpr double sign = kPass == Pass::kLow ? 1.0 : -1.0;
    const T w2 = w * w;
    const T damping = w / q;
    const T f = 1.0 / (1.0 + w2 + damping);
    const T a = w2 * f;
    return {a, 2.0 * sign * a, a, -2.0 * sign * f * (1.0 - w2), f * (1.0 + w2 - damping)};
}

// Section from the sine and cosine of the cutoff angle, alpha = sn x m (a Q
// of 1 / 2m). Its high-pass keeps the inverted polarity that patches using
// "HPF E" have always had: a0 and a2 negative, a1 positive.
template <Pass kPass, class T>
inline CoefficientValues<T> SineCosineSection(SinCos<T> v, double m) {
    const T alpha = v.sn * m;
    const T h = 0.5 / (1.0 + alpha);
    const T b1 = -4.0 * v.cs * h;
    const T b2 = 2.0 * h * (1.0 - alpha);
    if (kPass == Pass::kLow) {
        const T a = (1.0 - v.cs) * h;
        return {a, 2.0 * a, a, b1, b2};
    }
    const T a = (1.0 + v.cs) * h;
    return {-a, 2.0 * a, -a, b1, b2};
}

template <class T>
inline T Square(T x) {
    return x * x;
}
template <class T>
inline T Pow4(T x) {
    return Square(Square(x));
}
template <class T>
inline T Pow8(T x) {
    return Square(Pow4(x));
}

// ---- LPF A, HPF A: damping 1.5 (1.01 - r) and passband gain 0.5 (1.01 - r) + 0.5.
struct GainedDamping {
    float g;
    float d;
};

inline GainedDamping GainedDampingFor(double r) {
    const double e = static_cast<double>(1.01f) - r;
    return {static_cast<float>(0.5 * e + 0.5), static_cast<float>(1.5 * e)};
}

struct LpfA : NoTies {
    using Reader = ReadCot;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static GainedDamping Prepare(double r, double) { return GainedDampingFor(r); }
    template <class T>
    static CoefficientValues<T> Evaluate(const GainedDamping& f, T w) {
        return DampedSection<Pass::kLow>(w, f.d, f.g);
    }
};

struct HpfA : NoTies {
    using Reader = ReadTan;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static GainedDamping Prepare(double r, double) { return GainedDampingFor(r); }
    template <class T>
    static CoefficientValues<T> Evaluate(const GainedDamping& f, T w) {
        return DampedSection<Pass::kHigh>(w, f.d, f.g);
    }
};

// ---- LPF B, HPF B: damping 1.5 (c - r), unity passband; c is 1.001 for
// the low-pass and 1.01 for the high-pass.
struct Damping {
    float d;
};

inline Damping DampingFor(float constant, double r) {
    return {static_cast<float>(1.5 * (static_cast<double>(constant) - r))};
}

struct LpfB : NoTies {
    using Reader = ReadCot;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static Damping Prepare(double r, double) { return DampingFor(1.001f, r); }
    template <class T>
    static CoefficientValues<T> Evaluate(const Damping& f, T w) {
        return DampedSection<Pass::kLow>(w, f.d, 1.0);
    }
};

struct HpfB : NoTies {
    using Reader = ReadTan;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static Damping Prepare(double r, double) { return DampingFor(1.01f, r); }
    template <class T>
    static CoefficientValues<T> Evaluate(const Damping& f, T w) {
        return DampedSection<Pass::kHigh>(w, f.d, 1.0);
    }
};

// ---- LPF C, HPF C: q = (0.9 + r)^4; LPF D, HPF D: q = (0.45 + r)^8.
struct Quality {
    float q;
};

struct LpfC : NoTies {
    using Reader = ReadTan;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static Quality Prepare(double r, double) { return {static_cast<float>(Pow4(static_cast<double>(0.9f) + r))}; }
    template <class T>
    static CoefficientValues<T> Evaluate(const Quality& f, T w) {
        return QualitySection<Pass::kLow>(w, f.q);
    }
};

struct HpfC : NoTies {
    using Reader = ReadCot;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static Quality Prepare(double r, double g) { return LpfC::Prepare(r, g); }
    template <class T>
    static CoefficientValues<T> Evaluate(const Quality& f, T w) {
        return QualitySection<Pass::kHigh>(w, f.q);
    }
};

struct LpfD : NoTies {
    using Reader = ReadTan;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static Quality Prepare(double r, double) { return {static_cast<float>(Pow8(static_cast<double>(0.45f) + r))}; }
    template <class T>
    static CoefficientValues<T> Evaluate(const Quality& f, T w) {
        return QualitySection<Pass::kLow>(w, f.q);
    }
};

struct HpfD : NoTies {
    using Reader = ReadCot;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static Quality Prepare(double r, double g) { return LpfD::Prepare(r, g); }
    template <class T>
    static CoefficientValues<T> Evaluate(const Quality& f, T w) {
        return QualitySection<Pass::kHigh>(w, f.q);
    }
};

// ---- LPF E, HPF E: m = 1 / (1 + r^2)^8, a Q from 0.5 to 128.
struct SineScale {
    float m;
};

inline SineScale ResonantSineScale(double r) { return {static_cast<float>(1.0 / Pow8(1.0 + Square(r)))}; }

struct LpfE : NoTies {
    using Reader = ReadSinCos;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static SineScale Prepare(double r, double) { return ResonantSineScale(r); }
    template <class T>
    static CoefficientValues<T> Evaluate(const SineScale& f, SinCos<T> v) {
        return SineCosineSection<Pass::kLow>(v, f.m);
    }
};

struct HpfE : NoTies {
    using Reader = ReadSinCos;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = false;
    static SineScale Prepare(double r, double) { return ResonantSineScale(r); }
    template <class T>
    static CoefficientValues<T> Evaluate(const SineScale& f, SinCos<T> v) {
        return SineCosineSection<Pass::kHigh>(v, f.m);
    }
};

// Begin and Finish of a type whose formula is best left in one step: Begin
// keeps the factors and table values, Finish evaluates them.
template <class Formula>
struct EvaluatedAtFinish {
    template <class Factors, class Values>
    struct Begun {
        Factors factors;
        Values values;
    };
    template <class Factors, class Values>
    static Begun<Factors, Values> Begin(const Factors& f, const Values& v) {
        return {f, v};
    }
    template <class Factors, class Values>
    static auto Finish(const Begun<Factors, Values>& b) {
        return Formula::Evaluate(b.factors, b.values);
    }
};

// ---- Resonators: poles at radius rho and the cutoff angle, zeros at plus and
// minus the square root of rho.
template <class T>
struct Resonator {
    T rho;    // pole radius
    T scale;  // numerator gain
};

// a2 is the product negated, the same number as -rho times the scale: a
// Res/Q that is not a number makes rho and the scale the same NaN, which the
// product keeps whichever operand the compiler puts first, and a2 is always
// that NaN with its sign flipped.
template <class T>
inline CoefficientValues<T> ResonatorSection(const Resonator<T>& f, T cs) {
    return {f.scale, Uniform<T>(0.0), -(f.rho * f.scale), -2.0 * f.rho * cs, Square(f.rho)};
}

// BPF: rho = 1 - (1 - Res)^2, scaled by 1 - rho for unity gain at the cutoff.
struct Bpf : EvaluatedAtFinish<Bpf>, NoTies {
    using Reader = ReadCos;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = true;
    template <class T>
    static Resonator<T> Prepare(T res, T) {
        const T rho = 1.0 - Square(1.0 - res);
        return {rho, 1.0 - rho};
    }
    template <class T>
    static CoefficientValues<T> Evaluate(const Resonator<T>& f, T cs) {
        return ResonatorSection(f, cs);
    }
};

// BPF Peak: u = 1 - r, rho = 1 - u^2, scaled by u: a peak gain of 1 / u.
struct BpfPeak : EvaluatedAtFinish<BpfPeak>, NoTies {
    using Reader = ReadCos;
    static constexpr bool kBalanced = true;
    static constexpr bool kResEverySample = true;
    template <class T>
    static Resonator<T> Prepare(T r, T) {
        const T u = 1.0 - r;
        return {1.0 - Square(u), u};
    }
    template <class T>
    static CoefficientValues<T> Evaluate(const Resonator<T>& f, T cs) {
        return ResonatorSection(f, cs);
    }
};

// ---- Notch: zeros on the unit circle, poles at radius 0.9999 - Res,
// normalised by n for unity gain away from the notch.
template <class T>
struct NotchRadius {
    T rho;
};

struct Notch : EvaluatedAtFinish<Notch>, NoTies {
    using Reader = ReadCos;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = true;
    template <class T>
    static NotchRadius<T> Prepare(T res, T) {
        return {static_cast<double>(0.9999f) - res};
    }
    template <class T>
    static CoefficientValues<T> Evaluate(const NotchRadius<T>& f, T cs) {
        const T rho = f.rho;
        const T b = -2.0 * cs;
        const T n = rho + Square(1.0 - rho) / (Abs(b) + 2.0);
        return {n, n * b, n, rho * b, Square(rho)};
    }
};

// Notch 2: the same zeros, alpha = sn x m with m = 1 / ((2 (1 - Res))^6 + 0.001).
struct Notch2 {
    using Reader = ReadSinCos;
    static constexpr bool kA1IsB1 = true;
    static constexpr bool kA0IsB2 = false;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = false;
    static SineScale Prepare(double res, double) {
        const double width = 2.0 * (1.0 - res);
        return {static_cast<float>(1.0 / (Square(width * Square(width)) + static_cast<double>(0.001f)))};
    }
    template <class T>
    static CoefficientValues<T> Evaluate(const SineScale& f, SinCos<T> v) {
        const T alpha = v.sn * f.m;
        const T n = 1.0 / (1.0 + alpha);
        const T a1 = -2.0 * v.cs * n;
        return {n, a1, n, a1, (1.0 - alpha) * n};
    }
};

// ---- Parametric bell: gain G / (1.001 - G) at the cutoff (1 at G = 0.5,
// i.e. 5 V), width from q = 10 (Res^4 + 0.001).
template <class T>
struct BellShape {
    T q;
    T cut;    // 1.001 - G
    T boost;  // G
};

struct Parametric {
    using Reader = ReadTan;
    static constexpr bool kA1IsB1 = true;
    static constexpr bool kA0IsB2 = false;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = true;
    template <class T>
    static BellShape<T> Prepare(T res, T gain) {
        const T q = static_cast<double>(10.0f) * (Pow4(res) + static_cast<double>(0.001f));
        return {q, static_cast<double>(1.001f) - gain, gain};
    }
    // The first of its two divisions, k = W / q, is the first step.
    template <class T>
    struct Begun {
        T w2;
        T k;
        T cut;
        T boost;
    };
    template <class T>
    static Begun<T> Begin(const BellShape<T>& f, T w) {
        return {w * w, w / f.q, f.cut, f.boost};
    }
    template <class T>
    static CoefficientValues<T> Finish(const Begun<T>& b) {
        const T w2 = b.w2;
        const T kd = b.cut * b.k;
        const T kn = b.boost * b.k;
        const T n = 1.0 / (1.0 + kd + w2);
        const T a1 = 2.0 * n * (w2 - 1.0);
        return {(1.0 + w2 + kn) * n, a1, (1.0 + w2 - kn) * n, a1, (1.0 + w2 - kd) * n};
    }
    template <class T>
    static CoefficientValues<T> Evaluate(const BellShape<T>& f, T w) {
        return Finish(Begin(f, w));
    }
};

// ---- Allpass: unit gain everywhere; alpha = sn / (2 (1 - Res) + 0.001).
template <class T>
struct AllpassWidth {
    T divisor;
};

struct Allpass {
    using Reader = ReadSinCos;
    static constexpr bool kA1IsB1 = true;
    static constexpr bool kA0IsB2 = true;
    static constexpr bool kBalanced = false;
    static constexpr bool kResEverySample = true;
    template <class T>
    static AllpassWidth<T> Prepare(T res, T) {
        return {2.0 * (1.0 - res) + static_cast<double>(0.001f)};
    }
    // The first of its two divisions, alpha, is the first step.
    template <class T>
    struct Begun {
        T alpha;
        T cs;
    };
    template <class T>
    static Begun<T> Begin(const AllpassWidth<T>& f, SinCos<T> v) {
        return {v.sn / f.divisor, v.cs};
    }
    template <class T>
    static CoefficientValues<T> Finish(const Begun<T>& b) {
        const T n = 1.0 / (1.0 + b.alpha);
        const T a1 = -2.0 * b.cs * n;
        return {(1.0 - b.alpha) * n, a1, Uniform<T>(1.0), a1, (1.0 - b.alpha) * n};
    }
    template <class T>
    static CoefficientValues<T> Evaluate(const AllpassWidth<T>& f, SinCos<T> v) {
        return Finish(Begin(f, v));
    }
};

}  // namespace biquad_coeff_gen

#endif
