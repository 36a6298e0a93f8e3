/*
 * Drives one module instance through the host driver and turns what the driver and the check parts
 * observe into findings in one log. The constructor builds the parts in member order (setup, log,
 * driver with this object as its hooks, judges, statuses, recorder), each later part taking the
 * earlier ones. Most public calls return at once on an invalid driver and clamp offsets and counts
 * to the setup's block size before passing them on. Around each call into the module the driver
 * calls beforeCall and afterCall, which run the parts in a fixed order. Buffer violations are
 * copied into the log after each direct processing call.
 */
#include "checked_instance.h"

#include <algorithm>
#include <memory>

namespace validation {

namespace {

// The guard zones are wider than the driver's default: a module that runs a
// little past its buffer is caught in them rather than in its neighbour.
constexpr int32_t kGuardSamples = 32;

}  // namespace

// Maps the setup onto driver options. The block size gets the same floor of 1 that the constructor
// puts on m_setup, so later clamps against m_setup.block_size match the buffers the driver lends.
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
    options.hooks = hooks;  // which tell the hostile habits (m_setup is made before the driver)
    return options;
}

// The initialisers run in declaration order, which is why m_setup and m_log exist before the
// driver is built and the driver exists before the parts that take it. The status part gets the
// hostile pin count when one is set, otherwise the driver's real pin count.
CheckedInstance::CheckedInstance(const host::ModuleLibrary& library, const ModuleTraits& traits,
                                 const InstanceSetup& setup)
    : m_setup(setup),
      m_log(setup.waived),
      m_driver(library, DriverOptions(setup, this)),
      m_judges(m_driver, traits, setup.count_allocations, m_log),
      m_statuses(m_driver, setup.hostile.pin_count.value_or(static_cast<int32_t>(m_driver.pins().size())), m_log),
      m_recorder(m_driver, m_statuses, m_log) {
    m_setup.block_size = std::max<int32_t>(1, setup.block_size);
    // An invalid driver has no pins to configure, so scratch writes and connections are left
    // alone.
    if (!m_driver.valid()) return;
    for (int32_t pin : traits.scratch_pins) m_driver.allowScratchWrites(pin);
    // Every pin counts as connected but a wavetable link the sequence leaves open.
    const size_t count = m_driver.pins().size();
    // Example: with wavetable_pin 2 and link_connected false, pin 2 is left unconnected and every
    // other pin is connected. A wavetable_pin that matches no index leaves all pins connected.
    for (size_t pin = 0; pin < count; ++pin) {
        const bool link = static_cast<int32_t>(pin) == traits.wavetable_pin;
        m_driver.setConnected(static_cast<int32_t>(pin), !link || setup.link_connected);
    }
}

CheckedInstance::~CheckedInstance() { close(); }

// ---- Inputs and outputs ----------------------------------------------------------

void CheckedInstance::setTimeline(int32_t pin, const std::vector<Segment>& segments) {
    if (!valid()) return;
    // Segments go to the driver in the order given, each taking effect from its own clock. Stream
    // data is fed as a signal and any other kind as a constant.
    for (const Segment& segment : segments) {
        if (segment.data.kind == PinData::kStream)
            m_driver.feedSignal(pin, segment.from, segment.data.stream.driverSignal());
        else
            m_driver.feedConstant(pin, segment.from, segment.data.constant);
    }
}

void CheckedInstance::writeVariable(int32_t pin, const PinData& data) {
    if (!valid()) return;
    // Address pins carry the setup's wavetable pointer or null, chosen by the data's wavetable
    // flag. Every other pin takes the list choice.
    if (m_driver.pin(pin).datatype == DT_ADDRESS) {
        m_driver.setAddress(pin, data.wavetable ? m_setup.wavetable : nullptr);
        return;
    }
    m_driver.writeVariable(pin, data.choice);
}

int32_t CheckedInstance::choiceOf(int32_t pin) const {
    const host::PinInfo& info = m_driver.pin(pin);
    // An output with a variable address is read straight from that memory as a 16-bit value, which
    // is what the module wrote. Inputs, and outputs without an address, fall back to the value the
    // host holds.
    if (info.isOutput() && info.variable_address != nullptr) return *static_cast<const int16_t*>(info.variable_address);
    return m_driver.hostValue(pin);
}

void CheckedInstance::setFirstSampleOnly(const std::vector<int32_t>& outputs, bool first_only) {
    if (!valid()) return;
    // Both the driver and the recorder are told, so the buffer check and the recorded samples
    // treat the pin the same way.
    for (int32_t pin : outputs) {
        m_driver.allowFirstSampleWrites(pin, first_only);
        m_recorder.setFirstSampleOnly(pin, first_only);
    }
}

// ---- Calls into the module ---------------------------------------------------

void CheckedInstance::open() {
    if (valid()) m_driver.open();
}

void CheckedInstance::close() {
    if (valid()) m_driver.dispatch(DISPATCH_CLOSE);
}

void CheckedInstance::beginBlock(int32_t length) {
    // The block cannot be longer than the lent buffers: with a block size of 1024, a length of
    // 4096 becomes 1024.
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

// Starts from the driver's ordinary status event, then replaces its type and shifts its stamp. The
// addition is done in uint32_t so a large or negative offset wraps instead of overflowing: a stamp
// of 100 with an offset of -200 gives -100. Unlike deliver, the stamp is not zeroed for a host
// without a callback.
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
    m_judges.forgetTakenMemory();
}

