// One module instance on the host's driver, played action by action as a
// sequence asks, with the validator's checks hooked around every call into
// the module.
//
// The driver lends the buffers (each its own allocation with guard zones),
// writes the inputs, delivers events, makes the processing calls, answers the
// host services and holds a sleeping module's outputs, exactly as for a test
// or a render. The checks come on top, each part on its own: the driver's
// buffer check, the judges around each call (call_judges.h), the status and
// sleep protocol followed from the host callback (status_protocol.h), and
// the recorded outputs (output_recorder.h). Whatever breaks a rule becomes a
// Finding.
#ifndef HOST_VALIDATION_CHECKED_INSTANCE_H
#define HOST_VALIDATION_CHECKED_INSTANCE_H

#include <cstdint>
#include <string>
#include <vector>

#include "call_judges.h"
#include "check_catalogue.h"
#include "finding_log.h"
#include "instance.h"
#include "module_library.h"
#include "module_traits.h"
#include "output_recorder.h"
#include "sequence.h"
#include "status_protocol.h"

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

    // ---- The host's side of the inputs
    void setTimeline(int32_t pin, const std::vector<Segment>& segments);  // a sample input's data
    void writeVariable(int32_t pin, const PinData& data);                  // a list or address input's value
    // Output samples at clocks from here on count as coming from sane inputs
    // only before this clock.
    void setSaneUntil(int64_t clock) { m_recorder.setSaneUntil(clock); }
    // A list pin's present value: an input's as the host set it, an
    // output's as the module wrote it.
    int32_t choiceOf(int32_t pin) const;

    // ---- The host's side of the outputs
    // Whether each of `outputs` is written (and read) at its buffer's first
    // sample alone in the next processing calls.
    void setFirstSampleOnly(const std::vector<int32_t>& outputs, bool first_only);
    // The value the host holds on an output while the module sleeps.
    void holdOutput(int32_t pin, float value) { m_driver.holdOutput(pin, value); }

    // ---- Calls into the module
    void open();
    void close();
    void beginBlock(int32_t length);  // a host block starts at the present clock
    void deliverPinEvent(int32_t pin, int32_t status);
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
    int64_t processingCalls() const { return m_driver.processingCalls(); }
    // Wall time of the last processing call's module routine alone, in seconds.
    double lastCallSeconds() const { return m_driver.lastCallSeconds(); }

    // Every sample of each output since the open (held while asleep); empty
    // for other pins.
    const std::vector<float>& recorded(int32_t pin) const { return m_recorder.recorded(pin); }
    const std::vector<Finding>& findings() const { return m_log.findings(); }

private:
    // The hooks on the driver: each part of the checks in its turn.
    void beforeCall(const host::ModuleCall& call) override;
    void afterCall(const host::ModuleCall& call) override;
    void onHostCall(const host::ModuleCall& during, int32_t opcode, int32_t index, int32_t value, void* pointer) override;
    void onHeld(int32_t start, int32_t count) override;
    // The hostile host's habits: another block size announced than lent, no
    // callback, another pin count than described.
    int32_t announcedBlockSize(int32_t lent) override;
    bool givesCallback() override;
    intptr_t answer(int32_t opcode, int32_t index, intptr_t truthful) override;

    static host::InstanceOptions DriverOptions(const InstanceSetup& setup, CheckedInstance* hooks);
    void collectBufferFindings(const std::string& where);
    void deliver(SEHostEvent event);

    InstanceSetup m_setup;
    FindingLog m_log;
    host::Instance m_driver;
    CallJudges m_judges;
    StatusProtocol m_statuses;
    OutputRecorder m_recorder;
    size_t m_violations_seen = 0;  // the driver's buffer violations already made findings
};

}  // namespace validation

#endif
