#include "checked_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace validation {

namespace {

enum AnomalyKind : int32_t {
    kStatusNotOutput,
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

// The guard zones are wider than the driver's default: a module that runs a
// little past its buffer is caught in them rather than in its neighbour.
constexpr int32_t kGuardSamples = 32;

bool Contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A validation stream as the driver's signal: one virtual call per block.
class StreamSource : public host::SignalSource {
public:
    explicit StreamSource(const Signal& signal) : m_signal(signal) {}
    void fill(int64_t clock, float* out, int32_t count) const override {
        for (int32_t i = 0; i < count; ++i) out[i] = m_signal.valueAt(clock + i);
    }

private:
    Signal m_signal;
};

}  // namespace

host::InstanceOptions CheckedInstance::DriverOptions(const InstanceSetup& setup, CheckedInstance* hooks) {
    host::InstanceOptions options;
    options.sample_rate = setup.sample_rate;
    options.block_size = std::max<int32_t>(1, setup.block_size);
    options.honour_sleep = setup.honour_sleep;
    options.start_clock = setup.start_clock;
    options.guard_samples = kGuardSamples;
    options.check_buffers = true;
    options.send_initial_events = false;  // the sequence sends its own
    options.record_outputs = false;       // recorded here, with first-sample outputs
    options.record_calls = false;         // the callback must not allocate
    options.time_calls = true;
    options.hooks = hooks;
    options.announced_block_size = setup.hostile.announced_block;
    options.pin_count_answer = setup.hostile.pin_count;
    options.no_callback = setup.hostile.no_callback;
    return options;
}

CheckedInstance::CheckedInstance(const host::ModuleLibrary& library, const ModuleTraits& traits,
                                 const InstanceSetup& setup)
    : m_traits(traits), m_setup(setup), m_driver(library, DriverOptions(setup, this)) {
    m_setup.block_size = std::max<int32_t>(1, setup.block_size);
    if (!m_driver.valid()) return;
    const size_t count = m_driver.pins().size();
    m_recorded.resize(count);
    m_outputs.resize(count);
    m_entry = m_driver.record()->process_entry;
    for (int32_t pin : traits.scratch_pins) m_driver.allowScratchWrites(pin);
    // Every pin counts as connected but a wavetable link the sequence leaves open.
    for (size_t pin = 0; pin < count; ++pin) {
        const bool link = static_cast<int32_t>(pin) == traits.wavetable_pin;
        m_driver.setConnected(static_cast<int32_t>(pin), !link || setup.link_connected);
    }
}

CheckedInstance::~CheckedInstance() { close(); }

std::string CheckedInstance::pinName(int32_t pin) const {
    const auto& pins = m_driver.pins();
    if (pin < 0 || static_cast<size_t>(pin) >= pins.size()) return "pin " + std::to_string(pin);
    return "pin " + std::to_string(pin) + " '" + pins[static_cast<size_t>(pin)].name + "'";
}

bool CheckedInstance::waived(CheckId check) const {
    return std::find(m_setup.waived.begin(), m_setup.waived.end(), check) != m_setup.waived.end();
}

void CheckedInstance::add(CheckId check, const std::string& text) {
    if (waived(check)) return;
    ++m_finding_count;
    int& texts = m_texts_per_check[static_cast<size_t>(check)];
    if (texts >= 2) return;  // the first counter-examples are what matters
    ++texts;
    m_findings.push_back({check, text});
}

// ---- Inputs -----------------------------------------------------------------

void CheckedInstance::setTimeline(int32_t pin, const std::vector<Segment>& segments) {
    if (!valid()) return;
    for (const Segment& segment : segments) {
        if (segment.data.kind == PinData::kStream)
            m_driver.feedSignal(pin, segment.from, host::Signal::FromSource(std::make_shared<StreamSource>(segment.data.stream)));
        else
            m_driver.feedConstant(pin, segment.from, segment.data.constant);
    }
}

void CheckedInstance::writeVariable(int32_t pin, const PinData& data) {
    if (!valid()) return;
    if (m_driver.pin(pin).datatype == DT_ADDRESS) {
        m_driver.setAddress(pin, data.wavetable ? m_setup.wavetable : nullptr);
        return;
    }
    m_driver.writeVariable(pin, data.choice);
}

int32_t CheckedInstance::choiceOf(int32_t pin) const {
    const host::PinInfo& info = m_driver.pin(pin);
    if (info.isOutput() && info.variable_address != nullptr) return *static_cast<const int16_t*>(info.variable_address);
    return m_driver.hostValue(pin);
}

// ---- Calls into the module ---------------------------------------------------

void CheckedInstance::open() {
    if (valid()) m_driver.open();
}

void CheckedInstance::close() {
    if (valid()) m_driver.dispatch(DISPATCH_CLOSE);
}

void CheckedInstance::beginBlock(int32_t length) {
    if (valid()) m_driver.beginBlock(std::min(length, m_setup.block_size));
}

void CheckedInstance::deliver(SEHostEvent event) {
    // Without a callback the module's clock reads 0, and so do the stamps.
    if (m_setup.hostile.no_callback) event.time_stamp = 0;
    m_driver.deliverNow(event);
}

void CheckedInstance::deliverPinEvent(int32_t pin, int32_t status) {
    if (valid()) deliver(m_driver.statusEvent(pin, status));
}

void CheckedInstance::deliverOddEvent(int32_t type, int32_t target, int32_t value) {
    deliverStampedEvent(type, target, value, 0);
}

void CheckedInstance::deliverStampedEvent(int32_t type, int32_t target, int32_t value, int32_t stamp_offset) {
    if (!valid()) return;
    SEHostEvent event = m_driver.statusEvent(target, value);
    event.event_type = type;
    event.time_stamp = static_cast<int32_t>(static_cast<uint32_t>(event.time_stamp) + static_cast<uint32_t>(stamp_offset));
    m_driver.deliverNow(event);
}

void CheckedInstance::reopen(float rate) {
    if (!valid()) return;
    m_driver.openAt(rate);
    // An open gives back what the module held; the next notification that
    // finds it on may take its memory again.
    m_memory_taken = false;
}

void CheckedInstance::oddCall(int32_t kind, int32_t number) {
    if (!valid()) return;
    // The buffers' end, where an empty call may stand; past it only the
    // count of 0 keeps a module inside them.
    int32_t start = blockPosition(), count = 0;
    switch (kind) {
        case kEmptyAtEnd: start = m_setup.block_size; break;
        case kEmptyBeyondEnd: start = m_setup.block_size + std::max(number, 0); break;
        case kNegativeCount: count = std::min(number, -1); break;
        default: return;
    }
    m_driver.processCall(start, count);
    collectBufferFindings("call of " + std::to_string(count) + " samples at offset " + std::to_string(start) +
                          " at clock " + std::to_string(clock()));
}

void CheckedInstance::callsBeforeOpen(const std::vector<int32_t>& statuses, int32_t length) {
    if (!valid()) return;
    for (size_t pin = 0; pin < statuses.size(); ++pin)
        if (statuses[pin] >= 0) deliverPinEvent(static_cast<int32_t>(pin), statuses[pin]);
    beginBlock(length);
    m_driver.processCall(0, std::min(length, m_setup.block_size));
    collectBufferFindings("call before the open");
    // Nothing a module does before its open counts as its output.
    for (auto& recorded : m_recorded) recorded.clear();
    m_driver.rewind();
}

void CheckedInstance::restart(int32_t index) {
    if (valid()) m_driver.dispatch(DISPATCH_RESTART, index);
}

void CheckedInstance::queryProcess() {
    if (!valid()) return;
    const intptr_t answer = m_driver.dispatch(DISPATCH_QUERY_PROCESS);
    const std::string where = "process query at clock " + std::to_string(clock());
    const auto* query = reinterpret_cast<const ProcessQueryRecord*>(answer);
    const SEModuleRecord* record = m_driver.record();
    if (query == nullptr || query->one != 1 || query->size != static_cast<int32_t>(sizeof(ProcessFunctionRef)) ||
        query->zero != 0 || query->function == nullptr) {
        add(CheckId::kProcessEntry, where + ": the answer is not the record 1, 12, routine, 0");
    } else if (query->function->entry != record->process_entry || query->function->zero0 != 0 ||
               query->function->zero1 != 0) {
        add(CheckId::kProcessEntry, where + ": the queried routine is not the installed process_entry");
    }
}

void CheckedInstance::oddDispatch(int32_t opcode) {
    if (!valid()) return;
    const intptr_t result = m_driver.dispatch(opcode);
    if (result != 0)
        add(CheckId::kHostCalls, "dispatcher opcode " + std::to_string(opcode) + " at clock " + std::to_string(clock()) +
                                     ": answered " + std::to_string(result) + " instead of 0");
}

void CheckedInstance::sendRateAndBlock(float rate, int32_t block_size) {
    if (!valid()) return;
    m_driver.dispatch(DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, rate);
    m_driver.dispatch(DISPATCH_SET_BLOCK_SIZE, 0, std::min(block_size, m_setup.block_size));
}

bool CheckedInstance::firstSampleOutputs() const {
    if (m_traits.first_sample_outputs.empty()) return false;
    // A module that was given fewer pins (or no callback) never hears of some
    // lists the host changes: whether it writes only sample 0 follows the
    // values it heard of, which the host cannot know.
    const auto described = static_cast<int32_t>(m_driver.pins().size());
    const HostileSetup& hostile = m_setup.hostile;
    if (hostile.no_callback || (hostile.pin_count && *hostile.pin_count < described)) return true;
    for (const ChoiceCondition& condition : m_traits.first_sample_when) {
        const bool equal = choiceOf(condition.pin) == condition.value;
        if (equal != condition.equal) return false;
    }
    return true;
}

bool CheckedInstance::isFirstSampleOutput(int32_t pin) const { return Contains(m_traits.first_sample_outputs, pin); }

void CheckedInstance::process(int32_t count) {
    if (!valid()) return;
    const int32_t start = blockPosition();
    count = std::max(0, std::min(count, m_setup.block_size - start));
    const bool first_sample = firstSampleOutputs();
    for (int32_t pin : m_traits.first_sample_outputs) m_driver.allowFirstSampleWrites(pin, first_sample);
    const int64_t clock_before = clock();
    m_driver.processCall(start, count);
    // What the host holds if the module sleeps now: what was recorded last.
    for (size_t pin = 0; pin < m_recorded.size(); ++pin)
        if (!m_recorded[pin].empty()) m_driver.holdOutput(static_cast<int32_t>(pin), m_recorded[pin].back());
    collectBufferFindings("call [" + std::to_string(start) + ", " + std::to_string(start + count) + ") at clock " +
                          std::to_string(clock_before));
}

void CheckedInstance::collectBufferFindings(const std::string& where) {
    const auto& violations = m_driver.violations();
    for (; m_violations_seen < violations.size(); ++m_violations_seen) {
        const host::BufferViolation& violation = violations[m_violations_seen];
        add(CheckId::kBuffers, where + ": " + violation.describe(m_driver.pin(violation.pin).name));
    }
}

// ---- The hooks: around each call into the module -----------------------------------

std::string CheckedInstance::describeCall(const host::ModuleCall& call) const {
    const std::string at = " at clock " + std::to_string(call.clock);
    switch (call.kind) {
        case host::CallKind::kOpen: return "open";
        case host::CallKind::kEvent: {
            const SEHostEvent& event = *call.event;
            if (event.event_type == EV_PIN_STATUS)
                return "event " + pinName(event.target) + " status " + std::to_string(event.value) + at;
            return "event of type " + std::to_string(event.event_type) + " for target " + std::to_string(event.target) + at;
        }
        case host::CallKind::kProcessing:
            return "call [" + std::to_string(call.start) + ", " + std::to_string(call.start + call.count) + ")" + at;
        case host::CallKind::kDispatch:
            switch (call.opcode) {
                case DISPATCH_CLOSE: return "close";
                case DISPATCH_SET_SAMPLE_RATE: return "sample rate after the open" + at;
                case DISPATCH_SET_BLOCK_SIZE: return "block size after the open" + at;
                case DISPATCH_RESTART: return "restart with index " + std::to_string(call.index) + at;
                case DISPATCH_QUERY_PROCESS: return "process query" + at;
                default: return "dispatcher opcode " + std::to_string(call.opcode) + at;
            }
        case host::CallKind::kNone: break;
    }
    return "?";
}

void CheckedInstance::beforeCall(const host::ModuleCall&) {
    m_anomaly_count = 0;
    for (OutputState& output : m_outputs) output.reported_in_call = false;
    m_fp_before = CaptureFpState();
    m_heap_window.emplace();  // last: counts the module's call alone
}

void CheckedInstance::afterCall(const host::ModuleCall& call) {
    const HeapTraffic traffic = m_heap_window->traffic();
    m_heap_window.reset();
    const FpState after = CaptureFpState();
    const std::string where = describeCall(call);
    if (after != m_fp_before) {
        add(CheckId::kFloatingPoint,
            where + ": the FP control state went from " + Describe(m_fp_before) + " to " + Describe(after));
        RestoreFpState(m_fp_before);
    }
    judgeHeap(call, traffic, where);
    for (int32_t i = 0; i < m_anomaly_count; ++i) add(m_anomalies[i].check, where + ": " + describeAnomaly(m_anomalies[i]));
    const SEModuleRecord* record = m_driver.record();
    const bool closed = call.kind == host::CallKind::kDispatch && call.opcode == DISPATCH_CLOSE;
    if (closed) return;
    if (record->process_entry != m_entry) {
        add(CheckId::kProcessEntry, where + ": process_entry changed without HOST_PROCESS_CHANGED");
        m_entry = record->process_entry;
    }
    // A list output's value may change only together with a report of it.
    const auto& pins = m_driver.pins();
    for (size_t pin = 0; pin < pins.size(); ++pin) {
        const host::PinInfo& info = pins[pin];
        if (!info.isOutput() || info.datatype != DT_CHOICE || info.variable_address == nullptr) continue;
        const OutputState& output = m_outputs[pin];
        const int32_t now = *static_cast<const int16_t*>(info.variable_address);
        if (output.last_status >= 0 && !output.reported_in_call && now != output.reported_choice)
            add(CheckId::kStatusReports, where + ": list output " + pinName(static_cast<int32_t>(pin)) +
                                             " changed from " + std::to_string(output.reported_choice) + " to " +
                                             std::to_string(now) + " without a status report");
    }
    if (call.kind == host::CallKind::kProcessing) recordOutputs(call, where);
}

void CheckedInstance::judgeHeap(const host::ModuleCall& call, const HeapTraffic& traffic, const std::string& where) {
    const bool counted = m_setup.count_allocations;
    switch (call.kind) {
        case host::CallKind::kProcessing:
            if (counted && traffic.total() > 0)
                add(CheckId::kMemory, where + ": " + std::to_string(traffic.allocations) + " allocation(s) and " +
                                          std::to_string(traffic.releases) + " release(s)");
            return;
        case host::CallKind::kEvent: {
            // The module may take memory where it documents so (and only there).
            const SEHostEvent& event = *call.event;
            const int32_t pin = event.event_type == EV_PIN_STATUS ? event.target : -1;
            const bool allowed_pin = pin >= 0 && Contains(m_traits.allocating_pins, pin);
            const int32_t switch_pin = m_traits.memory_switch_pin;
            const bool switched_on = switch_pin >= 0 && m_driver.hostValue(switch_pin) != 0;
            const bool status_event = event.event_type == EV_PIN_STATUS && pin >= 0 &&
                                      static_cast<size_t>(pin) < m_driver.pins().size();
            if (counted && traffic.total() > 0) {
                const bool first_taking = status_event && switched_on && !m_memory_taken && traffic.releases == 0;
                if (!allowed_pin && !first_taking)
                    add(CheckId::kMemory, where + ": " + std::to_string(traffic.allocations) + " allocation(s) and " +
                                              std::to_string(traffic.releases) + " release(s)");
            }
            if (!status_event) return;
            if ((allowed_pin || switched_on) && traffic.allocations > 0) m_memory_taken = switched_on;
            if (pin == switch_pin && m_driver.hostValue(switch_pin) == 0) m_memory_taken = false;
            return;
        }
        case host::CallKind::kDispatch:
            if (call.opcode == DISPATCH_RESTART && counted && traffic.total() > 0)
                add(CheckId::kMemory, where + ": " + std::to_string(traffic.total()) + " allocation(s) or release(s)");
            return;
        case host::CallKind::kOpen:
        case host::CallKind::kNone:
            return;
    }
}

void CheckedInstance::recordOutputs(const host::ModuleCall& call, const std::string& where) {
    const bool first_sample = firstSampleOutputs();
    const auto& pins = m_driver.pins();
    for (size_t i = 0; i < pins.size(); ++i) {
        const host::PinInfo& info = pins[i];
        if (!info.isOutput() || !info.isSamples()) continue;
        const auto pin = static_cast<int32_t>(i);
        const float* buffer = m_driver.ownBuffer(pin)->data();
        const bool at_first = first_sample && isFirstSampleOutput(pin);
        OutputState& state = m_outputs[i];
        auto& recorded = m_recorded[i];
        bool reported_sanity = false;
        for (int32_t k = 0; k < call.count; ++k) {
            const float value = at_first ? buffer[0] : buffer[call.start + k];
            const int64_t clock = call.clock + k;
            recorded.push_back(value);
            if (clock >= m_sane_until) continue;
            if (!reported_sanity && !IsFinite(value)) {
                add(CheckId::kOutputSanity, where + ": " + pinName(pin) + " sample " + std::to_string(call.start + k) +
                                                " is " + DescribeValue(value) + " from sane inputs");
                reported_sanity = true;
            }
            if (state.last_status == PIN_ONE_OFF && state.settled_from >= 0 && clock >= state.settled_from) {
                if (!state.held_known) {
                    state.held = value;
                    state.held_known = true;
                } else if (!SameValue(value, state.held)) {
                    add(CheckId::kSettledOutputs, where + ": " + pinName(pin) + " reported settled from clock " +
                                                      std::to_string(state.settled_from) + " changed from " +
                                                      DescribeValue(state.held) + " to " + DescribeValue(value) +
                                                      " at clock " + std::to_string(clock));
                    state.held = value;
                }
            }
        }
    }
}

void CheckedInstance::onHeld(int32_t, int32_t count) {
    const auto& pins = m_driver.pins();
    for (size_t pin = 0; pin < pins.size(); ++pin) {
        if (!pins[pin].isOutput() || !pins[pin].isSamples()) continue;
        auto& recorded = m_recorded[pin];
        const float held = recorded.empty() ? 0.0f : recorded.back();
        recorded.insert(recorded.end(), static_cast<size_t>(count), held);
    }
}

// ---- The hooks: inside the host callback (no allocation) ----------------------------

void CheckedInstance::note(CheckId check, int32_t kind, int32_t opcode, int32_t index, int32_t value, int64_t number) {
    if (m_anomaly_count < static_cast<int32_t>(m_anomalies.size()))
        m_anomalies[m_anomaly_count++] = {check, kind, opcode, index, value, number};
}

void CheckedInstance::onHostCall(const host::ModuleCall& during, int32_t opcode, int32_t index, int32_t value,
                                 void* pointer) {
    const auto& pins = m_driver.pins();
    const bool pin_ok = index >= 0 && static_cast<size_t>(index) < pins.size();
    const bool sample_pin = pin_ok && pins[static_cast<size_t>(index)].isSamples();
    const uint32_t now = m_driver.hostClock(during.clock);
    switch (opcode) {
        case HOST_SET_PIN_STATUS: {
            if (!pin_ok || !pins[static_cast<size_t>(index)].isOutput()) {
                note(CheckId::kStatusReports, kStatusNotOutput, opcode, index, value, 0);
                return;
            }
            if (value != PIN_ONE_OFF && value != PIN_STREAMING)
                note(CheckId::kStatusReports, kStatusValue, opcode, index, value, 0);
            const auto clock = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
            const uint32_t ahead = clock - now;
            int64_t from = during.clock;
            if (during.kind == host::CallKind::kEvent) {
                if (clock != now) note(CheckId::kStatusReports, kStatusClock, opcode, index, value, static_cast<int32_t>(ahead));
            } else if (during.kind == host::CallKind::kProcessing) {
                if (ahead > static_cast<uint32_t>(std::max(during.count, 0)))
                    note(CheckId::kStatusReports, kStatusClock, opcode, index, value, static_cast<int32_t>(ahead));
                else
                    from = during.clock + ahead;
            } else {
                note(CheckId::kStatusReports, kStatusOutsideCall, opcode, index, value, 0);
            }
            OutputState& output = m_outputs[static_cast<size_t>(index)];
            output.last_status = value;
            output.settled_from = from;
            output.held_known = false;
            output.reported_in_call = true;
            const host::PinInfo& info = pins[static_cast<size_t>(index)];
            if (info.datatype == DT_CHOICE && info.variable_address != nullptr)
                output.reported_choice = *static_cast<const int16_t*>(info.variable_address);
            return;
        }
        case HOST_IS_CONNECTED:
            if (!pin_ok) note(CheckId::kHostCalls, kConnectedIndex, opcode, index, value, 0);
            return;
        case HOST_SAMPLE_CLOCK:
            return;
        case HOST_PIN_BUFFER:
            if (!sample_pin) note(CheckId::kHostCalls, kPinBufferIndex, opcode, index, value, 0);
            return;
        case HOST_BUFFER_START_CLOCK:
            if (!sample_pin) note(CheckId::kHostCalls, kStartClockIndex, opcode, index, value, 0);
            return;
        case HOST_SLEEP:
            if (during.kind != host::CallKind::kProcessing) {
                note(CheckId::kSleep, kSleepOutsideProcessing, opcode, index, value, 0);
                return;
            }
            for (size_t pin = 0; pin < pins.size(); ++pin) {
                if (!pins[pin].isOutput() || m_outputs[pin].last_status == PIN_ONE_OFF) continue;
                note(CheckId::kSleep, kSleepNotSettled, opcode, static_cast<int32_t>(pin), m_outputs[pin].last_status, 0);
                break;
            }
            return;
        case HOST_PIN_COUNT:
            return;
        case HOST_PROCESS_CHANGED:
            if (const SEModuleRecord* record = m_driver.record()) {
                if (record->process_entry == m_entry)
                    note(CheckId::kProcessEntry, kProcessChangedWithoutChange, opcode, index, value, 0);
                m_entry = record->process_entry;
            }
            return;
        default:
            note(CheckId::kHostCalls, kUnknownOpcode, opcode, index, value, 0);
            return;
    }
}

std::string CheckedInstance::describeAnomaly(const Anomaly& anomaly) const {
    switch (anomaly.kind) {
        case kStatusNotOutput:
            return "status " + std::to_string(anomaly.value) + " reported on " + pinName(anomaly.index) +
                   ", which is no output";
        case kStatusValue:
            return "status " + std::to_string(anomaly.value) + " reported on " + pinName(anomaly.index) +
                   " (only PIN_ONE_OFF and PIN_STREAMING are reported)";
        case kStatusClock:
            return "status " + std::to_string(anomaly.value) + " on " + pinName(anomaly.index) + " reported for " +
                   std::to_string(anomaly.number) + " samples after the present clock";
        case kStatusOutsideCall:
            return "status reported on " + pinName(anomaly.index) + " outside an event or a processing call";
        case kSleepOutsideProcessing: return "HOST_SLEEP asked outside a processing call";
        case kSleepNotSettled:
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
