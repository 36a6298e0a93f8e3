/*
 * Drives one module through its dispatcher and entry points as the host would, keeping per-pin
 * buffers, a timeline of segments per input and a clock-sorted queue of pending events. The
 * constructor has the library make a record, describes the pins and allocates guarded buffers.
 * open() sends setup and the initial status events, and the set*At calls add input segments and
 * schedule status events. process() splits time into blocks, runBlock cuts each block at pending
 * clocks, deliverDue hands events over and processCall calls the module, then checks buffers and
 * records outputs. Calls back from the module come through Callback into answer, which logs each
 * one and replies from the instance's state.
 */
#include "instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace host {

namespace {
// A NaN with a payload no module computes: marks the guard zones.
float GuardValue() {
    const uint32_t bits = 0x7FC0DEADu;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// NaN never compares equal to itself, so guard cells and unchanged samples are compared by their
// bits instead of with ==.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

std::vector<PinInfo> DescribePins(SEModuleRecord* record) {
    std::vector<PinInfo> pins;
    // Indices are asked in order from 0; the module answers zero for the first index it has no pin
    // for.
    for (int32_t index = 0;; ++index) {
        SEPinProperties properties;
        // Zeroed first so fields the module leaves unset read as null or zero; null strings become
        // empty text below.
        std::memset(&properties, 0, sizeof properties);
        if (record->dispatcher(record, DISPATCH_DESCRIBE_PIN, index, 0, &properties, 0.0f) == 0) break;
        PinInfo pin;
        pin.index = index;
        pin.name = properties.name ? properties.name : "";
        pin.direction = properties.direction;
        pin.datatype = properties.datatype;
        pin.default_value = properties.default_value ? properties.default_value : "";
        pin.value_list = properties.value_list ? properties.value_list : "";
        pin.flags = properties.flags;
        pin.variable_address = properties.variable_address;
        pins.push_back(pin);
        // Caps the list at 4098 pins, indices 0 to 4097.
        if (index > 4096) break;  // a module that never answers false
    }
    return pins;
}

Instance::Instance(const ModuleLibrary& library, InstanceOptions options)
    : m_options(options), m_buffer_length(std::max<int32_t>(1, options.block_size)) {
    // The module gets this instance's address as its host value, and Callback turns it back into
    // the Instance. The instance must therefore stay at one address, which is why copying is
    // deleted.
    void* record = library.makeModule()(0, MODULE_KIND_AUDIO, &Callback, reinterpret_cast<intptr_t>(this));
    m_record = static_cast<SEModuleRecord*>(record);
    // With a null record, the instance stays invalid with no pins and no buffers.
    if (m_record == nullptr) return;
    m_pins = DescribePins(m_record);
    // Only a last pin flagged repeatable is copied. Each copy takes the next index, has no bound
    // variable and is marked repeated so that pinIndex never finds it by name. Example: 3 pins
    // with extra_pins 2 adds indices 3 and 4.
    if (!m_pins.empty() && (m_pins.back().flags & IO_REPEATABLE) != 0) {
        for (int32_t extra = 0; extra < m_options.extra_pins; ++extra) {
            PinInfo pin = m_pins.back();
            pin.index = static_cast<int32_t>(m_pins.size());
            pin.variable_address = nullptr;
            pin.repeated = true;
            m_pins.push_back(pin);
        }
    }

    const size_t count = m_pins.size();
    m_buffers.resize(count);
    m_snapshots.resize(count);
    m_inputs.resize(count);
    m_outputs.resize(count);
    m_last_output.assign(count, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        PinInfo& pin = m_pins[i];
        if (pin.isSamples()) {
            // Layout is kGuard guard floats, then m_buffer_length usable samples, then kGuard
            // more. Example: a block of 256 gives 288 floats, and bufferBase points past the first
            // 16.
            m_buffers[i].assign(static_cast<size_t>(m_buffer_length + 2 * kGuard), 0.0f);
            std::fill_n(m_buffers[i].begin(), kGuard, GuardValue());
            std::fill_n(m_buffers[i].end() - kGuard, kGuard, GuardValue());
            // The module's bound pointer is set to the usable start, so its indices run from 0.
            if (pin.variable_address != nullptr) *static_cast<float**>(pin.variable_address) = bufferBase(static_cast<int>(i));
        }
        if (pin.isInput()) {
            float initial = 0.0f;
            if (pin.isSamples()) {
                // A default that does not parse as volts gives 0.
                initial = ParseVolts(pin.default_value).value_or(0.0f);
            } else if (pin.datatype == DT_CHOICE) {
                int32_t choice = ParseInteger(pin.default_value).value_or(0);
                initial = static_cast<float>(choice);
                // The bound variable of a choice pin is a 16-bit integer, written here as well as
                // kept as the segment's constant.
                if (pin.variable_address) *static_cast<int16_t*>(pin.variable_address) = static_cast<int16_t>(choice);
            }
            // Each input gets a first segment from clock 0, so valueAt always has a front segment
            // to fall back on.
            m_inputs[i].push_back({0, nullptr, initial});
        }
    }
}

Instance::~Instance() {
    // dispatch(DISPATCH_CLOSE) nulls the record, so a module already closed that way is not closed
    // twice.
    if (m_record != nullptr) m_record->dispatcher(m_record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f);
}

int Instance::pinIndex(const std::string& name) const {
    for (const PinInfo& pin : m_pins)
        if (pin.name == name && !pin.repeated) return pin.index;
    return -1;
}

intptr_t Instance::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float float_value) {
    // Host calls the module makes from inside the dispatcher are logged at the present clock.
    m_call_clock = m_clock;
    intptr_t result = m_record->dispatcher(m_record, opcode, index, value, pointer, float_value);
    if (static_cast<uint32_t>(opcode) == DISPATCH_CLOSE) m_record = nullptr;
    return result;
}

void Instance::open() {
    m_call_clock = m_clock;
    if (m_options.send_rate_and_block) {
        m_record->dispatcher(m_record, DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, m_options.sample_rate);
        m_record->dispatcher(m_record, DISPATCH_SET_BLOCK_SIZE, 0, m_options.block_size, nullptr, 0.0f);
    }
    m_record->dispatcher(m_record, DISPATCH_OPEN, 0, 0, nullptr, 0.0f);
    m_open = true;
    if (!m_options.send_initial_events) return;
    for (const PinInfo& pin : m_pins) {
        if (!pin.isInput()) continue;
        // back() is the segment with the latest start clock, which holds the value set before the
        // open.
        const Segment& now = m_inputs[static_cast<size_t>(pin.index)].back();
        // A connected input may change at any sample until its source reports.
        const bool streams = now.signal || m_shared.count(pin.index) != 0;
        // Fields in order: clock, order (set by schedule), pin, status, writes_choice, choice and
        // the raw event.
        Pending pending{m_clock, 0, pin.index, streams ? PIN_STREAMING : PIN_ONE_OFF, false, 0, {}};
        if (pin.datatype == DT_CHOICE) {
            pending.writes_choice = true;
            // The choice is written again at delivery, so the bound variable and the event agree.
            pending.choice = static_cast<int32_t>(now.constant);
        }
        schedule(pending);
    }
}

void Instance::schedule(Pending pending) {
    // order grows with every call, so events at one clock keep the order they were scheduled in.
    pending.order = m_order++;
    // upper_bound puts the new event after every event with an earlier or equal key, which keeps
    // m_pending sorted.
    auto position = std::upper_bound(m_pending.begin(), m_pending.end(), pending, [](const Pending& a, const Pending& b) {
        return a.clock < b.clock || (a.clock == b.clock && a.order < b.order);
    });
    m_pending.insert(position, pending);
}

void Instance::setValueAt(int64_t clock, int pin, float value) {
    auto& segments = m_inputs.at(static_cast<size_t>(pin));
    segments.push_back({clock, nullptr, value});
    // stable_sort keeps segments with equal start clocks in the order added. valueAt takes the
    // last segment starting at or before a clock, so the later one wins.
    std::stable_sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.from < b.from; });
    // Before the open, only the segment changes; open()'s initial pass sends the status event.
    if (m_open) schedule({clock, 0, pin, PIN_ONE_OFF, false, 0, {}});
}

