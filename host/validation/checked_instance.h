// One module instance driven by a host that checks everything it can see.
//
// The host lends every sample pin a buffer with guard zones on both sides,
// fills the inputs from their data at every block start, delivers events at
// their clocks, and around every call into the module (dispatcher, event,
// processing) compares the buffers, the FP control state and the heap
// traffic with what is allowed. Its host callback records each service the
// module asks for without allocating, and follows the status protocol:
// which outputs are settled, when sleeping is allowed, which routine is
// installed. Whatever breaks a rule becomes a Finding.
#ifndef HOST_VALIDATION_CHECKED_INSTANCE_H
#define HOST_VALIDATION_CHECKED_INSTANCE_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "check_catalogue.h"
#include "fp_state.h"
#include "instance.h"
#include "module_library.h"
#include "module_traits.h"
#include "sequence.h"

namespace validation {

struct InstanceSetup {
    float sample_rate = 44100.0f;
    int32_t block_size = 1024;  // sent before the open; the length of every buffer
    uint32_t start_clock = 0;
    bool honour_sleep = true;
    bool link_connected = true;
    bool count_allocations = false;
    const void* wavetable = nullptr;  // what a wavetable link carries
};

// An input's data from a sample clock on (relative to the open).
struct Segment {
    int64_t from;
    PinData data;
};

class CheckedInstance {
public:
    CheckedInstance(const host::ModuleLibrary& library, const std::vector<host::PinInfo>& pins,
                    const ModuleTraits& traits, const InstanceSetup& setup);
    ~CheckedInstance();
    CheckedInstance(const CheckedInstance&) = delete;
    CheckedInstance& operator=(const CheckedInstance&) = delete;

    bool valid() const { return m_record != nullptr; }
    const InstanceSetup& setup() const { return m_setup; }

    // ---- The host's side of the inputs
    void setTimeline(int32_t pin, std::vector<Segment> segments);  // a sample input's data
    void writeVariable(int32_t pin, const PinData& data);           // a list or address input's value
    // Output samples at clocks from here on count as coming from sane inputs
    // only before this clock.
    void setSaneUntil(int64_t clock) { m_sane_until = clock; }

    // ---- Calls into the module
    void open();
    void close();
    void beginBlock(int32_t length);  // a host block starts at the present clock
    void deliverPinEvent(int32_t pin, int32_t status);
    void deliverOddEvent(int32_t type, int32_t target, int32_t value);
    void restart(int32_t index);
    void queryProcess();
    void oddDispatch(int32_t opcode);
    void sendRateAndBlock(float rate, int32_t block_size);
    void process(int32_t count);  // the next call of the present block

    int64_t clock() const { return m_clock; }             // samples since the open
    int32_t blockPosition() const { return m_position; }  // offset of the next call
    int32_t blockLength() const { return m_block_length; }
    bool asleep() const { return m_asleep; }
    // Wall time of the last processing call's module routine alone, in seconds.
    double lastCallSeconds() const { return m_last_call_seconds; }

    // Every sample of each output since the open (held while asleep); empty
    // for other pins. Outputs written only at their first buffer sample
    // record that sample for every clock of the call.
    const std::vector<float>& recorded(int32_t pin) const { return m_recorded.at(static_cast<size_t>(pin)); }
    const std::vector<Finding>& findings() const { return m_findings; }
    int64_t findingCount() const { return m_finding_count; }

private:
    enum class Phase { kIdle, kOpen, kEvent, kProcessing, kDispatch };
    // A rule broken inside the host callback, noted without allocating.
    struct Anomaly {
        CheckId check;
        int32_t kind;
        int32_t opcode;
        int32_t index;
        int32_t value;
        int64_t number;
    };
    struct OutputState {
        int32_t last_status = -1;
        int64_t settled_from = -1;  // clock from which a PIN_ONE_OFF holds
        bool held_known = false;
        float held = 0.0f;
        bool reported_in_call = false;
        int32_t reported_choice = 0;  // a list output's value when last reported
    };

    static intptr_t SE_CALL Callback(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                     void* pointer, float float_value);
    intptr_t answer(int32_t opcode, int32_t index, int32_t value, void* pointer);
    void note(CheckId check, int32_t kind, int32_t opcode, int32_t index, int32_t value, int64_t number);

    void enter(Phase phase, int32_t event_pin = -1);
    void leave(const std::string& where);
    void checkBuffers(int32_t start, int32_t count, const std::string& where);
    void recordOutputs(int32_t start, int32_t count, const std::string& where);
    bool firstSampleOutputs() const;
    bool isFirstSampleOutput(int32_t pin) const;
    float inputValue(int32_t pin, int64_t clock) const;
    void add(CheckId check, const std::string& text);
    std::string describeAnomaly(const Anomaly& anomaly) const;
    std::string pinName(int32_t pin) const;
    uint32_t absolute(int64_t clock) const { return m_setup.start_clock + static_cast<uint32_t>(clock); }

    float* base(int32_t pin) const;
    void poisonGuards(int32_t pin, bool poisoned) const;

    const host::ModuleLibrary& m_library;
    const std::vector<host::PinInfo>& m_pins;
    const ModuleTraits& m_traits;
    InstanceSetup m_setup;
    SEModuleRecord* m_record = nullptr;
    ProcessEntry m_entry = nullptr;  // process_entry as last announced

    static constexpr int32_t kGuard = 32;  // floats on each side of every buffer
    std::vector<std::vector<float>> m_buffers;  // [guard | block | guard] per sample pin
    std::vector<std::vector<float>> m_snapshots;
    std::vector<std::vector<Segment>> m_timelines;
    std::vector<void*> m_variables;  // each pin's bound variable in this instance
    std::vector<int32_t> m_choices;  // the host's value of each list input
    std::vector<std::vector<float>> m_recorded;
    std::vector<OutputState> m_outputs;
    std::vector<bool> m_scratch;

    Phase m_phase = Phase::kIdle;
    int64_t m_clock = 0;
    int64_t m_block_start = 0;
    int32_t m_position = 0;
    int32_t m_block_length = 0;
    int32_t m_call_count = 0;
    int32_t m_event_pin = -1;
    int64_t m_sane_until = INT64_MAX;
    bool m_asleep = false;
    bool m_memory_taken = false;
    bool m_process_changed = false;
    double m_last_call_seconds = 0.0;
    FpState m_fp_before;

    std::array<Anomaly, 16> m_anomalies{};
    int32_t m_anomaly_count = 0;

    std::vector<Finding> m_findings;
    int64_t m_finding_count = 0;
    std::array<int, static_cast<size_t>(CheckId::kCount)> m_texts_per_check{};
};

}  // namespace validation

#endif
