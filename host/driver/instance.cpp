/*
 * Hosts one module instance: it creates the module through the library, reads its pins, and gives
 * each sample pin its own buffer. It then drives the module block by block with events and
 * processing calls. process splits the samples into blocks. runBlock fills the fed inputs'
 * buffers, then alternates delivering due events and calling the module, cutting the call at each
 * pending event's clock. Pending events sit in a heap ordered by clock and then by scheduling
 * order. Every call into the module passes through enter and leave, so hooks see it and Callback's
 * answer knows which call is running.
 */
#include "instance.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {
// The pending event that comes first: the earliest clock, then the first
// scheduled (std::push_heap keeps the greatest on top).
template <class Pending>
bool ComesLater(const Pending& a, const Pending& b) {
    // Used as the heap's "less", so the top is the earliest clock, and at equal clocks the lowest
    // order; events at clock 10 with orders 3 and 1 come out order 1 first.
    return a.clock > b.clock || (a.clock == b.clock && a.order > b.order);
}
}  // namespace

// Asks for pins 0, 1, 2 and so on until the dispatcher answers 0; null strings become empty
// strings.
std::vector<PinInfo> DescribePins(SEModuleRecord* record) {
    std::vector<PinInfo> pins;
    for (int32_t index = 0;; ++index) {
        SEPinProperties properties;
        // Zeroed so fields the module leaves alone read as null or zero.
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
        // After index 4097 is added the loop stops, so at most 4098 pins are read.
        if (index > 4096) break;  // a module that never answers false
    }
    return pins;
}

Instance::Instance(const ModuleLibrary& library, InstanceOptions options)
    : m_options(options), m_buffer_length(std::max<int32_t>(1, options.block_size)) {
    // Hooks may withhold the callback, in which case the module receives null.
    HostCallback callback = m_options.hooks != nullptr && !m_options.hooks->givesCallback() ? nullptr : &Callback;
    // The instance's address is passed as the integer argument; Callback later casts
    // record->host_value back to an Instance.
    void* record = library.makeModule()(0, MODULE_KIND_AUDIO, callback, reinterpret_cast<intptr_t>(this));
    m_record = static_cast<SEModuleRecord*>(record);
    if (m_record == nullptr) return;
    m_pins = DescribePins(m_record);
    // When the last pin is repeatable, extra_pins copies follow it with the next indexes, no
    // variable and the repeated mark, so lookups by name skip them.
    if (!m_pins.empty() && (m_pins.back().flags & IO_REPEATABLE) != 0) {
        for (int32_t extra = 0; extra < m_options.extra_pins; ++extra) {
            PinInfo pin = m_pins.back();
            pin.index = static_cast<int32_t>(m_pins.size());
            pin.variable_address = nullptr;
            pin.repeated = true;
            m_pins.push_back(pin);
        }
    }

    // Every per-pin vector is indexed by pin index and sized to the full count, repeated pins
    // included.
    const size_t count = m_pins.size();
    m_buffers.resize(count);
    m_feeds.resize(count);
    m_shared.assign(count, nullptr);
    m_choices.assign(count, 0);
    m_connected.assign(count, 0);
    m_write_rules.assign(count, WriteRule::kNever);
    m_first_sample_free.assign(count, 0);
    m_held.assign(count, 0.0f);
    m_held_written.assign(count, 0);
    m_held_from.assign(count, 0);
    m_outputs.resize(count);
    if (m_options.check_buffers) m_check = std::make_unique<BufferCheck>(count);
    for (size_t i = 0; i < count; ++i) {
        PinInfo& pin = m_pins[i];
        if (pin.isSamples()) {
            m_buffers[i] = std::make_unique<SampleBuffer>(m_buffer_length, m_options.guard_samples);
            // The module's variable receives this buffer's address.
            if (pin.variable_address != nullptr) *static_cast<float**>(pin.variable_address) = m_buffers[i]->data();
            if (pin.isOutput()) {
                // Only sample outputs get kCallRange and enter m_sample_outputs; inputs stay
                // kNever until allowScratchWrites.
                m_write_rules[i] = WriteRule::kCallRange;
                m_sample_outputs.push_back(pin.index);
            }
        }
        if (!pin.isInput()) continue;
        if (pin.isSamples()) {
            // A default that does not parse as volts becomes 0, in force from clock 0.
            m_feeds[i].setConstant(0, ParseVolts(pin.default_value).value_or(0.0f));
        } else if (pin.datatype == DT_CHOICE) {
            m_choices[i] = ParseInteger(pin.default_value).value_or(0);
            // A list pin's default is written to its variable as a 16-bit value before the module
            // opens.
            if (pin.variable_address) *static_cast<int16_t*>(pin.variable_address) = static_cast<int16_t>(m_choices[i]);
        }
    }
    // Runs after the feeds are set, while m_shared is still all null, so every sample input starts
    // out fed.
    findFedInputs();
}

