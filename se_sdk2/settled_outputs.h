// When a module's outputs hold still, and what follows from it: the state a
// module reports on its outputs after a notification, and the countdown to
// sleep that runs while it has reported them settled. One small type, so that
// a module keeps no loose reload and countdown members and every module
// restarts and stops its countdown the same way.
#ifndef SE_SDK2_SETTLED_OUTPUTS_H
#define SE_SDK2_SETTLED_OUTPUTS_H

#include <stdint.h>

#include <cmath>

#include "se_abi.h"
#include "sleep_countdown.h"

// The state of an output that is an input scaled by static and streaming
// controls. `static_gain` is the product of the inputs' levels (each input's
// value while it holds still, 1.0 while it streams); `streaming_inputs` counts
// the inputs the output follows that stream. A static gain of 0, or a NaN,
// which the output carries as 0, holds the output whatever streams.
inline int32_t ScaledOutputState(float static_gain, int32_t streaming_inputs) {
    if (static_gain == 0.0f || std::isnan(static_gain)) return PIN_ONE_OFF;
    return streaming_inputs != 0 ? PIN_STREAMING : PIN_ONE_OFF;
}

class SettledOutputs {
public:
    // Samples a settled module lets pass before it asks to sleep: one block
    // size, read at open (a later open reads it again).
    void Open(int32_t block_size) { m_reload = block_size; }

    // The outputs were just reported in `state`: settled ones start the
    // countdown afresh, streaming ones stop it.
    void Reported(int32_t state) {
        if (state == PIN_ONE_OFF) {
            m_sleep.Restart(m_reload);
        } else {
            m_sleep.Stop();
        }
    }

    // What the processing routines count their samples on
    // (SEModule_base::CountTowardsSleep).
    SleepCountdown& countdown() { return m_sleep; }

private:
    int32_t m_reload = 0;
    SleepCountdown m_sleep;
};

#endif
