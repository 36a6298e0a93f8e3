/*
 * Checks the module's callback requests against the host's rules while a module call runs, and
 * reports what broke once the call returns. beforeCall clears the per-call state. onHostCall sorts
 * each request by opcode, and a broken rule is stored as a coded Anomaly in a fixed array.
 * afterCall turns those anomalies into log findings, then compares process_entry and list outputs
 * with what was last announced. Per-pin report state and the announced entry carry over from call
 * to call.
 */
#include "status_protocol.h"

#include <algorithm>

namespace validation {

namespace {

// Codes stored in Anomaly::kind inside the callback and turned into text by describe only after
// the call.
enum AnomalyKind : int32_t {
    kStatusNotOutput,
    kStatusNotGiven,
    kStatusValue,
    kStatusClock,
    kStatusOutsideCall,
    kSleepOutsideProcessing,
    kSleepNotSettled,
    kProcessChangedWithoutChange,
    kPinBufferIndex,
    kStartClockIndex,
    kConnectedIndex,
    kUnknownOpcode,
};

}  // namespace

StatusProtocol::StatusProtocol(const host::Instance& driver, int32_t given_pins, FindingLog& log)
    : m_driver(driver), m_given_pins(given_pins), m_log(log) {
    if (!driver.valid()) return;
    m_outputs.resize(driver.pins().size());
    // The entry seen at construction counts as announced; any later one must come with
    // HOST_PROCESS_CHANGED.
    m_entry = driver.record()->process_entry;
}

void StatusProtocol::beforeCall() {
    m_anomaly_count = 0;
    for (OutputState& output : m_outputs) output.reported_in_call = false;
}

void StatusProtocol::note(CheckId check, int32_t kind, int32_t opcode, int32_t index, int32_t value, int64_t number) {
    // Anomalies past the sixteenth in one call are dropped, since the callback may not allocate to
    // grow the store.
    if (m_anomaly_count < static_cast<int32_t>(m_anomalies.size()))
        m_anomalies[m_anomaly_count++] = {check, kind, opcode, index, value, number};
}

void StatusProtocol::onHostCall(const host::ModuleCall& during, int32_t opcode, int32_t index, int32_t value,
                                void* pointer) {
    const auto& pins = m_driver.pins();
    const bool pin_ok = index >= 0 && static_cast<size_t>(index) < pins.size();
    const bool sample_pin = pin_ok && pins[static_cast<size_t>(index)].isSamples();
    switch (opcode) {
        case HOST_SET_PIN_STATUS: onStatus(during, index, value, pointer); return;
        case HOST_IS_CONNECTED:
            if (!pin_ok) note(CheckId::kHostCalls, kConnectedIndex, opcode, index, value, 0);
            return;
        // No rule is checked for the sample clock or the pin count.
        case HOST_SAMPLE_CLOCK: return;
        case HOST_PIN_BUFFER:
            if (!sample_pin) note(CheckId::kHostCalls, kPinBufferIndex, opcode, index, value, 0);
            return;
        case HOST_BUFFER_START_CLOCK:
            if (!sample_pin) note(CheckId::kHostCalls, kStartClockIndex, opcode, index, value, 0);
            return;
        case HOST_SLEEP: onSleep(during); return;
        case HOST_PIN_COUNT: return;
        case HOST_PROCESS_CHANGED:
            if (const SEModuleRecord* record = m_driver.record()) {
                // Announcing an unchanged process_entry is itself an anomaly; either way the value
                // becomes the announced one, so afterCall does not also flag it.
                if (record->process_entry == m_entry)
                    note(CheckId::kProcessEntry, kProcessChangedWithoutChange, opcode, index, value, 0);
                m_entry = record->process_entry;
            }
            return;
        default: note(CheckId::kHostCalls, kUnknownOpcode, opcode, index, value, 0); return;
    }
}

void StatusProtocol::onStatus(const host::ModuleCall& during, int32_t index, int32_t value, void* pointer) {
    const auto& pins = m_driver.pins();
    // A host that gave fewer pins than the module describes built it no pin
    // object for the rest: a report there comes from memory the module does
    // not own, or from a pin table trusted over the host's count.
    const auto described = static_cast<int32_t>(pins.size());
    // This note does not end the report: an index that is still a described output is recorded
    // below as well.
    if (m_given_pins < described && index >= m_given_pins)
        note(CheckId::kGivenPins, kStatusNotGiven, HOST_SET_PIN_STATUS, index, value, 0);
    const bool pin_ok = index >= 0 && index < described;
    // An index outside the described pins, or one on a pin that is not an output, is noted and
    // leaves no state behind.
    if (!pin_ok || !pins[static_cast<size_t>(index)].isOutput()) {
        note(CheckId::kStatusReports, kStatusNotOutput, HOST_SET_PIN_STATUS, index, value, 0);
        return;
    }
    // An unknown status value is noted but is still stored as the last status.
    if (value != PIN_ONE_OFF && value != PIN_STREAMING)
        note(CheckId::kStatusReports, kStatusValue, HOST_SET_PIN_STATUS, index, value, 0);
    const uint32_t now = m_driver.hostClock(during.clock);
    // The report's clock arrives in the pointer argument and is compared as a 32-bit value with
    // the host clock for the call's clock.
    const auto clock = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
    // The unsigned difference wraps, so a clock before the present one becomes a huge distance:
    // now 1000 and clock 990 give 4294967286, which fails the range test and is noted as -10.
    const uint32_t ahead = clock - now;
    int64_t from = during.clock;
    if (during.kind == host::CallKind::kEvent) {
        if (clock != now)
            note(CheckId::kStatusReports, kStatusClock, HOST_SET_PIN_STATUS, index, value, static_cast<int32_t>(ahead));
    } else if (during.kind == host::CallKind::kProcessing) {
        // In a 64-sample processing call at host clock 1000, clocks 1000 to 1064 pass and the
        // status holds from the call's clock plus that distance; an event must report exactly the
        // present clock.
        if (ahead > static_cast<uint32_t>(std::max(during.count, 0)))
            note(CheckId::kStatusReports, kStatusClock, HOST_SET_PIN_STATUS, index, value, static_cast<int32_t>(ahead));
        else
            from = during.clock + ahead;
    } else {
        note(CheckId::kStatusReports, kStatusOutsideCall, HOST_SET_PIN_STATUS, index, value, 0);
    }
    // Reached after any noted clock or call kind too, with the call's own clock as the start of
    // the settled stretch.
    OutputState& output = m_outputs[static_cast<size_t>(index)];
    output.status.last_status = value;
    output.status.settled_from = from;
    ++output.status.reports;
    output.reported_in_call = true;
    const host::PinInfo& info = pins[static_cast<size_t>(index)];
    // The list output's value is captured at the report, so judgeListOutputs can tell later
    // changes that came without one.
    if (info.datatype == DT_CHOICE && info.variable_address != nullptr)
        output.reported_choice = *static_cast<const int16_t*>(info.variable_address);
}

void StatusProtocol::onSleep(const host::ModuleCall& during) {
    if (during.kind != host::CallKind::kProcessing) {
        note(CheckId::kSleep, kSleepOutsideProcessing, HOST_SLEEP, 0, 0, 0);
        return;
    }
    const auto& pins = m_driver.pins();
    for (size_t pin = 0; pin < pins.size(); ++pin) {
        const int32_t status = m_outputs[pin].status.last_status;
        // A pin never reported still holds -1 and so counts as not settled; only the first such
        // output is noted.
        if (!pins[pin].isOutput() || status == PIN_ONE_OFF) continue;
        note(CheckId::kSleep, kSleepNotSettled, HOST_SLEEP, static_cast<int32_t>(pin), status, 0);
        return;
    }
}

void StatusProtocol::afterCall(const host::ModuleCall& call, const std::string& where) {
    for (int32_t i = 0; i < m_anomaly_count; ++i) m_log.add(m_anomalies[i].check, where + ": " + describe(m_anomalies[i]));
    // After the close dispatch only the noted anomalies are logged; the entry and the list outputs
    // are not compared.
    if (call.kind == host::CallKind::kDispatch && call.opcode == DISPATCH_CLOSE) return;
    const SEModuleRecord* record = m_driver.record();
    if (record->process_entry != m_entry) {
        m_log.add(CheckId::kProcessEntry, where + ": process_entry changed without HOST_PROCESS_CHANGED");
        // Adopting the new entry stops one unannounced change from being reported again after
        // every later call.
        m_entry = record->process_entry;
    }
    judgeListOutputs(where);
}

void StatusProtocol::judgeListOutputs(const std::string& where) {
    // A list output's value may change only together with a report of it.
    const auto& pins = m_driver.pins();
    for (size_t pin = 0; pin < pins.size(); ++pin) {
        const host::PinInfo& info = pins[pin];
        if (!info.isOutput() || info.datatype != DT_CHOICE || info.variable_address == nullptr) continue;
        const OutputState& output = m_outputs[pin];
        const int32_t now = *static_cast<const int16_t*>(info.variable_address);
        // Only outputs reported at least once are judged, and a report within this call excuses
        // any change, since beforeCall cleared the flag.
        if (output.status.last_status >= 0 && !output.reported_in_call && now != output.reported_choice)
            m_log.add(CheckId::kStatusReports, where + ": list output " + pinName(static_cast<int32_t>(pin)) +
                                                   " changed from " + std::to_string(output.reported_choice) + " to " +
                                                   std::to_string(now) + " without a status report");
    }
}

std::string StatusProtocol::describe(const Anomaly& anomaly) const {
    const std::string status = "status " + std::to_string(anomaly.value);
    switch (anomaly.kind) {
        case kStatusNotOutput: return status + " reported on " + pinName(anomaly.index) + ", which is no output";
        case kStatusNotGiven:
            return status + " reported on " + pinName(anomaly.index) + ", beyond the " + std::to_string(m_given_pins) +
                   " pin(s) HOST_PIN_COUNT gave the module";
        case kStatusValue:
            return status + " reported on " + pinName(anomaly.index) +
                   " (only PIN_ONE_OFF and PIN_STREAMING are reported)";
        case kStatusClock:
            return status + " on " + pinName(anomaly.index) + " reported for " + std::to_string(anomaly.number) +
                   " samples after the present clock";
        case kStatusOutsideCall:
            return "status reported on " + pinName(anomaly.index) + " outside an event or a processing call";
        case kSleepOutsideProcessing: return "HOST_SLEEP asked outside a processing call";
        case kSleepNotSettled:
            // -1 is the default before any report, so a negative value is marked as never
            // reported.
            return "HOST_SLEEP asked while " + pinName(anomaly.index) + " was last reported with status " +
                   std::to_string(anomaly.value) + (anomaly.value < 0 ? " (never)" : "");
        case kProcessChangedWithoutChange: return "HOST_PROCESS_CHANGED without a new process_entry";
        case kPinBufferIndex: return "HOST_PIN_BUFFER asked for " + pinName(anomaly.index) + ", no sample pin";
        case kStartClockIndex:
            return "HOST_BUFFER_START_CLOCK asked for " + pinName(anomaly.index) + ", no sample pin";
        case kConnectedIndex: return "HOST_IS_CONNECTED asked for " + pinName(anomaly.index);
        case kUnknownOpcode: return "unknown host opcode " + std::to_string(anomaly.opcode);
    }
    return "?";
}

}  // namespace validation