Instance::~Instance() {
    if (m_record != nullptr) m_record->dispatcher(m_record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f);
}

int Instance::pinIndex(const std::string& name) const {
    for (const PinInfo& pin : m_pins)
        if (pin.name == name && !pin.repeated) return pin.index;
    return -1;
}

void Instance::findFedInputs() {
    feedsChanged();
    m_fed_inputs.clear();
    for (const PinInfo& pin : m_pins)
        if (pin.isInput() && pin.isSamples() && m_shared[static_cast<size_t>(pin.index)] == nullptr)
            m_fed_inputs.push_back(pin.index);
}

// ---- Calls into the module ------------------------------------------------------

void Instance::enter(const ModuleCall& call) {
    // m_call stays set for the whole call so Callback can record and answer against it; leave
    // resets it to a default ModuleCall.
    m_call = call;
    m_call_clock = call.clock;
    if (m_options.hooks != nullptr) m_options.hooks->beforeCall(m_call);
}

void Instance::leave() {
    if (m_options.hooks != nullptr) m_options.hooks->afterCall(m_call);
    m_call = ModuleCall();
}

intptr_t Instance::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float float_value) {
    ModuleCall call;
    call.kind = CallKind::kDispatch;
    call.clock = m_clock;
    call.opcode = opcode;
    call.index = index;
    enter(call);
    const intptr_t result = m_record->dispatcher(m_record, opcode, index, value, pointer, float_value);
    const auto code = static_cast<uint32_t>(opcode);
    // A record that has been closed is cleared so that the destructor does not close it a second
    // time.
    if (code == DISPATCH_CLOSE) m_record = nullptr;
    // Opening through a raw dispatch also marks the instance open, so later settings schedule
    // events.
    if (code == DISPATCH_OPEN) m_open = true;
    leave();
    return result;
}

void Instance::openAt(float sample_rate) {
    ModuleCall call;
    call.kind = CallKind::kOpen;
    call.clock = m_clock;
    enter(call);
    if (m_options.send_rate_and_block) {
        m_record->dispatcher(m_record, DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, sample_rate);
        // Hooks may announce a block size other than the one the buffers are sized for.
        const int32_t announced = m_options.hooks != nullptr ? m_options.hooks->announcedBlockSize(m_options.block_size)
                                                             : m_options.block_size;
        m_record->dispatcher(m_record, DISPATCH_SET_BLOCK_SIZE, 0, announced, nullptr, 0.0f);
    }
    m_record->dispatcher(m_record, DISPATCH_OPEN, 0, 0, nullptr, 0.0f);
    leave();
    // From here on, setValueAt, setSignalAt and setChoiceAt schedule events instead of only
    // changing data.
    m_open = true;
    if (!m_options.send_initial_events) return;
    for (const PinInfo& pin : m_pins) {
        if (!pin.isInput()) continue;
        const auto i = static_cast<size_t>(pin.index);
        // A connected input may change at any sample until its source reports.
        const bool streams = pin.isSamples() && (m_feeds[i].streamsAt(m_clock) || m_shared[i] != nullptr);
        // One event per input at the current clock; the rising order keeps them in pin order, and
        // a list pin's value is written just before its event.
        Pending pending{m_clock, 0, pin.index, streams ? PIN_STREAMING : PIN_ONE_OFF, false, 0, {}};
        if (pin.datatype == DT_CHOICE) {
            pending.writes_choice = true;
            pending.choice = m_choices[i];
        }
        schedule(pending);
    }
}

