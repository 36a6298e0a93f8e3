// Base of every audio-side module: embeds the host-visible record, turns the
// host's dispatcher opcodes and events into virtual operations, owns the pin
// array and lets the module switch the routine the host calls for each block.
#ifndef SE_SDK2_SEMODULE_BASE_H
#define SE_SDK2_SEMODULE_BASE_H

#include <stdint.h>

#include "SEPin.h"
#include "se_abi.h"
#include "sleep_countdown.h"

class SEModule_base {
public:
    SEModule_base(HostCallback callback, intptr_t host_value);
    virtual ~SEModule_base();  // frees the pin array and its pins

    // Virtual operations in their slot order.
    virtual void PinStatusChanged(SEPin* pin);  // [event delivery; SampleClock() is the event's clock]
    virtual void HandleEvent(SEHostEvent* event);
    virtual intptr_t Dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float float_value);
    virtual void Open();  // builds the pins; overrides call it first
    virtual void Close();
    virtual void SetSampleRate(float sample_rate);
    virtual void SetBlockSize(int32_t block_size);
    virtual float SampleRate();
    virtual int32_t BlockSize();
    virtual bool DescribePin(int32_t index, SEPinProperties* properties);  // false beyond the last pin
    virtual void Restart();
    virtual void RestartWithValue(int32_t value);
    virtual void HandleDataEvent(int32_t time_stamp, int32_t data, int16_t value);
    virtual void ReceiveNotification(int32_t value, int32_t index, void* pointer);

    intptr_t HostCall(int32_t opcode, int32_t index, int32_t value, void* pointer, float float_value);
    int32_t SampleClock();
    SEPin* PinAt(int32_t index);
    // The pins this open built: the host's pin count, so a module that was
    // told of fewer pins than it describes (or of none) takes only these.
    int32_t PinCount() const { return m_pin_count; }
    // The pin at `index` when this open built it, else null.
    SEPin* BuiltPin(int32_t index) { return index >= 0 && index < m_pin_count ? &m_pins[index] : nullptr; }
    bool DescribePinCleared(int32_t index, SEPinProperties* properties);
    // Installs a routine; tells the host only when it really changes.
    void SetProcessFunction(const ProcessFunctionRef& ref);

    SEModuleRecord* Record() { return &m_record; }
    const ProcessFunctionRef& CurrentProcessFunction() const { return m_process_function; }

    void ProcessNothing(int32_t start_offset, int32_t sample_count);

    // Counts a call's samples on `countdown` and asks the host to sleep once
    // it has run out.
    void CountTowardsSleep(SleepCountdown& countdown, int32_t sample_count) {
        if (countdown.Elapse(sample_count)) HostCall(HOST_SLEEP, 0, 0, nullptr, 0.0f);
    }

    static intptr_t SE_CALL DispatcherEntry(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                            void* pointer, float float_value);
    static void SE_CALL EventEntry(void* owner, SEHostEvent* event);

protected:
    HostCallback m_host_callback;
    SEModuleRecord m_record;
    float m_sample_rate;
    int32_t m_block_size;
    SEPin* m_pins;
    ProcessFunctionRef m_process_function;

private:
    int32_t m_pin_count = 0;  // slots in m_pins
    // The answer to DISPATCH_QUERY_PROCESS, one per module; valid until the
    // module is closed. [host reads it; written only at construction]
    const ProcessQueryRecord m_process_query;

    SEModule_base(const SEModule_base&) = delete;
    SEModule_base& operator=(const SEModule_base&) = delete;
};

// The plain entry through which the host reaches one processing routine of
// module class M. The host passes the record's owner: the module's address.
template <class M, void (M::*Routine)(int32_t, int32_t)>
void SE_CALL ProcessEntryOf(void* owner, int32_t start_offset, int32_t sample_count) {
    (static_cast<M*>(static_cast<SEModule_base*>(owner))->*Routine)(start_offset, sample_count);
}

template <class M, void (M::*Routine)(int32_t, int32_t)>
constexpr ProcessFunctionRef ProcessRef() {
    return ProcessFunctionRef{&ProcessEntryOf<M, Routine>, 0, 0};
}

#endif
