// One module instance on the host's driver, with the validator's checks
// hooked around every call into the module.
//
// The driver lends the buffers (each its own allocation with guard zones),
// writes the inputs, delivers events, makes the processing calls, answers the
// host services and holds a sleeping module's outputs, exactly as for a test
// or a render. The checks come on top: the driver's buffer check, and hooks
// that compare the FP control state and count heap traffic around each call,
// follow the status and sleep protocol from the host callback without
// allocating, record every output sample and judge it. Whatever breaks a
// rule becomes a Finding.
#ifndef HOST_VALIDATION_CHECKED_INSTANCE_H
#define HOST_VALIDATION_CHECKED_INSTANCE_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "check_catalogue.h"
#include "fp_state.h"
#include "instance.h"
#include "module_library.h"
#include "module_traits.h"
#include "sequence.h"

namespace validation {

struct InstanceSetup {
    float sample_rate = 44100.0f;
    int32_t block_size = 1024;  // the length of every buffer, and of the host's blocks
    uint32_t start_clock = 0;
    bool honour_sleep = true;
    bool link_connected = true;
    bool count_allocations = false;
    const void* wavetable = nullptr;  // what a wavetable link carries
    HostileSetup hostile;             // how the host breaks its side, if it does
    // Checks that mean nothing for this host: a module that cannot report on
    // pins it was not given, or hear a host that gave it no callback, is not
    // judged on what it reports.
    std::vector<CheckId> waived;
};

// An input's data from a sample clock on (relative to the open).
struct Segment {
    int64_t from;
    PinData data;
};

class CheckedInstance : private host::InstanceHooks {
public:
    CheckedInstance(const host::ModuleLibrary& library, const ModuleTraits& traits, const InstanceSetup& setup);
    ~CheckedInstance() override;
    CheckedInstance(const CheckedInstance&) = delete;
    CheckedInstance& operator=(const CheckedInstance&) = delete;

    bool valid() const { return m_driver.valid(); }
    const InstanceSetup& setup() const { return m_setup; }
    const std::vector<host::PinInfo>& pins() const { return m_driver.pins(); }

    // ---- The host's side of the inputs
    void setTimeline(int32_t pin, const std::vector<Segment>& segments);  // a sample input's data
    void writeVariable(int32_t pin, const PinData& data);                  // a list or address input's value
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
    // ---- What a conforming host never does
    void reopen(float rate);  // sample rate, block size and the open again
    void oddCall(int32_t kind, int32_t number);  // an OddCall
    void deliverStampedEvent(int32_t type, int32_t target, int32_t value, int32_t stamp_offset);
    // Status events for `statuses` (one per pin, -1 for none) and a call of
    // `length` samples before the open; the clock then starts again at 0.
    void callsBeforeOpen(const std::vector<int32_t>& statuses, int32_t length);

    int64_t clock() const { return m_driver.clock(); }  // samples since the open
    int32_t blockPosition() const { return static_cast<int32_t>(m_driver.clock() - m_driver.blockStart()); }
    int32_t blockLength() const { return m_driver.blockLength(); }
    bool asleep() const { return m_setup.honour_sleep && m_driver.asleep(); }
    int64_t processingCalls() const { return m_driver.processingCalls(); }
    // Wall time of the last processing call's module routine alone, in seconds.
    double lastCallSeconds() const { return m_driver.lastCallSeconds(); }

    // Every sample of each output since the open (held while asleep); empty
    // for other pins. Outputs written only at their first buffer sample
    // record that sample for every clock of the call.
    const std::vector<float>& recorded(int32_t pin) const { return m_recorded.at(static_cast<size_t>(pin)); }
    const std::vector<Finding>& findings() const { return m_findings; }
    int64_t findingCount() const { return m_finding_count; }

private:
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

    // The hooks on the driver.
    void beforeCall(const host::ModuleCall& call) override;
    void afterCall(const host::ModuleCall& call) override;
    void onHostCall(const host::ModuleCall& during, int32_t opcode, int32_t index, int32_t value, void* pointer) override;
    void onHeld(int32_t start, int32_t count) override;

    static host::InstanceOptions DriverOptions(const InstanceSetup& setup, CheckedInstance* hooks);
    std::string describeCall(const host::ModuleCall& call) const;
    void judgeHeap(const host::ModuleCall& call, const HeapTraffic& traffic, const std::string& where);
    void note(CheckId check, int32_t kind, int32_t opcode, int32_t index, int32_t value, int64_t number);
    void collectBufferFindings(const std::string& where);
    void recordOutputs(const host::ModuleCall& call, const std::string& where);
    bool firstSampleOutputs() const;
    bool isFirstSampleOutput(int32_t pin) const;
    void add(CheckId check, const std::string& text);
    std::string describeAnomaly(const Anomaly& anomaly) const;
    std::string pinName(int32_t pin) const;
    int32_t choiceOf(int32_t pin) const;
    void deliver(SEHostEvent event);
    bool waived(CheckId check) const;

    const ModuleTraits& m_traits;
    InstanceSetup m_setup;
    host::Instance m_driver;
    ProcessEntry m_entry = nullptr;  // process_entry as last announced

    std::vector<std::vector<float>> m_recorded;
    std::vector<OutputState> m_outputs;
    size_t m_violations_seen = 0;  // the driver's buffer violations already made findings

    int64_t m_sane_until = INT64_MAX;
    bool m_memory_taken = false;
    FpState m_fp_before;
    std::optional<HeapTrafficWindow> m_heap_window;

    std::array<Anomaly, 16> m_anomalies{};
    int32_t m_anomaly_count = 0;

    std::vector<Finding> m_findings;
    int64_t m_finding_count = 0;
    std::array<int, static_cast<size_t>(CheckId::kCount)> m_texts_per_check{};
};

}  // namespace validation

#endif