void Instance::deliver(const SEHostEvent& event) {
    // Any delivered event wakes a sleeping module.
    m_asleep = false;
    if (m_options.record_calls) m_delivered.push_back({m_clock, event});
    // The module is handed a copy, so whatever it does to the event leaves the caller's and the
    // recorded event alone.
    SEHostEvent copy = event;
    ModuleCall call;
    call.kind = CallKind::kEvent;
    call.clock = m_clock;
    call.event = &copy;
    enter(call);
    if (m_options.time_calls) {
        // What a module does on an event is its own time too.
        const uint64_t began = CallClockTicks();
        m_record->event_entry(m_record->owner, &copy);
        m_processing_ticks += CallClockTicks() - began;
    } else {
        m_record->event_entry(m_record->owner, &copy);
    }
    leave();
}

void Instance::deliverNow(const SEHostEvent& event) { deliver(event); }

SEHostEvent Instance::statusEvent(int pin, int32_t status) const {
    SEHostEvent event;
    std::memset(&event, 0, sizeof event);
    // The event's time stamp is stored as 32 bits.
    event.time_stamp = static_cast<int32_t>(hostClock(m_clock));
    event.event_type = EV_PIN_STATUS;
    event.value = status;
    event.target = pin;
    return event;
}

// Only the clocks are reset; pending events, feeds and held values stay.
void Instance::rewind() {
    m_clock = 0;
    m_block_start = 0;
    m_block_length = 0;
}

void Instance::processCall(int32_t start_offset, int32_t count) {
    const int64_t call_clock = m_block_start + start_offset;
    // A zero-length call is always made, even while asleep.
    if (count > 0 && m_asleep && m_options.honour_sleep) {
        // A sleeping module is not called; its outputs hold their last value.
        holdOutputs(start_offset, count);
        m_skipped_samples += count;
        // The clock advances as if the module had run.
        m_clock = call_clock + count;
        if (m_options.hooks != nullptr) m_options.hooks->onHeld(start_offset, count);
        return;
    }
    if (m_check) {
        // Every buffer is snapshotted before the call, so checkBuffers can compare it afterwards.
        for (size_t pin = 0; pin < m_buffers.size(); ++pin)
            if (m_buffers[pin]) m_check->snapshot(static_cast<int32_t>(pin), *m_buffers[pin]);
    }
    ModuleCall call;
    call.kind = CallKind::kProcessing;
    call.clock = call_clock;
    call.start = start_offset;
    call.count = count;
    enter(call);
    if (m_options.time_calls) {
        const uint64_t began = CallClockTicks();
        m_record->process_entry(m_record->owner, start_offset, count);
        m_last_call_ticks = CallClockTicks() - began;
        m_processing_ticks += m_last_call_ticks;
    } else {
        m_record->process_entry(m_record->owner, start_offset, count);
    }
    leave();
    ++m_processing_calls;
    if (m_check) checkBuffers(start_offset, count);
    afterProcessing(start_offset, count);
    // A zero-length call leaves the clock where it was.
    if (count > 0) m_clock = call_clock + count;
}

void Instance::afterProcessing(int32_t start, int32_t count) {
    for (int32_t pin : m_sample_outputs) {
        const auto i = static_cast<size_t>(pin);
        // The module owned the buffer during the call, so a later sleep must write the held value
        // again.
        m_held_written[i] = 0;  // the module had the buffer
        if (count <= 0) continue;
        const float* buffer = m_buffers[i]->data();
        // The call's last sample becomes the held value; with start 16 and count 16 that is
        // buffer[31].
        m_held[i] = buffer[start + count - 1];
        if (m_options.record_outputs) m_outputs[i].insert(m_outputs[i].end(), buffer + start, buffer + start + count);
    }
}

void Instance::holdOutputs(int32_t start, int32_t count) {
    for (int32_t pin : m_sample_outputs) {
        const auto i = static_cast<size_t>(pin);
        float* buffer = m_buffers[i]->data();
        // Written once to the buffer's end; later blocks of the same sleep find it there.
        if (!m_held_written[i] || m_held_from[i] > start) {
            std::fill(buffer + start, buffer + m_buffer_length, m_held[i]);
            if (m_check) m_check->changed(pin, start, m_buffer_length);
            m_held_written[i] = 1;
            m_held_from[i] = start;
        }
        if (m_options.record_outputs) m_outputs[i].insert(m_outputs[i].end(), static_cast<size_t>(count), m_held[i]);
    }
}

