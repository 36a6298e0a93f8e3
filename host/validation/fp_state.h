// The floating-point control state a module must leave as it found it: the
// SSE control and status register's control bits (rounding, flush-to-zero,
// denormals-are-zero, exception masks) and the x87 control word.
#ifndef HOST_VALIDATION_FP_STATE_H
#define HOST_VALIDATION_FP_STATE_H

#include <cstdint>
#include <string>

namespace validation {

struct FpState {
    uint32_t mxcsr_control = 0;  // MXCSR without its six sticky exception flags
    uint16_t x87_control = 0;

    bool operator==(const FpState& other) const {
        return mxcsr_control == other.mxcsr_control && x87_control == other.x87_control;
    }
    bool operator!=(const FpState& other) const { return !(*this == other); }
};

FpState CaptureFpState();

// Puts a state back (after a module changed it, so later calls start clean).
void RestoreFpState(const FpState& state);

// "MXCSR 0x1f80, x87 control 0x037f"
std::string Describe(const FpState& state);

}  // namespace validation

#endif