void Instance::setSignalAt(int64_t clock, int pin, Signal signal) {
    auto& segments = m_inputs.at(static_cast<size_t>(pin));
    segments.push_back({clock, std::move(signal), 0.0f});
    std::stable_sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) { return a.from < b.from; });
    if (m_open) schedule({clock, 0, pin, PIN_STREAMING, false, 0, {}});
}

void Instance::setChoiceAt(int64_t clock, int pin, int32_t value) {
    auto& segments = m_inputs.at(static_cast<size_t>(pin));
    if (!m_open) {
        // Before the open, a choice only replaces the latest segment's constant and the bound
        // variable, and clock is not used.
        segments.back().constant = static_cast<float>(value);
        if (void* variable = m_pins.at(static_cast<size_t>(pin)).variable_address)
            *static_cast<int16_t*>(variable) = static_cast<int16_t>(value);
        return;
    }
    // After the open, the choice is written at delivery, at clock, not now.
    schedule({clock, 0, pin, PIN_ONE_OFF, true, value, {}});
}

void Instance::setAddress(int pin, const void* address) {
    if (void* variable = m_pins.at(static_cast<size_t>(pin)).variable_address)
        *static_cast<const void**>(variable) = address;
}

void Instance::sendStatusAt(int64_t clock, int pin, int32_t status) { schedule({clock, 0, pin, status, false, 0, {}}); }