double Instance::processingSeconds() const {
    return static_cast<double>(m_processing_ticks) * SecondsPerCallClockTick();
}

double Instance::lastCallSeconds() const { return static_cast<double>(m_last_call_ticks) * SecondsPerCallClockTick(); }

void Instance::holdOutput(int pin, float value) {
    if (!pinExists(pin)) return;
    m_held[static_cast<size_t>(pin)] = value;
    // Clearing the flag makes the next sleep write the new value.
    m_held_written[static_cast<size_t>(pin)] = 0;
}

void Instance::checkBuffers(int32_t start, int32_t count) {
    for (size_t i = 0; i < m_buffers.size(); ++i) {
        if (!m_buffers[i]) continue;
        BufferViolation violation;
        const auto pin = static_cast<int32_t>(i);
        // compare returns true when it found a violation, which it writes into `violation`.
        if (!m_check->compare(pin, *m_buffers[i], m_write_rules[i], m_first_sample_free[i] != 0, start, count, &violation))
            continue;
        m_violations.push_back(violation);
        // The module wrote into an input, so the feed's record of a constant already in the buffer
        // no longer holds.
        if (!m_pins[i].isOutput()) {
            m_feeds[i].forget();  // written by the module: rewritten next block
            feedsChanged();
        }
    }
}

// ---- Inputs and events ------------------------------------------------------------

void Instance::schedule(Pending pending) {
    // The counter breaks ties between events at the same clock, in scheduling order.
    pending.order = m_order++;
    m_pending.push_back(pending);
    std::push_heap(m_pending.begin(), m_pending.end(), ComesLater<Pending>);
}

void Instance::feedConstant(int pin, int64_t clock, float value) {
    m_feeds.at(static_cast<size_t>(pin)).setConstant(clock, value);
    feedsChanged();
}

void Instance::feedSignal(int pin, int64_t clock, Signal signal) {
    m_feeds.at(static_cast<size_t>(pin)).setSignal(clock, std::move(signal));
    feedsChanged();
}

void Instance::setValueAt(int64_t clock, int pin, float value) {
    feedConstant(pin, clock, value);
    // Before the module is open only the feed changes; openAt's initial events, when sent, report
    // the value.
    if (m_open) schedule({clock, 0, pin, PIN_ONE_OFF, false, 0, {}});
}

void Instance::setSignalAt(int64_t clock, int pin, Signal signal) {
    feedSignal(pin, clock, std::move(signal));
    if (m_open) schedule({clock, 0, pin, PIN_STREAMING, false, 0, {}});
}

void Instance::writeVariable(int pin, int32_t value) {
    const PinInfo& info = m_pins.at(static_cast<size_t>(pin));
    m_choices[static_cast<size_t>(pin)] = value;
    void* variable = info.variable_address;
    if (variable == nullptr) return;
    switch (info.datatype) {
        case DT_CHOICE: *static_cast<int16_t*>(variable) = static_cast<int16_t>(value); break;
        case DT_BYTE: *static_cast<uint8_t*>(variable) = static_cast<uint8_t>(value); break;
        case DT_VALUE32: *static_cast<int32_t*>(variable) = value; break;
        default: break;
    }
}

int32_t Instance::hostValue(int pin) const { return m_choices.at(static_cast<size_t>(pin)); }

void Instance::setChoiceAt(int64_t clock, int pin, int32_t value) {
    // Before the module is open the value goes straight to the variable; afterwards it is written
    // at delivery, just before the event.
    if (!m_open) {
        writeVariable(pin, value);
        return;
    }
    schedule({clock, 0, pin, PIN_ONE_OFF, true, value, {}});
}

void Instance::setAddress(int pin, const void* address) {
    if (void* variable = m_pins.at(static_cast<size_t>(pin)).variable_address)
        *static_cast<const void**>(variable) = address;
}

void Instance::setConnected(int pin, bool connected) {
    if (pinExists(pin)) m_connected[static_cast<size_t>(pin)] = connected ? 1 : 0;
}

void Instance::sendStatusAt(int64_t clock, int pin, int32_t status) { schedule({clock, 0, pin, status, false, 0, {}}); }

