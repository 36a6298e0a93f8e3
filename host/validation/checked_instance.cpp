#include "checked_instance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "allocation_counter.h"

#if defined(__SANITIZE_ADDRESS__)
#define SE_VALIDATION_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SE_VALIDATION_ASAN 1
#endif
#endif
#ifdef SE_VALIDATION_ASAN
extern "C" void __asan_poison_memory_region(void const volatile* address, size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* address, size_t size);
#endif

namespace validation {

namespace {
// A NaN with a payload no module computes: marks the guard zones.
constexpr uint32_t kGuardBits = 0x7FC0DEADu;

float GuardValue() {
    float value;
    std::memcpy(&value, &kGuardBits, sizeof value);
    return value;
}
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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

bool Contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

CheckedInstance::CheckedInstance(const host::ModuleLibrary& library, const std::vector<host::PinInfo>& pins,
                                 const ModuleTraits& traits, const InstanceSetup& setup)
    : m_library(library), m_pins(pins), m_traits(traits), m_setup(setup) {
    m_setup.block_size = std::max<int32_t>(1, setup.block_size);
    const size_t count = pins.size();
    m_buffers.resize(count);
    m_snapshots.resize(count);
    m_timelines.resize(count);
    m_choices.assign(count, 0);
    m_recorded.resize(count);
    m_outputs.resize(count);
    m_scratch.assign(count, false);
    for (int32_t pin : traits.scratch_pins)
        if (pin >= 0 && static_cast<size_t>(pin) < count) m_scratch[pin] = true;

    void* record = library.makeModule()(0, MODULE_KIND_AUDIO, &Callback, reinterpret_cast<intptr_t>(this));
    m_record = static_cast<SEModuleRecord*>(record);
    if (m_record == nullptr) return;
    m_entry = m_record->process_entry;
    // The variables a description names are this instance's own members.
    m_variables.assign(count, nullptr);
    const std::vector<host::PinInfo> own = host::DescribePins(m_record);
    for (size_t i = 0; i < count && i < own.size(); ++i) m_variables[i] = own[i].variable_address;
    for (size_t i = 0; i < count; ++i) {
        const host::PinInfo& pin = pins[i];
        if (!pin.isSamples()) continue;
        m_buffers[i].assign(static_cast<size_t>(m_setup.block_size + 2 * kGuard), 0.0f);
        std::fill_n(m_buffers[i].begin(), kGuard, GuardValue());
        std::fill_n(m_buffers[i].end() - kGuard, kGuard, GuardValue());
        poisonGuards(static_cast<int32_t>(i), true);
        m_snapshots[i].resize(static_cast<size_t>(m_setup.block_size));
        if (m_variables[i] != nullptr) *static_cast<float**>(m_variables[i]) = base(static_cast<int32_t>(i));
    }
}

CheckedInstance::~CheckedInstance() {
    close();
    for (size_t i = 0; i < m_buffers.size(); ++i)
        if (!m_buffers[i].empty()) poisonGuards(static_cast<int32_t>(i), false);
}

float* CheckedInstance::base(int32_t pin) const {
    auto& buffer = const_cast<std::vector<float>&>(m_buffers[static_cast<size_t>(pin)]);
    return buffer.empty() ? nullptr : buffer.data() + kGuard;
}

void CheckedInstance::poisonGuards(int32_t pin, bool poisoned) const {
#ifdef SE_VALIDATION_ASAN
    // Under AddressSanitizer a module that even reads a guard zone is caught.
    float* data = const_cast<float*>(m_buffers[static_cast<size_t>(pin)].data());
    const size_t bytes = kGuard * sizeof(float);
    float* after = data + kGuard + m_setup.block_size;
    if (poisoned) {
        __asan_poison_memory_region(data, bytes);
        __asan_poison_memory_region(after, bytes);
    } else {
        __asan_unpoison_memory_region(data, bytes);
        __asan_unpoison_memory_region(after, bytes);
    }
#else
    (void)pin;
    (void)poisoned;
#endif
}

std::string CheckedInstance::pinName(int32_t pin) const {
    if (pin < 0 || static_cast<size_t>(pin) >= m_pins.size()) return "pin " + std::to_string(pin);
    return "pin " + std::to_string(pin) + " '" + m_pins[pin].name + "'";
}

void CheckedInstance::add(CheckId check, const std::string& text) {
    ++m_finding_count;
    int& texts = m_texts_per_check[static_cast<size_t>(check)];
    if (texts >= 2) return;  // the first counter-examples are what matters
    ++texts;
    m_findings.push_back({check, text});
}

// ---- Inputs -----------------------------------------------------------------

void CheckedInstance::setTimeline(int32_t pin, std::vector<Segment> segments) {
    m_timelines.at(static_cast<size_t>(pin)) = std::move(segments);
}

void CheckedInstance::writeVariable(int32_t pin, const PinData& data) {
    const host::PinInfo& info = m_pins.at(static_cast<size_t>(pin));
    void* variable = m_variables[static_cast<size_t>(pin)];
    if (data.kind == PinData::kChoice) m_choices[pin] = data.choice;
    if (variable == nullptr) return;
    switch (info.datatype) {
        case DT_CHOICE: *static_cast<int16_t*>(variable) = static_cast<int16_t>(data.choice); break;
        case DT_BYTE: *static_cast<uint8_t*>(variable) = static_cast<uint8_t>(data.choice); break;
        case DT_VALUE32: *static_cast<int32_t*>(variable) = data.choice; break;
        case DT_ADDRESS:
            *static_cast<const void**>(variable) = data.wavetable ? m_setup.wavetable : nullptr;
            break;
        default: break;
    }
}

float CheckedInstance::inputValue(int32_t pin, int64_t clock) const {
    const auto& segments = m_timelines[static_cast<size_t>(pin)];
    const Segment* active = nullptr;
    for (const Segment& segment : segments) {
        if (segment.from > clock) break;
        active = &segment;
    }
    if (active == nullptr) return 0.0f;
    return active->data.kind == PinData::kStream ? active->data.stream.valueAt(clock) : active->data.constant;
}

// ---- Entering and leaving the module -----------------------------------------

void CheckedInstance::enter(Phase phase, int32_t event_pin) {
    m_phase = phase;
    m_event_pin = event_pin;
    m_anomaly_count = 0;
    m_process_changed = false;
    for (OutputState& output : m_outputs) output.reported_in_call = false;
    m_fp_before = CaptureFpState();
}

void CheckedInstance::leave(const std::string& where) {
    const FpState after = CaptureFpState();
    if (after != m_fp_before) {
        add(CheckId::kFloatingPoint,
            where + ": the FP control state went from " + Describe(m_fp_before) + " to " + Describe(after));
        RestoreFpState(m_fp_before);
    }
    for (int32_t i = 0; i < m_anomaly_count; ++i) add(m_anomalies[i].check, where + ": " + describeAnomaly(m_anomalies[i]));
    if (m_record != nullptr && m_record->process_entry != m_entry) {
        add(CheckId::kProcessEntry, where + ": process_entry changed without HOST_PROCESS_CHANGED");
        m_entry = m_record->process_entry;
    }
    // A list output's value may change only together with a report of it.
    for (size_t pin = 0; pin < m_pins.size() && m_record != nullptr; ++pin) {
        const host::PinInfo& info = m_pins[pin];
        if (!info.isOutput() || info.datatype != DT_CHOICE || m_variables[pin] == nullptr) continue;
        const OutputState& output = m_outputs[pin];
        const int32_t now = *static_cast<const int16_t*>(m_variables[pin]);
        if (output.last_status >= 0 && !output.reported_in_call && now != output.reported_choice)
            add(CheckId::kStatusReports, where + ": list output " + pinName(static_cast<int32_t>(pin)) +
                                             " changed from " + std::to_string(output.reported_choice) + " to " +
                                             std::to_string(now) + " without a status report");
    }
    m_phase = Phase::kIdle;
}

void CheckedInstance::open() {
    if (!valid()) return;
    enter(Phase::kOpen);
    m_record->dispatcher(m_record, DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, m_setup.sample_rate);
    m_record->dispatcher(m_record, DISPATCH_SET_BLOCK_SIZE, 0, m_setup.block_size, nullptr, 0.0f);
    m_record->dispatcher(m_record, DISPATCH_OPEN, 0, 0, nullptr, 0.0f);
    leave("open");
}

void CheckedInstance::close() {
    if (!valid()) return;
    enter(Phase::kDispatch);
    m_record->dispatcher(m_record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f);
    m_record = nullptr;
    leave("close");
}

void CheckedInstance::beginBlock(int32_t length) {
    m_block_start = m_clock;
    m_position = 0;
    m_block_length = std::min(length, m_setup.block_size);
    for (size_t pin = 0; pin < m_pins.size(); ++pin) {
        const host::PinInfo& info = m_pins[pin];
        if (!info.isInput() || !info.isSamples()) continue;
        float* buffer = base(static_cast<int32_t>(pin));
        for (int32_t i = 0; i < m_setup.block_size; ++i)
            buffer[i] = inputValue(static_cast<int32_t>(pin), m_block_start + i);
    }
}

void CheckedInstance::deliverPinEvent(int32_t pin, int32_t status) {
    if (!valid()) return;
    SEHostEvent event;
    std::memset(&event, 0, sizeof event);
    event.time_stamp = static_cast<int32_t>(absolute(m_clock));
    event.event_type = EV_PIN_STATUS;
    event.value = status;
    event.target = pin;
    const std::string where = "event " + pinName(pin) + " status " + std::to_string(status) + " at clock " +
                              std::to_string(m_clock);
    m_asleep = false;
    enter(Phase::kEvent, pin);
    HeapTraffic traffic;
    {
        HeapTrafficWindow window;
        m_record->event_entry(m_record->owner, &event);
        traffic = window.traffic();
    }
    // The module may take memory where it documents so (and only there).
    const bool allowed_pin = Contains(m_traits.allocating_pins, pin);
    const int32_t switch_pin = m_traits.memory_switch_pin;
    const bool switched_on = switch_pin >= 0 && m_choices[switch_pin] != 0;
    if (m_setup.count_allocations && traffic.total() > 0) {
        const bool first_taking = switched_on && !m_memory_taken && traffic.releases == 0;
        if (!allowed_pin && !first_taking)
            add(CheckId::kMemory, where + ": " + std::to_string(traffic.allocations) + " allocation(s) and " +
                                      std::to_string(traffic.releases) + " release(s)");
    }
    if ((allowed_pin || switched_on) && traffic.allocations > 0) m_memory_taken = switched_on;
    if (pin == switch_pin && m_choices[switch_pin] == 0) m_memory_taken = false;
    leave(where);
}

void CheckedInstance::deliverOddEvent(int32_t type, int32_t target, int32_t value) {
    if (!valid()) return;
    SEHostEvent event;
    std::memset(&event, 0, sizeof event);
    event.time_stamp = static_cast<int32_t>(absolute(m_clock));
    event.event_type = type;
    event.value = value;
    event.target = target;
    const std::string where = "event of type " + std::to_string(type) + " for target " + std::to_string(target) +
                              " at clock " + std::to_string(m_clock);
    m_asleep = false;
    enter(Phase::kEvent, target);
    HeapTraffic traffic;
    {
        HeapTrafficWindow window;
        m_record->event_entry(m_record->owner, &event);
        traffic = window.traffic();
    }
    if (m_setup.count_allocations && traffic.total() > 0 && !Contains(m_traits.allocating_pins, target))
        add(CheckId::kMemory, where + ": " + std::to_string(traffic.total()) + " allocation(s) or release(s)");
    leave(where);
}

void CheckedInstance::restart(int32_t index) {
    if (!valid()) return;
    const std::string where = "restart with index " + std::to_string(index) + " at clock " + std::to_string(m_clock);
    enter(Phase::kDispatch);
    HeapTraffic traffic;
    {
        HeapTrafficWindow window;
        m_record->dispatcher(m_record, DISPATCH_RESTART, index, 0, nullptr, 0.0f);
        traffic = window.traffic();
    }
    if (m_setup.count_allocations && traffic.total() > 0)
        add(CheckId::kMemory, where + ": " + std::to_string(traffic.total()) + " allocation(s) or release(s)");
    leave(where);
}

void CheckedInstance::queryProcess() {
    if (!valid()) return;
    const std::string where = "process query at clock " + std::to_string(m_clock);
    enter(Phase::kDispatch);
    const intptr_t answer = m_record->dispatcher(m_record, DISPATCH_QUERY_PROCESS, 0, 0, nullptr, 0.0f);
    leave(where);
    const auto* query = reinterpret_cast<const ProcessQueryRecord*>(answer);
    if (query == nullptr || query->one != 1 || query->size != static_cast<int32_t>(sizeof(ProcessFunctionRef)) ||
        query->zero != 0 || query->function == nullptr) {
        add(CheckId::kProcessEntry, where + ": the answer is not the record 1, 12, routine, 0");
    } else if (query->function->entry != m_record->process_entry || query->function->zero0 != 0 ||
               query->function->zero1 != 0) {
        add(CheckId::kProcessEntry, where + ": the queried routine is not the installed process_entry");
    }
}

void CheckedInstance::oddDispatch(int32_t opcode) {
    if (!valid()) return;
    const std::string where = "dispatcher opcode " + std::to_string(opcode) + " at clock " + std::to_string(m_clock);
    enter(Phase::kDispatch);
    const intptr_t result = m_record->dispatcher(m_record, opcode, 0, 0, nullptr, 0.0f);
    leave(where);
    if (result != 0) add(CheckId::kHostCalls, where + ": answered " + std::to_string(result) + " instead of 0");
}

void CheckedInstance::sendRateAndBlock(float rate, int32_t block_size) {
    if (!valid()) return;
    enter(Phase::kDispatch);
    m_record->dispatcher(m_record, DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, rate);
    m_record->dispatcher(m_record, DISPATCH_SET_BLOCK_SIZE, 0, std::min(block_size, m_setup.block_size), nullptr, 0.0f);
    leave("sample rate and block size after the open at clock " + std::to_string(m_clock));
}

// ---- Processing ----------------------------------------------------------------

bool CheckedInstance::firstSampleOutputs() const {
    if (m_traits.first_sample_outputs.empty()) return false;
    for (const ChoiceCondition& condition : m_traits.first_sample_when) {
        const auto pin = static_cast<size_t>(condition.pin);
        int32_t value = m_choices[pin];
        if (m_pins[pin].isOutput() && m_variables[pin] != nullptr) value = *static_cast<const int16_t*>(m_variables[pin]);
        const bool equal = value == condition.value;
        if (equal != condition.equal) return false;
    }
    return true;
}

bool CheckedInstance::isFirstSampleOutput(int32_t pin) const { return Contains(m_traits.first_sample_outputs, pin); }

void CheckedInstance::process(int32_t count) {
    if (!valid()) return;
    const int32_t start = m_position;
    count = std::max(0, std::min(count, m_setup.block_size - start));
    if (m_asleep && m_setup.honour_sleep && count > 0) {
        // A sleeping module is not called; the host holds its outputs.
        for (size_t pin = 0; pin < m_pins.size(); ++pin) {
            if (!m_pins[pin].isOutput() || !m_pins[pin].isSamples()) continue;
            auto& recorded = m_recorded[pin];
            const float held = recorded.empty() ? 0.0f : recorded.back();
            std::fill_n(base(static_cast<int32_t>(pin)) + start, count, held);
            recorded.insert(recorded.end(), static_cast<size_t>(count), held);
        }
        m_position += count;
        m_clock += count;
        return;
    }
    const std::string where = "call [" + std::to_string(start) + ", " + std::to_string(start + count) +
                              ") at clock " + std::to_string(m_clock);
    for (size_t pin = 0; pin < m_pins.size(); ++pin)
        if (!m_buffers[pin].empty()) std::copy_n(base(static_cast<int32_t>(pin)), m_setup.block_size, m_snapshots[pin].begin());

    m_call_count = count;
    enter(Phase::kProcessing);
    HeapTraffic traffic;
    {
        HeapTrafficWindow window;
        const auto began = std::chrono::steady_clock::now();
        m_record->process_entry(m_record->owner, start, count);
        m_last_call_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        traffic = window.traffic();
    }
    if (m_setup.count_allocations && traffic.total() > 0)
        add(CheckId::kMemory, where + ": " + std::to_string(traffic.allocations) + " allocation(s) and " +
                                  std::to_string(traffic.releases) + " release(s)");
    leave(where);
    checkBuffers(start, count, where);
    recordOutputs(start, count, where);
    m_position += count;
    m_clock += count;
}

void CheckedInstance::checkBuffers(int32_t start, int32_t count, const std::string& where) {
    const bool first_sample = firstSampleOutputs();
    for (size_t i = 0; i < m_pins.size(); ++i) {
        if (m_buffers[i].empty()) continue;
        const auto pin = static_cast<int32_t>(i);
        poisonGuards(pin, false);
        const auto& buffer = m_buffers[i];
        for (int32_t k = 0; k < kGuard; ++k) {
            const size_t before = static_cast<size_t>(k);
            const size_t after = static_cast<size_t>(kGuard + m_setup.block_size + k);
            if (!SameBits(buffer[before], GuardValue()) || !SameBits(buffer[after], GuardValue())) {
                add(CheckId::kBuffers, where + ": " + pinName(pin) + ": guard zone written");
                std::fill_n(m_buffers[i].begin(), kGuard, GuardValue());
                std::fill_n(m_buffers[i].end() - kGuard, kGuard, GuardValue());
                break;
            }
        }
        poisonGuards(pin, true);
        if (m_scratch[i]) continue;
        const bool output = m_pins[i].isOutput();
        const float* now = base(pin);
        const auto& then = m_snapshots[i];
        for (int32_t k = 0; k < m_setup.block_size; ++k) {
            bool allowed = output && k >= start && k < start + count;
            if (output && k == 0 && first_sample && isFirstSampleOutput(pin)) allowed = true;
            if (!allowed && !SameBits(now[k], then[k])) {
                add(CheckId::kBuffers, where + ": " + pinName(pin) + ": sample " + std::to_string(k) + " written (" +
                                           (output ? "outside the call's range" : "an input") + ")");
                break;
            }
        }
    }
}

void CheckedInstance::recordOutputs(int32_t start, int32_t count, const std::string& where) {
    const bool first_sample = firstSampleOutputs();
    for (size_t i = 0; i < m_pins.size(); ++i) {
        const host::PinInfo& info = m_pins[i];
        if (!info.isOutput() || !info.isSamples()) continue;
        const auto pin = static_cast<int32_t>(i);
        const float* buffer = base(pin);
        const bool at_first = first_sample && isFirstSampleOutput(pin);
        OutputState& state = m_outputs[i];
        auto& recorded = m_recorded[i];
        bool reported_sanity = false;
        for (int32_t k = 0; k < count; ++k) {
            const float value = at_first ? buffer[0] : buffer[start + k];
            const int64_t clock = m_clock + k;
            recorded.push_back(value);
            if (clock >= m_sane_until) continue;
            if (!reported_sanity && !IsFinite(value)) {
                add(CheckId::kOutputSanity, where + ": " + pinName(pin) + " sample " + std::to_string(start + k) +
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

// ---- The host callback ------------------------------------------------------------

intptr_t SE_CALL CheckedInstance::Callback(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                           void* pointer, float) {
    auto* self = reinterpret_cast<CheckedInstance*>(record->host_value);
    return self->answer(opcode, index, value, pointer);
}

void CheckedInstance::note(CheckId check, int32_t kind, int32_t opcode, int32_t index, int32_t value, int64_t number) {
    if (m_anomaly_count < static_cast<int32_t>(m_anomalies.size()))
        m_anomalies[m_anomaly_count++] = {check, kind, opcode, index, value, number};
}

intptr_t CheckedInstance::answer(int32_t opcode, int32_t index, int32_t value, void* pointer) {
    // No allocation in here: the heap counter is armed while the module runs.
    const bool pin_ok = index >= 0 && static_cast<size_t>(index) < m_pins.size();
    const bool sample_pin = pin_ok && m_pins[index].isSamples();
    const uint32_t now = absolute(m_clock);
    switch (opcode) {
        case HOST_SET_PIN_STATUS: {
            if (!pin_ok || !m_pins[index].isOutput()) {
                note(CheckId::kStatusReports, kStatusNotOutput, opcode, index, value, 0);
                return 0;
            }
            if (value != PIN_ONE_OFF && value != PIN_STREAMING)
                note(CheckId::kStatusReports, kStatusValue, opcode, index, value, 0);
            const auto clock = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
            const uint32_t ahead = clock - now;
            int64_t from = m_clock;
            if (m_phase == Phase::kEvent) {
                if (clock != now) note(CheckId::kStatusReports, kStatusClock, opcode, index, value, static_cast<int32_t>(ahead));
            } else if (m_phase == Phase::kProcessing) {
                if (ahead > static_cast<uint32_t>(m_call_count))
                    note(CheckId::kStatusReports, kStatusClock, opcode, index, value, static_cast<int32_t>(ahead));
                else
                    from = m_clock + ahead;
            } else {
                note(CheckId::kStatusReports, kStatusOutsideCall, opcode, index, value, 0);
            }
            OutputState& output = m_outputs[index];
            output.last_status = value;
            output.settled_from = from;
            output.held_known = false;
            output.reported_in_call = true;
            if (m_pins[index].datatype == DT_CHOICE && m_variables[index] != nullptr)
                output.reported_choice = *static_cast<const int16_t*>(m_variables[index]);
            return 0;
        }
        case HOST_IS_CONNECTED:
            if (!pin_ok) {
                note(CheckId::kHostCalls, kConnectedIndex, opcode, index, value, 0);
                return 0;
            }
            return index == m_traits.wavetable_pin ? (m_setup.link_connected ? 1 : 0) : 1;
        case HOST_SAMPLE_CLOCK:
            return static_cast<int32_t>(now);
        case HOST_PIN_BUFFER:
            if (!sample_pin) {
                note(CheckId::kHostCalls, kPinBufferIndex, opcode, index, value, 0);
                return 0;
            }
            return reinterpret_cast<intptr_t>(base(index));
        case HOST_BUFFER_START_CLOCK:
            if (!sample_pin) note(CheckId::kHostCalls, kStartClockIndex, opcode, index, value, 0);
            return static_cast<int32_t>(absolute(m_block_start));
        case HOST_SLEEP: {
            if (m_phase != Phase::kProcessing) {
                note(CheckId::kSleep, kSleepOutsideProcessing, opcode, index, value, 0);
                return 0;
            }
            for (size_t pin = 0; pin < m_pins.size(); ++pin) {
                if (!m_pins[pin].isOutput() || m_outputs[pin].last_status == PIN_ONE_OFF) continue;
                note(CheckId::kSleep, kSleepNotSettled, opcode, static_cast<int32_t>(pin), m_outputs[pin].last_status, 0);
                break;
            }
            if (m_setup.honour_sleep) m_asleep = true;
            return 0;
        }
        case HOST_PIN_COUNT:
            return static_cast<intptr_t>(m_pins.size());
        case HOST_PROCESS_CHANGED:
            if (m_record != nullptr) {
                if (m_record->process_entry == m_entry)
                    note(CheckId::kProcessEntry, kProcessChangedWithoutChange, opcode, index, value, 0);
                m_entry = m_record->process_entry;
            }
            m_process_changed = true;
            return 0;
        default:
            note(CheckId::kHostCalls, kUnknownOpcode, opcode, index, value, 0);
            return 0;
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
