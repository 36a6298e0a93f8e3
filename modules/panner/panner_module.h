// The panner's audio side: spreads a mono input over Left and Right with one
// of six pan laws and one of two volume laws. This class holds the pins,
// answers the notifications and installs the routine for the chosen laws;
// the laws and loops themselves live in pan_laws.h, volume_laws.h and
// pan_kernels.h.
#ifndef PANNER_PANNER_MODULE_H
#define PANNER_PANNER_MODULE_H

#include <stdint.h>

#include "SEModule_base.h"
#include "settled_outputs.h"

namespace panner {

class Module : public SEModule_base {
public:
    Module(HostCallback callback, intptr_t host_value) : SEModule_base(callback, host_value) {}

    bool DescribePin(int32_t index, SEPinProperties* properties) override;
    void Open() override;
    void PinStatusChanged(SEPin* pin) override;

    // One routine per pan law and volume law (the table in panner_module.cpp).
    template <class PanLaw, class VolumeLaw>
    void ProcessPan(int32_t start_offset, int32_t sample_count);
    // Runs while "Pan_Mode" holds no known law and no law was chosen before.
    void ProcessSilence(int32_t start_offset, int32_t sample_count);

private:
    void ChooseRoutine();
    int32_t OutputState() const;
    void ReportOutputs(int32_t state);

    // Bound to the pins: the host writes the buffer addresses and list values.
    float* m_audio_in = nullptr;
    float* m_left_out = nullptr;
    float* m_right_out = nullptr;
    float* m_pan = nullptr;
    float* m_volume = nullptr;
    // Static value of the input, or 1.0 while it streams.
    float m_audio_level = 0.0f;
    float m_volume_level = 0.0f;
    SEPin* m_left_pin = nullptr;  // null when the host built fewer pins
    SEPin* m_right_pin = nullptr;
    SettledOutputs m_settled;  // the countdown to sleep while the outputs are reported settled
    int32_t m_pan_streaming = 0;
    int32_t m_volume_streaming = 0;
    int32_t m_audio_streaming = 0;
    int32_t m_controls_streaming = 0;  // m_pan_streaming + m_volume_streaming
    int16_t m_pan_mode = 0;
    int16_t m_volume_mode = 0;
};

}  // namespace panner

#endif
