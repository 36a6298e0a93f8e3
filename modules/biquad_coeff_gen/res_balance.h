// Resonance balancing for cascades: chained sections add up their resonance
// peaks, so in Auto mode the balanced filter types scale Res/Q down by a
// factor that depends on the number of sections named by "Cascade".
#ifndef BIQUAD_COEFF_GEN_RES_BALANCE_H
#define BIQUAD_COEFF_GEN_RES_BALANCE_H

#include <stdint.h>

#include "biquad_pins.h"

namespace biquad_coeff_gen {

// Rows: LPF A to E, HPF A to E, BPF Peak. Columns: "Cascade" 1 to 8 sections.
constexpr int kResBalanceRows = 11;
extern const float kResBalance[kResBalanceRows][kCascadeChoices];

// The factor a balanced type applies to Res/Q: the table entry for `type` and
// `cascade` when `auto_balancing`, else 1.0; 1.0 for a type without a row.
// A cascade index outside "1" to "8" counts as the nearest entry.
float ResBalanceFactor(int16_t type, int16_t cascade, bool auto_balancing);

}  // namespace biquad_coeff_gen

#endif
