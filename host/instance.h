// One module instance driven as the modular host drives it.
//
// The instance owns a buffer per sample pin (with guard zones), writes the
// bound variables, sends sample rate and block size before the open and one
// status event per input and setting pin after it, delivers time-stamped
// changes between processing calls (cutting a block at an event's clock),
// answers the host services and records every call the module makes.
#ifndef HOST_INSTANCE_H
#define HOST_INSTANCE_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "module_library.h"
#include "pin_text.h"
#include "se_abi.h"

namespace host {

struct PinInfo {
    int32_t index = 0;
    std::string name;
    int32_t direction = 0;
    int32_t datatype = 0;
    std::string default_value;
    std::string value_list;
    int32_t flags = 0;
    void* variable_address = nullptr;
    bool repeated = false;  // an extra slot of a repeatable last pin

    bool isInput() const { return direction == DR_IN || direction == DR_SETTING; }
    bool isOutput() const { return direction == DR_OUT; }
    bool isSamples() const { return datatype == DT_FSAMPLE; }
};

// Asks a module record for every pin description, as the host does at load.
std::vector<PinInfo> DescribePins(SEModuleRecord* record);

// One call the module made to the host.
struct HostCallRecord {
    int32_t opcode;
    int32_t index;
    int32_t value;
    intptr_t pointer;  // HOST_SET_PIN_STATUS: the clock from which the status holds
    int64_t clock;     // the host's clock at the call
    bool during_processing;
};

struct InstanceOptions {
    float sample_rate = 44100.0f;
    int32_t block_size = 1024;  // sent to the module and the host's block length
    int32_t extra_pins = 0;     // repetitions of a repeatable last pin
    bool honour_sleep = true;   // skip processing calls while the module sleeps
    bool check_buffers = true;  // guard zones and writes outside the processed range
    bool send_rate_and_block = true;
    bool send_initial_events = true;
    bool record_outputs = true;  // keep every output sample (off for long renders)
};

// A sample stream: the input's value at a given sample clock.
using Signal = std::function<float(int64_t clock)>;

class Instance {
public:
    Instance(const ModuleLibrary& library, InstanceOptions options = {});
    ~Instance();  // closes the module
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool valid() const { return m_record != nullptr; }
    const std::vector<PinInfo>& pins() const { return m_pins; }
    const PinInfo& pin(int index) const { return m_pins.at(static_cast<size_t>(index)); }
    int pinIndex(const std::string& name) const;  // -1 when there is none
    SEModuleRecord* record() const { return m_record; }
    const InstanceOptions& options() const { return m_options; }

    // Sends rate and block size, opens, and sends each input and setting pin
    // its status event at the present clock (defaults unless set before).
    void open();
    bool isOpen() const { return m_open; }

    // ---- Inputs: each change takes effect at `clock` (now by default) with
    // a status event there: PIN_ONE_OFF for a value, PIN_STREAMING for a signal.
    void setValue(int pin, float value) { setValueAt(m_clock, pin, value); }
    void setValueAt(int64_t clock, int pin, float value);
    void setVolts(int pin, double volts) { setValue(pin, static_cast<float>(volts / kVoltsPerUnit)); }
    void setSignal(int pin, Signal signal) { setSignalAt(m_clock, pin, std::move(signal)); }
    void setSignalAt(int64_t clock, int pin, Signal signal);
    void setChoice(int pin, int32_t value) { setChoiceAt(m_clock, pin, value); }
    void setChoiceAt(int64_t clock, int pin, int32_t value);
    void setAddress(int pin, const void* address);  // written at once, no event
    // A bare status event at `clock` (the input's data unchanged).
    void sendStatusAt(int64_t clock, int pin, int32_t status);
    void sendStatus(int pin, int32_t status) { sendStatusAt(m_clock, pin, status); }
    // Any event, delivered at its time stamp.
    void sendEventAt(int64_t clock, const SEHostEvent& event);
    void setConnected(int pin, bool connected) { m_connected[pin] = connected; }

    // ---- Running
    // Processes `samples` samples in blocks of the block size, delivering the
    // scheduled events at their clocks.
    void process(int64_t samples);
    // One block of `length` samples (at most the block size) from the present
    // clock: inputs filled, events delivered, the block cut at their clocks.
    void runBlock(int32_t length);
    // One processing call as it stands, on the present block's buffers.
    void processCall(int32_t start_offset, int32_t count);

