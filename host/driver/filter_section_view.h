// A module that computes the coefficients of a filter section says so in its
// declaration's "filter_section": which outputs carry a0, a1, a2, b1 and b2 of
// H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2), which inputs the
// usual controls are (type, frequency mode, pitch, resonance, gain), and the
// settings that make one block's last sample the section's coefficients.
// The response view (`modhost response`) works on any module that declares one.
#ifndef HOST_DRIVER_FILTER_SECTION_VIEW_H
#define HOST_DRIVER_FILTER_SECTION_VIEW_H

#include <array>
#include <cstdint>
#include <vector>

#include "declaration_file.h"

namespace host {

// An input's value: a list entry, or a level in volts.
struct DeclaredValue {
    int32_t pin = -1;
    bool is_choice = false;
    int32_t choice = 0;
    double volts = 0.0;
};

struct FilterSectionView {
    std::array<int32_t, 5> coefficients{};  // outputs of a0, a1, a2, b1, b2
    // The controls, -1 where the module declares none.
    int32_t type = -1, mode = -1;              // list inputs
    int32_t pitch = -1, res = -1, gain = -1;   // sample inputs
    std::vector<DeclaredValue> settings;       // set before the controls
};

// The declaration's "filter_section" among `pins`; throws DeclarationFault
// when the section is missing or names a pin the module does not describe
// or of another kind.
FilterSectionView ReadFilterSection(const Json& declaration, const std::vector<PinInfo>& pins);

}  // namespace host

#endif
