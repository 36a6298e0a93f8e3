// What the module tells the host through the callback, followed as it
// happens: statuses only on output pins the host gave it, with known values
// at the right clocks; HOST_SLEEP only from processing while every output
// is settled; process_entry changed only together with HOST_PROCESS_CHANGED;
// host services asked for pins that have what they ask for. The callback
// runs inside the module's call and must not allocate: a broken rule is
// noted there and becomes a finding once the call has returned.
#ifndef HOST_VALIDATION_STATUS_PROTOCOL_H
#define HOST_VALIDATION_STATUS_PROTOCOL_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "finding_log.h"
#include "instance.h"

namespace validation {

// What the module last reported on one output.
struct OutputStatus {
    int32_t last_status = -1;   // -1 before any report
    int64_t settled_from = -1;  // clock from which the last report holds
    int64_t reports = 0;        // reports so far: a new one starts a new settled stretch
};

class StatusProtocol {
public:
    // `given_pins` is what HOST_PIN_COUNT answers the module.
    StatusProtocol(const host::Instance& driver, int32_t given_pins, FindingLog& log);

    void beforeCall();
    void onHostCall(const host::ModuleCall& during, int32_t opcode, int32_t index, int32_t value, void* pointer);
    void afterCall(const host::ModuleCall& call, const std::string& where);

    const OutputStatus& output(int32_t pin) const { return m_outputs[static_cast<size_t>(pin)].status; }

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
        OutputStatus status;
        bool reported_in_call = false;
        int32_t reported_choice = 0;  // a list output's value when last reported
    };

    void onStatus(const host::ModuleCall& during, int32_t index, int32_t value, void* pointer);
    void onSleep(const host::ModuleCall& during);
    void note(CheckId check, int32_t kind, int32_t opcode, int32_t index, int32_t value, int64_t number);
    std::string describe(const Anomaly& anomaly) const;
    void judgeListOutputs(const std::string& where);
    std::string pinName(int32_t pin) const { return PinName(m_driver.pins(), pin); }

    const host::Instance& m_driver;
    const int32_t m_given_pins;
    FindingLog& m_log;
    ProcessEntry m_entry = nullptr;  // process_entry as last announced
    std::vector<OutputState> m_outputs;
    std::array<Anomaly, 16> m_anomalies{};
    int32_t m_anomaly_count = 0;
};

}  // namespace validation

#endif