// Pin -1 marks a raw event, which deliverDue passes on unchanged.
void Instance::sendEventAt(int64_t clock, const SEHostEvent& event) { schedule({clock, 0, -1, 0, false, 0, event}); }

float Instance::valueAt(int pin, int64_t clock) const {
    const auto& segments = m_inputs[static_cast<size_t>(pin)];
    // Starts at the front so a clock earlier than every segment still reads one. Example: with
    // segments from 0 and 500, clock 499 reads the first and clock 500 the second.
    const Segment* active = &segments.front();
    for (const Segment& segment : segments)
        if (segment.from <= clock) active = &segment;
    return active->signal ? active->signal(clock) : active->constant;
}

void Instance::fillInputs(int32_t length) {
    for (const PinInfo& pin : m_pins) {
        // Connected inputs read the upstream buffer and are never written here. Only the first
        // length samples from m_block_start are filled.
        if (!pin.isInput() || !pin.isSamples() || m_shared.count(pin.index) != 0) continue;
        float* buffer = bufferBase(pin.index);
        for (int32_t i = 0; i < length; ++i) buffer[i] = valueAt(pin.index, m_block_start + i);
    }
}

void Instance::deliverDue() {
    // Events due at or before the present clock go out in queue order. Erasing the front keeps the
    // rest sorted.
    while (!m_pending.empty() && m_pending.front().clock <= m_clock) {
        Pending pending = m_pending.front();
        m_pending.erase(m_pending.begin());
        SEHostEvent event = pending.raw;
        if (pending.pin >= 0) {
            if (pending.writes_choice) {
                auto& segments = m_inputs[static_cast<size_t>(pending.pin)];
                segments.back().constant = static_cast<float>(pending.choice);
                if (void* variable = m_pins[static_cast<size_t>(pending.pin)].variable_address)
                    *static_cast<int16_t*>(variable) = static_cast<int16_t>(pending.choice);
            }
            std::memset(&event, 0, sizeof event);
            event.event_type = EV_PIN_STATUS;
            event.value = pending.status;
            event.target = pending.pin;
            // The time stamp is the clock's low 32 bits, so it wraps after 2^32 samples.
            event.time_stamp = static_cast<int32_t>(static_cast<uint32_t>(m_clock));
        }
        m_call_clock = m_clock;
        // Any delivered event wakes a sleeping module.
        m_asleep = false;
        m_delivered.push_back({m_clock, event});
        m_record->event_entry(m_record->owner, &event);
    }
}

void Instance::process(int64_t samples) {
    const int64_t end = m_clock + samples;
    while (m_clock < end) runBlock(static_cast<int32_t>(std::min<int64_t>(m_buffer_length, end - m_clock)));
}

