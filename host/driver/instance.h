// One module instance driven as the modular host drives it: the one driver
// of the development host, under the tests, the patch graph, `modhost
// render`, the benchmarks and the validator.
//
// The instance lends every sample pin a buffer of its own (with guard zones),
// writes the bound variables, sends sample rate and block size before the
// open and one status event per input and setting pin after it, delivers
// time-stamped changes between processing calls (cutting a block only at an
// event's clock), answers the host services and skips a module that asked to
// sleep, holding its outputs.
//
// What it does beyond that is optional, each costing a test per call when
// off: recording every host service and event, every output sample, the
// buffer check around each call, the module's own time per call, and hooks
// for a checking host (instance_hooks.h), through which a validator also
// tells the module what no host should.
#ifndef HOST_DRIVER_INSTANCE_H
#define HOST_DRIVER_INSTANCE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "buffer_check.h"
#include "call_clock.h"
#include "input_feed.h"
#include "input_signal.h"
#include "instance_hooks.h"
#include "module_library.h"
#include "pin_text.h"
#include "sample_buffer.h"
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
    int32_t block_size = 1024;  // the host's block: every buffer's length, and what the module is told
    int32_t extra_pins = 0;     // repetitions of a repeatable last pin
    bool honour_sleep = true;   // skip processing calls while the module sleeps
    bool check_buffers = true;  // guard zones and writes outside the processed range
    bool send_rate_and_block = true;
    bool send_initial_events = true;
    bool record_outputs = true;  // keep every output sample (off for long renders)
    bool record_calls = true;    // keep every host service asked and event delivered; off, the callback never allocates
    bool time_calls = false;     // measure the module's own time in each processing call
    int32_t guard_samples = SampleBuffer::kDefaultGuardSamples;
    uint32_t start_clock = 0;  // the host's 32-bit sample clock at the first sample
    InstanceHooks* hooks = nullptr;  // must outlive the instance
};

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
    void open() { openAt(m_options.sample_rate); }
    // The same with another sample rate (an open again, for a hostile host).
    void openAt(float sample_rate);

    // ---- Inputs: each change takes effect at `clock` (now by default) with
    // a status event there: PIN_ONE_OFF for a value, PIN_STREAMING for a signal.
    void setValue(int pin, float value) { setValueAt(m_clock, pin, value); }
    void setValueAt(int64_t clock, int pin, float value);
    void setVolts(int pin, double volts) { setValue(pin, Volts(volts)); }
    void setSignal(int pin, Signal signal) { setSignalAt(m_clock, pin, std::move(signal)); }
    void setSignalAt(int64_t clock, int pin, Signal signal);
    void setChoice(int pin, int32_t value) { setChoiceAt(m_clock, pin, value); }
    void setChoiceAt(int64_t clock, int pin, int32_t value);
    void setAddress(int pin, const void* address);  // written at once, no event
    // A bare status event at `clock` (the input's data unchanged).
    void sendStatusAt(int64_t clock, int pin, int32_t status);
    void sendStatus(int pin, int32_t status) { sendStatusAt(m_clock, pin, status); }
    // Any event, delivered at `clock` as it is given (its time stamp too).
    void sendEventAt(int64_t clock, const SEHostEvent& event);
    void setConnected(int pin, bool connected);

    // ---- Running
    // Processes `samples` samples in blocks of the block size, delivering the
    // scheduled events at their clocks.
    void process(int64_t samples);
    // One block of `length` samples (at most the block size) from the present
    // clock: inputs written, events delivered, the block cut at their clocks.
    void runBlock(int32_t length);
    // One processing call as it stands, on the present block's buffers. A
    // call of no samples (or fewer) leaves the clock where it is.
    void processCall(int32_t start_offset, int32_t count);

    // ---- Step by step, for a host that decides every call itself
    // An input's data from `clock` on, without an event.
    void feedConstant(int pin, int64_t clock, float value);
    void feedSignal(int pin, int64_t clock, Signal signal);
    // Writes a list, byte or 32-bit pin's bound variable now, without an event.
    void writeVariable(int pin, int32_t value);
    int32_t hostValue(int pin) const;  // the list value the host last gave an input
    // A host block of `length` samples starts at the present clock: the
    // inputs' buffers are written.
    void beginBlock(int32_t length);
    // Delivers an event now, as it is given.
    void deliverNow(const SEHostEvent& event);
    // A status event for `pin` at the present clock.
    SEHostEvent statusEvent(int pin, int32_t status) const;
    // The clock back to the first sample: what a host calls before the open
    // does not count as the instance's time.
    void rewind();

    // ---- In a patch: an input reading another module's output buffer, and
    // a listener that hears every status the module reports on an output.
    void connectInput(int pin, float* shared_buffer);
    using StatusListener = std::function<void(int pin, int32_t status, int64_t from_clock)>;
    void setStatusListener(StatusListener listener) { m_status_listener = std::move(listener); }
    int64_t clock() const { return m_clock; }
    int64_t blockStart() const { return m_block_start; }
    int32_t blockLength() const { return m_block_length; }
    bool asleep() const { return m_asleep; }
    // The host's 32-bit clock for a clock in samples since the first.
    uint32_t hostClock(int64_t clock) const { return m_options.start_clock + static_cast<uint32_t>(clock); }

    // ---- What came out
    // Every sample of an output since the open (held while the module slept).
    const std::vector<float>& output(int pin) const;
    // The host's buffer of a sample pin (a connected input: its source's).
    // The host forgets what it wrote there: the next block writes it anew.
    float* buffer(int pin);
    const SampleBuffer* ownBuffer(int pin) const { return m_buffers.at(static_cast<size_t>(pin)).get(); }
    // The value the host holds on an output while the module sleeps (the
    // last sample of the last call, unless set here).
    void holdOutput(int pin, float value);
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
    std::vector<std::string> bufferViolations() const;
    const std::vector<BufferViolation>& violations() const { return m_violations; }
    int64_t processingCalls() const { return m_processing_calls; }
    int64_t skippedSamples() const { return m_skipped_samples; }
    // With `time_calls`: the module's own time in processing calls and
    // events, and in the last processing call, in seconds.
    double processingSeconds() const;
    double lastCallSeconds() const;

    // Raw dispatcher access, for tests of the interface itself.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* pointer = nullptr,
                      float float_value = 0.0f);
    // Lets the module write anywhere in a pin's buffer (a module's scratch pin).
    void allowScratchWrites(int pin);
    // Lets a processing call change sample 0 of an output whatever its range
    // (an output a receiver reads only there).
    void allowFirstSampleWrites(int pin, bool allowed);