// A pin of -1 marks a raw event, which deliverDue passes on as it is.
void Instance::sendEventAt(int64_t clock, const SEHostEvent& event) { schedule({clock, 0, -1, 0, false, 0, event}); }

void Instance::deliverDue() {
    // Every event at or before the current clock is delivered, earliest first, including events
    // that were scheduled in the past.
    while (!m_pending.empty() && m_pending.front().clock <= m_clock) {
        std::pop_heap(m_pending.begin(), m_pending.end(), ComesLater<Pending>);
        const Pending pending = m_pending.back();
        m_pending.pop_back();
        if (pending.pin < 0) {
            deliver(pending.raw);
            continue;
        }
        if (pending.writes_choice) writeVariable(pending.pin, pending.choice);
        deliver(statusEvent(pending.pin, pending.status));
    }
}

void Instance::beginBlock(int32_t length) {
    m_block_start = m_clock;
    // The block length is clamped to [0, buffer length].
    m_block_length = std::clamp(length, 0, m_buffer_length);
    const int64_t block_end = m_block_start + m_block_length;
    // Inputs that hold a constant written already cost nothing per block;
    // all are looked at again where any input's data changes.
    if (block_end <= m_feeds_quiet_until && m_block_length <= m_feeds_quiet_length) {
        for (int32_t pin : m_busy_feeds) fillFeed(pin);
        return;
    }
    m_busy_feeds.clear();
    m_feeds_quiet_until = INT64_MAX;
    m_feeds_quiet_length = m_buffer_length;
    for (int32_t pin : m_fed_inputs) {
        const InputFeed::Quiet quiet = fillFeed(pin);
        // A feed is busy when its buffer changes within this block, or when the module may use
        // that buffer as scratch.
        const bool busy = quiet.until < block_end || m_write_rules[static_cast<size_t>(pin)] == WriteRule::kAnywhere;
        if (busy) m_busy_feeds.push_back(pin);
        // A busy feed caps the cache at its next segment and a quiet one at its own until; a quiet
        // feed until 1000 and a busy one changing at 500 give 500.
        m_feeds_quiet_until = std::min(m_feeds_quiet_until, busy ? quiet.next_change : quiet.until);
        if (!busy) m_feeds_quiet_length = std::min(m_feeds_quiet_length, quiet.length);
    }
}

InputFeed::Quiet Instance::fillFeed(int32_t pin) {
    const auto i = static_cast<size_t>(pin);
    InputFeed& feed = m_feeds[i];
    // A scratch buffer may hold anything the module left there, so it is written whole every
    // block.
    if (m_write_rules[i] == WriteRule::kAnywhere) feed.forget();  // the module's scratch
    feed.fill(m_block_start, m_buffers[i]->data(), m_block_length);
    // Tells the check that the host, not the module, wrote these samples.
    if (m_check) m_check->changed(pin, 0, m_block_length);
    return feed.quiet(m_block_start, m_block_length);
}

void Instance::process(int64_t samples) {
    const int64_t end = m_clock + samples;
    while (m_clock < end) runBlock(static_cast<int32_t>(std::min<int64_t>(m_buffer_length, end - m_clock)));
}

void Instance::runBlock(int32_t length) {
    beginBlock(length);
    const int64_t block_end = m_block_start + m_block_length;
    while (m_clock < block_end) {
        deliverDue();
        int64_t stop = block_end;
        // The call stops at the next event inside the block, so an event at 50 in a block of 128
        // gives calls over [0, 50) and [50, 128). deliverDue has already taken every event at the
        // current clock, so each call has at least one sample.
        if (!m_pending.empty() && m_pending.front().clock < block_end) stop = m_pending.front().clock;
        processCall(static_cast<int32_t>(m_clock - m_block_start), static_cast<int32_t>(stop - m_clock));
    }
}

void Instance::connectInput(int pin, float* shared_buffer) {
    m_shared.at(static_cast<size_t>(pin)) = shared_buffer;
    if (void* variable = m_pins.at(static_cast<size_t>(pin)).variable_address)
        *static_cast<float**>(variable) = shared_buffer;
    // A connected input leaves the list of fed inputs.
    findFedInputs();
}