    // ---- In a patch: an input reading another module's output buffer, and
    // a listener that hears every status the module reports on an output.
    void connectInput(int pin, float* shared_buffer);
    using StatusListener = std::function<void(int pin, int32_t status, int64_t from_clock)>;
    void setStatusListener(StatusListener listener) { m_status_listener = std::move(listener); }
    int64_t clock() const { return m_clock; }
    bool asleep() const { return m_asleep; }

    // ---- What came out
    // Every sample of an output since the open (held while the module slept).
    const std::vector<float>& output(int pin) const;
    float* buffer(int pin) const;  // the host's buffer of a sample pin
    const std::vector<HostCallRecord>& calls() const { return m_calls; }
    std::vector<HostCallRecord> callsOf(int32_t opcode) const;
    void clearCalls() { m_calls.clear(); }
    // Status reports (HOST_SET_PIN_STATUS) in the order they came.
    struct StatusReport {
        int32_t pin;
        int32_t status;
        int64_t from_clock;
        int64_t at_clock;
    };
    std::vector<StatusReport> statusReports() const;
    int32_t lastStatus(int pin) const;  // -1 when never reported
    // Every event delivered to the module, in order.
    struct DeliveredEvent {
        int64_t clock;
        SEHostEvent event;
    };
    const std::vector<DeliveredEvent>& deliveredEvents() const { return m_delivered; }
    // Writes outside a call's range or into a guard zone, one text each.
    const std::vector<std::string>& bufferViolations() const { return m_violations; }
    int64_t processingCalls() const { return m_processing_calls; }
    int64_t skippedSamples() const { return m_skipped_samples; }

    // Raw dispatcher access, for tests of the interface itself.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* pointer = nullptr,
                      float float_value = 0.0f);
    // Lets the instance's own writes into a pin's buffer pass the write check
    // (a module's scratch pin).
    void allowScratchWrites(int pin) { m_scratch[pin] = true; }

private:
    static intptr_t SE_CALL Callback(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                     void* pointer, float float_value);
    intptr_t answer(int32_t opcode, int32_t index, int32_t value, void* pointer);

    struct Segment {  // an input's data from a clock on
        int64_t from;
        Signal signal;  // null: the constant
        float constant;
    };
    struct Pending {
        int64_t clock;
        uint64_t order;
        int32_t pin;  // -1 for a raw event
        int32_t status;
        bool writes_choice;
        int32_t choice;
        SEHostEvent raw;
    };
    void schedule(Pending pending);
    void deliverDue();
    void fillInputs(int32_t length);
    float valueAt(int pin, int64_t clock) const;
    void snapshot();
    void checkBuffers(int32_t start, int32_t count);
    float* bufferBase(int pin) const;

    InstanceOptions m_options;
    SEModuleRecord* m_record = nullptr;
    std::vector<PinInfo> m_pins;
    bool m_open = false;

    int32_t m_buffer_length;
    static constexpr int32_t kGuard = 16;  // floats each side of a buffer
    std::vector<std::vector<float>> m_buffers;  // per pin; empty for non-sample pins
    std::vector<std::vector<float>> m_snapshots;
    std::vector<std::vector<Segment>> m_inputs;
    std::vector<std::vector<float>> m_outputs;
    std::vector<float> m_last_output;  // each output's last written sample
    std::map<int, bool> m_connected;
    std::map<int, bool> m_scratch;
    std::map<int, float*> m_shared;  // connected inputs: the upstream output buffer
    StatusListener m_status_listener;
    std::vector<Pending> m_pending;  // sorted by clock, then order
    uint64_t m_order = 0;

    int64_t m_clock = 0;        // next sample to process
    int64_t m_block_start = 0;  // clock of the present buffers' first sample
    int64_t m_call_clock = 0;   // what HOST_SAMPLE_CLOCK answers
    bool m_in_processing = false;
    bool m_asleep = false;
    std::vector<HostCallRecord> m_calls;
    std::vector<std::string> m_violations;
    std::vector<DeliveredEvent> m_delivered;
    int64_t m_processing_calls = 0;
    int64_t m_skipped_samples = 0;
};

}  // namespace host

#endif