void Instance::runBlock(int32_t length) {
    m_block_start = m_clock;
    fillInputs(length);
    int32_t position = 0;
    while (position < length) {
        deliverDue();
        int32_t stop = length;
        // An event inside the block cuts the call at its clock, and events at or past the block's
        // end wait for a later block. Example: block start 1024, length 256, event at 1100: a call
        // on [0, 76), delivery, then a call on [76, 256).
        if (!m_pending.empty() && m_pending.front().clock < m_block_start + length)
            stop = static_cast<int32_t>(m_pending.front().clock - m_block_start);
        processCall(position, stop - position);
        position = stop;
    }
}

void Instance::connectInput(int pin, float* shared_buffer) {
    // The bound buffer variable is pointed at the upstream buffer as well, and fillInputs then
    // skips this pin.
    m_shared[pin] = shared_buffer;
    if (void* variable = m_pins.at(static_cast<size_t>(pin)).variable_address)
        *static_cast<float**>(variable) = shared_buffer;
}

void Instance::processCall(int32_t start_offset, int32_t count) {
    m_clock = m_block_start + start_offset;
    if (count > 0 && m_asleep && m_options.honour_sleep) {
        // A sleeping module is not called; its outputs hold their last value.
        for (const PinInfo& pin : m_pins) {
            if (!pin.isOutput() || !pin.isSamples()) continue;
            auto& recorded = m_outputs[static_cast<size_t>(pin.index)];
            float* buffer = bufferBase(pin.index);
            // The held value is the last sample before this call in the block, or the last output
            // of an earlier block when the call starts at offset 0.
            const float held = start_offset > 0 ? buffer[start_offset - 1] : m_last_output[static_cast<size_t>(pin.index)];
            std::fill_n(buffer + start_offset, count, held);
            if (m_options.record_outputs) recorded.insert(recorded.end(), static_cast<size_t>(count), held);
        }
        m_skipped_samples += count;
        // The clock advances as if the samples were processed, and m_asleep stays set until
        // deliverDue delivers an event.
        m_clock += count;
        return;
    }
    // checkBuffers compares against this snapshot taken before the call.
    if (m_options.check_buffers) snapshot();
    m_call_clock = m_clock;
    // Lets answer tell a sleep request made during processing from one made outside it.
    m_in_processing = true;
    m_record->process_entry(m_record->owner, start_offset, count);
    m_in_processing = false;
    ++m_processing_calls;
    if (m_options.check_buffers) checkBuffers(start_offset, count);
    for (const PinInfo& pin : m_pins) {
        if (!pin.isOutput() || !pin.isSamples()) continue;
        const float* buffer = bufferBase(pin.index);
        // Kept so that a later sleeping call starting at offset 0 can hold this value.
        if (count > 0) m_last_output[static_cast<size_t>(pin.index)] = buffer[start_offset + count - 1];
        auto& recorded = m_outputs[static_cast<size_t>(pin.index)];
        if (m_options.record_outputs)
            recorded.insert(recorded.end(), buffer + start_offset, buffer + start_offset + std::max(count, 0));
    }
    // A negative count leaves the clock where it was.
    m_clock += std::max(count, 0);
}

void Instance::snapshot() {
    for (size_t i = 0; i < m_buffers.size(); ++i) m_snapshots[i] = m_buffers[i];
}

void Instance::checkBuffers(int32_t start, int32_t count) {
    for (size_t i = 0; i < m_buffers.size(); ++i) {
        const auto& now = m_buffers[i];
        const auto& before = m_snapshots[i];
        if (now.empty()) continue;
        const bool output = m_pins[i].isOutput();
        // A scratch pin may be written anywhere outside its guard zones.
        const bool scratch = m_scratch.count(static_cast<int>(i)) != 0;
        for (size_t k = 0; k < now.size(); ++k) {
            const auto offset = static_cast<int64_t>(k) - kGuard;
            const bool guard = offset < 0 || offset >= m_buffer_length;
            const bool inside = offset >= start && offset < static_cast<int64_t>(start) + count;
            // Guard cells may never change. Outputs may change only inside [start, start + count),
            // and every other buffer must stay bit-identical. Example: start 64, count 32 on an
            // output allows offsets 64 to 95.
            const bool allowed = !guard && (scratch || (output && inside));
            if (!allowed && !SameBits(now[k], before[k])) {
                m_violations.push_back("pin " + std::to_string(i) + " '" + m_pins[i].name + "': sample " +
                                       std::to_string(offset) + (guard ? " (guard zone)" : "") +
                                       " written by a call on [" + std::to_string(start) + ", " +
                                       std::to_string(start + count) + ")");
                // Only the first differing sample of each buffer is reported for a call.
                break;
            }
        }
    }
}