void Instance::allowScratchWrites(int pin) {
    // Only pins that have a buffer can become scratch.
    if (pinExists(pin) && m_buffers[static_cast<size_t>(pin)]) m_write_rules[static_cast<size_t>(pin)] = WriteRule::kAnywhere;
    feedsChanged();
}

void Instance::allowFirstSampleWrites(int pin, bool allowed) {
    if (pinExists(pin)) m_first_sample_free[static_cast<size_t>(pin)] = allowed ? 1 : 0;
}

// ---- What came out -----------------------------------------------------------------

float* Instance::bufferBase(int pin) const {
    const auto& buffer = m_buffers.at(static_cast<size_t>(pin));
    return buffer ? buffer->data() : nullptr;
}

float* Instance::buffer(int pin) {
    const auto i = static_cast<size_t>(pin);
    // A shared buffer is returned as it is; otherwise the caller may write, so the feed's run and
    // the held flag are dropped and the check is told.
    if (float* shared = m_shared.at(i)) return shared;
    m_feeds[i].forget();
    feedsChanged();
    m_held_written[i] = 0;
    // Whoever asked may write to it between calls.
    if (m_check && m_buffers[i]) m_check->changed(pin, 0, m_buffer_length);
    return bufferBase(pin);
}

const std::vector<float>& Instance::output(int pin) const { return m_outputs.at(static_cast<size_t>(pin)); }

std::vector<std::string> Instance::bufferViolations() const {
    std::vector<std::string> texts;
    for (const BufferViolation& violation : m_violations)
        texts.push_back(violation.describe(m_pins[static_cast<size_t>(violation.pin)].name));
    return texts;
}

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
    // Returns the last status recorded for the pin, or -1 when none was; only calls recorded under
    // record_calls count.
    for (const HostCallRecord& call : m_calls)
        if (call.opcode == HOST_SET_PIN_STATUS && call.index == pin) status = call.value;
    return status;
}

// ---- The host callback -------------------------------------------------------------

intptr_t SE_CALL Instance::Callback(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                    void* pointer, float) {
    auto* self = reinterpret_cast<Instance*>(record->host_value);
    InstanceHooks* hooks = self->m_options.hooks;
    // Without hooks, the instance's own answer is returned; with hooks, they see each call and may
    // replace the answer.
    if (hooks == nullptr) return self->answer(opcode, index, value, pointer);
    hooks->onHostCall(self->m_call, opcode, index, value, pointer);
    return hooks->answer(opcode, index, self->answer(opcode, index, value, pointer));
}

intptr_t Instance::answer(int32_t opcode, int32_t index, int32_t value, void* pointer) {
    // Sleep requests count only during a processing call.
    const bool processing = m_call.kind == CallKind::kProcessing;
    if (m_options.record_calls)
        m_calls.push_back({opcode, index, value, reinterpret_cast<intptr_t>(pointer), m_call_clock, processing});
    const bool pin_ok = pinExists(index);
    switch (opcode) {
        case HOST_SET_PIN_STATUS:
            if (m_status_listener && pin_ok && m_pins[static_cast<size_t>(index)].isOutput())
                m_status_listener(index, value, static_cast<int64_t>(static_cast<int32_t>(reinterpret_cast<intptr_t>(pointer))));
            return 0;
        case HOST_IS_CONNECTED:
            return pin_ok && m_connected[static_cast<size_t>(index)] ? 1 : 0;
        case HOST_SAMPLE_CLOCK:
            // The clock of the call in progress.
            return static_cast<int32_t>(hostClock(m_call_clock));
        case HOST_PIN_BUFFER:
            if (!pin_ok) return 0;
            // A shared buffer takes precedence over the pin's own buffer.
            return reinterpret_cast<intptr_t>(m_shared[static_cast<size_t>(index)] ? m_shared[static_cast<size_t>(index)]
                                                                                   : bufferBase(index));
        case HOST_BUFFER_START_CLOCK:
            return static_cast<int32_t>(hostClock(m_block_start));
        case HOST_SLEEP:
            if (processing) m_asleep = true;
            return 0;
        case HOST_PIN_COUNT:
            // The count includes the repeated pins added for extra_pins.
            return static_cast<intptr_t>(m_pins.size());
        case HOST_PROCESS_CHANGED:
        default:
            return 0;
    }
}

}  // namespace host
