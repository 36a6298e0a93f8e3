// The damped delay line module: its pins, its line memory, the handling of
// pin notifications and the choice among its processing routines.
#ifndef DELAY_DAMP_DELAY_MODULE_H
#define DELAY_DAMP_DELAY_MODULE_H

#include <stdint.h>

#include "SEModule_base.h"
#include "line_memory.h"

class Module : public SEModule_base {
public:
    Module(HostCallback callback, intptr_t host_value) : SEModule_base(callback, host_value) {}
    ~Module() override = default;  // the line is freed with m_buffer

    bool DescribePin(int32_t index, SEPinProperties* properties) override;
    void Open() override;
    void Restart() override;  // re-arms the mono poly reset
    void PinStatusChanged(SEPin* pin) override;

    // The seven main routines, one per combination of time mode, streaming
    // time, zero feedback and streaming feedback or damping.
    void ProcessStaticTime(int32_t start, int32_t count);
    void ProcessStaticTimeDry(int32_t start, int32_t count);
    void ProcessModulated(int32_t start, int32_t count);
    void ProcessModulatedTime(int32_t start, int32_t count);
    void ProcessModulatedTimeDry(int32_t start, int32_t count);
    void ProcessModulatedFixed(int32_t start, int32_t count);
    void ProcessModulatedFixedDry(int32_t start, int32_t count);
    // Output held at its settled level; asks the host to sleep.
    void ProcessSettled(int32_t start, int32_t count);
    // Switched off: silence; asks the host to sleep after one block size.
    void ProcessInactive(int32_t start, int32_t count);

private:
    enum class DelayFrom { kBlockStartWhole, kNotifiedLevel, kEverySample };
    enum class FeedbackFrom { kNone, kLevels, kSamples };

    template <DelayFrom Delay, FeedbackFrom Feedback>
    void ProcessDelay(int32_t start, int32_t count);
    template <DelayFrom Delay>
    auto DelayRead(int32_t start) const;
    template <FeedbackFrom Feedback>
    auto FeedbackPath(int32_t start) const;

    bool AllocateBuffer();
    void ClearLine();
    void GoInactive();
    void SetTimeFactor();
    void PolyReset(SEPin* gate);
    ProcessFunctionRef MainRoutine() const;
    void DetectSettledOutput(int32_t start, int32_t count);
    void SettleFrom(int32_t clock);
    void ReportOutput(int32_t clock, int32_t status);  // on Dly_Out, when it was built

    // Pin variables and state, in the order the module keeps them.
    float* m_audio_in = nullptr;
    float* m_gate_in = nullptr;  // bound for the host; only its notifications matter
    float* m_delay_out = nullptr;
    float* m_delay_time = nullptr;
    float* m_feedback = nullptr;
    float* m_damping = nullptr;
    float m_filter_state = 0.0f;    // last output of the damping low-pass
    float m_feedback_level = 0.0f;  // Fbk while static; 1.0 while it streams
    float m_audio_level = 0.0f;     // Audio_In while static; 1.0 while it streams
    delay::LineMemory m_buffer;     // the delay line, or none
    float m_time_factor = 0.0f;     // samples per unit of Delay_Time, by Time Mode
    float m_damping_level = 0.0f;   // Damping at its last static notification
    float m_time_level = 0.0f;      // Delay_Time at its last notification
    int32_t m_write_index = 0;      // counts down; wrapped by the mask at each use
    int32_t m_buffer_length = 0;    // samples, a power of two
    int32_t m_index_mask = 0;
    int32_t m_settle_countdown = 0;  // quiet samples still needed before settling
    int32_t m_settle_reload = 0;
    int32_t m_open_block_size = 0;
    // The idle routines' countdown; a switch-off restarts it, settling does not.
    SleepCountdown m_sleep = SleepCountdown::RunOut();
    int32_t m_settle_watch = 0;
    int32_t m_settle_block_counts = 0;   // the present block began under the watch and has stayed quiet
    int32_t m_settle_at_next_block = 0;  // the count ran out inside a block: settle where the next begins
    int32_t m_gate_armed = 0;  // mono poly reset: -1 armed, 0 not
    int32_t m_damping_streaming = 0;
    int32_t m_feedback_streaming = 0;
    int32_t m_time_streaming = 0;
    int32_t m_audio_streaming = 0;
    SEPin* m_out_pin = nullptr;  // Dly_Out; null when the host built fewer pins
    int16_t m_mode = 0;
    int16_t m_max_delay = 0;
    int16_t m_active = 0;
    int16_t m_allocated_max_delay = 0;
    int16_t m_time_mode = 0;
    int16_t m_sleep_mode = 0;
    int16_t m_mono_mode = 0;
};

#endif
