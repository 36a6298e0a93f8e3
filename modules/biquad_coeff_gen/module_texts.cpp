// The module's identity as the host lists it.
#include "se_library.h"

// The help text lists the filter types in the same order as the "Filter Type" choice list in
// kPinDescriptions, minus Off and Bypass. Its Res/Q warning fits the denominator rounding. Within
// 0 to 10 V the computed sections stay inside the unit circle and keep float stability. Past that
// range, or at maximum resonance for BPF and BPF Peak, b2 reaches 1 or more and is rounded as it
// comes, so a linked engine can grow without bound.
const SEModuleTexts kModuleTexts = {
    "TZ_BiQuad_Filter_Coeff_V2",
    "ZoDivu_Vuvudi_Ziraz_Uva_D2_TZ2010",
    "BiQuad Filter Coefficient Generator V2\n"
    "Ver:3.00 - coefficients from double-precision lookup tables\n"
    "Calculates Various Filter Coefficients for the TZ_BiQuad_Engine modules\n"
    "\n"
    "*Note: ax=input bx=output Coefficients\n"
    "a0,a1,a2,b1,b2 for IIR Filter\n"
    "(*)Note: coefficient values are x10 (i.e 10v = 1.0 coeff)\n"
    "\n"
    "Pitch/Freq: Cutoff Frequency (Oct,Khz,Hz)\n"
    "Res/Q: Resonance or Q *Must Not Exceed 0-10v*\n"
    "Gain: For Parametric filter 0-10 (5=unity)\n"
    "Filter Type:-\n"
    "   LPF(A,B,C,D,E), HPF(A,B,C,D,E), BPF, BPF-Peak, Notch, Notch2, Parametric, Allpass\n"
    "Quality Modes:\n"
    "    Realtime: Best for Smooth Fast Modulation (Increased CPU)\n"
    "    Economy: Best for Static or Slow Modulation (Low CPU)\n"
    "Pitch/Freq Mode: Oct,Khz,Hz\n"
    "Filter Function: Connect to same link on TZ_BiQuad_Engine modules\n"
    "Output to TZ_Filter_Engine?:-\n"
    "   Set to [Yes] only if linked to TZ_BiQuad_Engine modules - Reduces CPU in Economy mode\n"
    "Cascade/Res Balancing:\n"
    "   Manual:- Direct User control *Can cause loud signals with Cascading\n"
    "   Auto:- Balances the Resonance response according to the Cascade setting\n"
    "Active On/Off switch\n"
    "\n"
    "Free to use in any patch, private or commercial. Provided as is, without warranty of any kind; "
    "keep Res/Q within 0 to 10 V and monitor at a safe level when cascading resonant sections.",
};