private:
    static intptr_t SE_CALL Callback(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                     void* pointer, float float_value);
    intptr_t answer(int32_t opcode, int32_t index, int32_t value, void* pointer);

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
    void deliver(const SEHostEvent& event);
    void enter(const ModuleCall& call);
    void leave();
    void holdOutputs(int32_t start, int32_t count);
    void checkBuffers(int32_t start, int32_t count);
    void afterProcessing(int32_t start, int32_t count);
    void findFedInputs();
    void feedsChanged() { m_feeds_quiet_until = INT64_MIN; }
    InputFeed::Quiet fillFeed(int32_t pin);
    float* bufferBase(int pin) const;
    bool pinExists(int pin) const { return pin >= 0 && static_cast<size_t>(pin) < m_pins.size(); }

    InstanceOptions m_options;
    SEModuleRecord* m_record = nullptr;
    std::vector<PinInfo> m_pins;
    bool m_open = false;

    int32_t m_buffer_length;
    std::vector<std::unique_ptr<SampleBuffer>> m_buffers;  // per pin; null for other pins
    std::vector<InputFeed> m_feeds;                        // per pin; used by sample inputs
    std::vector<float*> m_shared;                          // connected inputs: the source's buffer
    std::vector<int32_t> m_choices;                        // the host's value of each list input
    std::vector<uint8_t> m_connected;
    std::vector<WriteRule> m_write_rules;
    std::vector<uint8_t> m_first_sample_free;
    std::vector<int32_t> m_fed_inputs;      // sample inputs the host writes
    // Blocks that end by this clock and are no longer than m_feeds_quiet_length
    // find every fed input but the busy ones (signals, scratch) written
    // already; at that clock a segment of some input begins.
    int64_t m_feeds_quiet_until = INT64_MIN;
    int32_t m_feeds_quiet_length = 0;
    std::vector<int32_t> m_busy_feeds;
    std::vector<int32_t> m_sample_outputs;  // sample outputs
    std::vector<float> m_held;              // per pin: what a sleeping module's output holds
    std::vector<uint8_t> m_held_written;    // the output's buffer holds it from m_held_from on
    std::vector<int32_t> m_held_from;
    std::vector<std::vector<float>> m_outputs;
    std::unique_ptr<BufferCheck> m_check;
    StatusListener m_status_listener;
    std::vector<Pending> m_pending;  // a heap: the earliest clock, then the first scheduled, on top
    uint64_t m_order = 0;

    int64_t m_clock = 0;        // next sample to process
    int64_t m_block_start = 0;  // clock of the present buffers' first sample
    int32_t m_block_length = 0;
    int64_t m_call_clock = 0;   // what HOST_SAMPLE_CLOCK answers
    ModuleCall m_call;          // the call into the module that is running
    bool m_asleep = false;
    std::vector<HostCallRecord> m_calls;
    std::vector<BufferViolation> m_violations;
    std::vector<DeliveredEvent> m_delivered;
    int64_t m_processing_calls = 0;
    int64_t m_skipped_samples = 0;
    uint64_t m_processing_ticks = 0;
    uint64_t m_last_call_ticks = 0;
};

}  // namespace host

#endif