float* Instance::bufferBase(int pin) const {
    auto& buffer = const_cast<std::vector<float>&>(m_buffers.at(static_cast<size_t>(pin)));
    // Non-sample pins have empty buffers and give null.
    return buffer.empty() ? nullptr : buffer.data() + kGuard;
}

float* Instance::buffer(int pin) const {
    auto shared = m_shared.find(pin);
    return shared != m_shared.end() ? shared->second : bufferBase(pin);
}

const std::vector<float>& Instance::output(int pin) const { return m_outputs.at(static_cast<size_t>(pin)); }

std::vector<HostCallRecord> Instance::callsOf(int32_t opcode) const {
    std::vector<HostCallRecord> selected;
    for (const HostCallRecord& call : m_calls)
        if (call.opcode == opcode) selected.push_back(call);
    return selected;
}

std::vector<Instance::StatusReport> Instance::statusReports() const {
    std::vector<StatusReport> reports;
    for (const HostCallRecord& call : m_calls)
        if (call.opcode == HOST_SET_PIN_STATUS)
            reports.push_back({call.index, call.value, static_cast<int64_t>(call.pointer), call.clock});
    return reports;
}

int32_t Instance::lastStatus(int pin) const {
    int32_t status = -1;
    for (const HostCallRecord& call : m_calls)
        if (call.opcode == HOST_SET_PIN_STATUS && call.index == pin) status = call.value;
    return status;
}

intptr_t SE_CALL Instance::Callback(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                    void* pointer, float) {
    // host_value holds the Instance address passed when the module was made.
    auto* self = reinterpret_cast<Instance*>(record->host_value);
    return self->answer(opcode, index, value, pointer);
}

intptr_t Instance::answer(int32_t opcode, int32_t index, int32_t value, void* pointer) {
    // Every call is logged before it is answered, including opcodes not handled below, which
    // answer 0.
    m_calls.push_back({opcode, index, value, reinterpret_cast<intptr_t>(pointer), m_call_clock, m_in_processing});
    const bool pin_ok = index >= 0 && static_cast<size_t>(index) < m_pins.size();
    switch (opcode) {
        case HOST_SET_PIN_STATUS:
            if (m_status_listener && pin_ok && m_pins[static_cast<size_t>(index)].isOutput())
                m_status_listener(index, value, static_cast<int64_t>(static_cast<int32_t>(reinterpret_cast<intptr_t>(pointer))));
            return 0;
        case HOST_IS_CONNECTED: {
            auto found = m_connected.find(index);
            // Pins never passed to setConnected answer 0.
            return found != m_connected.end() && found->second ? 1 : 0;
        }
        case HOST_SAMPLE_CLOCK:
            // Answers the low 32 bits of the clock at the start of the present call.
            return static_cast<int32_t>(static_cast<uint32_t>(m_call_clock));
        case HOST_PIN_BUFFER: {
            if (!pin_ok) return 0;
            auto shared = m_shared.find(index);
            // A connected input answers its upstream buffer. Other valid pins answer the host
            // buffer, which is null for non-sample pins.
            return reinterpret_cast<intptr_t>(shared != m_shared.end() ? shared->second : bufferBase(index));
        }
        case HOST_BUFFER_START_CLOCK:
            return static_cast<int32_t>(static_cast<uint32_t>(m_block_start));
        case HOST_SLEEP:
            // A sleep request outside a processing call is ignored.
            if (m_in_processing) m_asleep = true;
            return 0;
        case HOST_PIN_COUNT:
            return static_cast<intptr_t>(m_pins.size());
        case HOST_PROCESS_CHANGED:
            return 0;
        default:
            return 0;
    }
}

}  // namespace host
