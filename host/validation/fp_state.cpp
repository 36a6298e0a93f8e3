#include "fp_state.h"

#include <cstdio>

namespace validation {

namespace {
// The low six MXCSR bits are sticky exception flags that ordinary arithmetic
// sets; only the bits above them control how arithmetic behaves.
constexpr uint32_t kMxcsrControlMask = ~0x3Fu;
}  // namespace

#if defined(__i386__) || defined(__x86_64__)
FpState CaptureFpState() {
    FpState state;
    uint32_t mxcsr = 0;
    uint16_t control = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    __asm__ volatile("fnstcw %0" : "=m"(control));
    state.mxcsr_control = mxcsr & kMxcsrControlMask;
    state.x87_control = control;
    return state;
}

void RestoreFpState(const FpState& state) {
    uint32_t mxcsr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr = (mxcsr & ~kMxcsrControlMask) | state.mxcsr_control;
    uint16_t control = state.x87_control;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
    __asm__ volatile("fldcw %0" : : "m"(control));
}
#else
FpState CaptureFpState() { return {}; }
void RestoreFpState(const FpState&) {}
#endif

std::string Describe(const FpState& state) {
    char text[64];
    std::snprintf(text, sizeof text, "MXCSR 0x%04x, x87 control 0x%04x", static_cast<unsigned>(state.mxcsr_control),
                  static_cast<unsigned>(state.x87_control));
    return text;
}

}  // namespace validation
