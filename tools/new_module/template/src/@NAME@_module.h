// The audio side of @NAME@: a gain with two laws. This class holds the pins,
// answers the notifications and installs the routine for the chosen law and
// the gain's streaming state; the arithmetic lives in @NAME@_laws.h.
#ifndef @GUARD@_@GUARD@_MODULE_H
#define @GUARD@_@GUARD@_MODULE_H

#include <stdint.h>

#include "SEModule_base.h"
#include "settled_outputs.h"

namespace @NAME@ {

class Module : public SEModule_base {
public:
    Module(HostCallback callback, intptr_t host_value) : SEModule_base(callback, host_value) {}

    bool DescribePin(int32_t index, SEPinProperties* properties) override;
    void Open() override;
    void PinStatusChanged(SEPin* pin) override;

    // One routine per law and gain state, chosen in PinStatusChanged so that
    // no loop tests a mode.
    template <class Law, class GainRead>
    void ProcessGain(int32_t start_offset, int32_t sample_count);

private:
    void ChooseRoutine();
    int32_t OutputState() const;

    // Bound to the pins: the host writes the buffer addresses and the list value.
    float* m_audio_in = nullptr;
    float* m_gain = nullptr;
    float* m_audio_out = nullptr;
    int16_t m_law = 0;
    // A control is held as a level (its value while static, 1.0 while it
    // streams) and a streaming flag; their products say whether the output
    // can change.
    float m_audio_level = 0.0f;
    float m_gain_level = 0.0f;
    int32_t m_audio_streaming = 0;
    int32_t m_gain_streaming = 0;
    // Null when the host gave fewer pins than described: such a host gets no
    // status reports rather than a write past the pin array.
    SEPin* m_out_pin = nullptr;
    // The countdown to sleep, running while the output is reported settled.
    SettledOutputs m_settled;
};

}  // namespace @NAME@

#endif