void CheckedInstance::oddCall(int32_t kind, int32_t number) {
    if (!valid()) return;
    // The buffers' end, where an empty call may stand; past it only the
    // count of 0 keeps a module inside them.
    int32_t start = blockPosition(), count = 0;
    // Example with a block size of 1024: kEmptyAtEnd calls 0 samples at 1024; kEmptyBeyondEnd with
    // number 5 calls 0 samples at 1029. kNegativeCount keeps the present position and uses -1 for
    // number 3, or -7 for number -7. Any other kind makes no call.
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
    // The index into statuses is the pin, and a negative entry sends nothing for that pin.
    for (size_t pin = 0; pin < statuses.size(); ++pin)
        if (statuses[pin] >= 0) deliverPinEvent(static_cast<int32_t>(pin), statuses[pin]);
    beginBlock(length);
    m_driver.processCall(0, std::min(length, m_setup.block_size));
    collectBufferFindings("call before the open");
    // Nothing a module does before its open counts as its output.
    m_recorder.clear();
    m_driver.rewind();
}

void CheckedInstance::restart(int32_t index) {
    if (valid()) m_driver.dispatch(DISPATCH_RESTART, index);
}

void CheckedInstance::queryProcess() {
    if (!valid()) return;
    const intptr_t answer = m_driver.dispatch(DISPATCH_QUERY_PROCESS);
    const std::string where = "process query at clock " + std::to_string(clock());
    // The dispatcher's answer is read as a pointer to the query record. Only the first mismatch is
    // reported: a missing or malformed record, or a routine other than the installed one.
    const auto* query = reinterpret_cast<const ProcessQueryRecord*>(answer);
    const SEModuleRecord* record = m_driver.record();
    if (query == nullptr || query->one != 1 || query->size != static_cast<int32_t>(sizeof(ProcessFunctionRef)) ||
        query->zero != 0 || query->function == nullptr) {
        m_log.add(CheckId::kProcessEntry, where + ": the answer is not the record 1, 12, routine, 0");
    } else if (query->function->entry != record->process_entry || query->function->zero0 != 0 ||
               query->function->zero1 != 0) {
        m_log.add(CheckId::kProcessEntry, where + ": the queried routine is not the installed process_entry");
    }
}

void CheckedInstance::oddDispatch(int32_t opcode) {
    if (!valid()) return;
    const intptr_t result = m_driver.dispatch(opcode);
    // Any nonzero answer to an opcode the module does not know becomes a finding.
    if (result != 0)
        m_log.add(CheckId::kHostCalls, "dispatcher opcode " + std::to_string(opcode) + " at clock " +
                                           std::to_string(clock()) + ": answered " + std::to_string(result) +
                                           " instead of 0");
}

void CheckedInstance::sendRateAndBlock(float rate, int32_t block_size) {
    if (!valid()) return;
    m_driver.dispatch(DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, rate);
    // The rate travels in the dispatcher's float argument. The announced block size is clamped to
    // the lent buffers.
    m_driver.dispatch(DISPATCH_SET_BLOCK_SIZE, 0, std::min(block_size, m_setup.block_size));
}

void CheckedInstance::process(int32_t count) {
    if (!valid()) return;
    const int32_t start = blockPosition();
    // Example with a block size of 1024: at position 1000 a count of 100 becomes 24. At or past
    // the block's end, or for a negative count, the count becomes 0.
    count = std::max(0, std::min(count, m_setup.block_size - start));
    // Taken before the call so the message names the clock at which the call began.
    const int64_t clock_before = clock();
    m_driver.processCall(start, count);
    collectBufferFindings("call [" + std::to_string(start) + ", " + std::to_string(start + count) + ") at clock " +
                          std::to_string(clock_before));
}

void CheckedInstance::collectBufferFindings(const std::string& where) {
    const auto& violations = m_driver.violations();
    // m_violations_seen advances over every violation it reports, so each violation becomes
    // exactly one finding.
    for (; m_violations_seen < violations.size(); ++m_violations_seen) {
        const host::BufferViolation& violation = violations[m_violations_seen];
        m_log.add(CheckId::kBuffers, where + ": " + violation.describe(m_driver.pin(violation.pin).name));
    }
}

// ---- The hooks: around each call into the module -----------------------------------

void CheckedInstance::beforeCall(const host::ModuleCall&) {
    m_statuses.beforeCall();
    m_judges.before();  // last: measures the module's call alone
}

void CheckedInstance::afterCall(const host::ModuleCall& call) {
    m_judges.measure();  // first: before the host allocates a finding's text
    const std::string where = DescribeCall(m_driver.pins(), call);
    m_judges.judge(call, where);
    m_statuses.afterCall(call, where);
    // Only processing calls produce output samples worth recording.
    if (call.kind == host::CallKind::kProcessing) m_recorder.record(call, where);
}

void CheckedInstance::onHostCall(const host::ModuleCall& during, int32_t opcode, int32_t index, int32_t value,
                                 void* pointer) {
    m_statuses.onHostCall(during, opcode, index, value, pointer);
}

// The start offset is not used; the recorder only needs how many samples the driver held.
void CheckedInstance::onHeld(int32_t, int32_t count) { m_recorder.hold(count); }

int32_t CheckedInstance::announcedBlockSize(int32_t lent) { return m_setup.hostile.announced_block.value_or(lent); }

bool CheckedInstance::givesCallback() { return !m_setup.hostile.no_callback; }

intptr_t CheckedInstance::answer(int32_t opcode, int32_t, intptr_t truthful) {
    // Only the pin-count question is ever answered falsely, and only when the hostile setup gives
    // a count; every other answer is the truthful one.
    if (opcode == HOST_PIN_COUNT && m_setup.hostile.pin_count) return *m_setup.hostile.pin_count;
    return truthful;
}

}  // namespace validation
