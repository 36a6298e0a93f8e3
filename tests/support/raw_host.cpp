/*
 * Drives a module's record directly: construction makes the module through the library's factory,
 * describeAndBind asks for pin descriptions and points each pin's variable at storage this host
 * owns, and dispatch, sendStatus and process call the record's entries. The static Callback
 * answers the module's questions to its host, logging each opcode and serving pin counts from
 * pin_count, then from later_counts. A second close returns 0 without dispatching, so the
 * destructor closes only a module a test left open.
 */
#include "raw_host.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

RawHost::RawHost(const host::ModuleLibrary& library, bool with_callback) {
    // The host value carries this host to its callback.
    m_record = static_cast<SEModuleRecord*>(library.makeModule()(0, MODULE_KIND_AUDIO,
                                                                 with_callback ? &Callback : nullptr,
                                                                 reinterpret_cast<intptr_t>(this)));
}

RawHost::~RawHost() { close(); }

intptr_t SE_CALL RawHost::Callback(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t, void*, float) {
    // The host value given at construction is this RawHost, so the cast recovers it.
    auto* host = reinterpret_cast<RawHost*>(record->host_value);
    host->opcodes.push_back(opcode);
    switch (opcode) {
        case HOST_PIN_COUNT: {
            // The current answer is returned and the next queued count, if any, replaces it: with
            // pin_count 4 and later_counts {2}, the answers are 4, then 2 every time after.
            const int32_t count = host->pin_count;
            if (!host->later_counts.empty()) {
                host->pin_count = host->later_counts.front();
                host->later_counts.erase(host->later_counts.begin());
            }
            return count;
        }
        case HOST_SET_PIN_STATUS:
            host->reported_pins.push_back(index);
            return 0;
        case HOST_IS_CONNECTED:
            return 1;
        default:
            return 0;
    }
}

void RawHost::describeAndBind(int32_t described, int32_t block, const Values& values) {
    // Both tables are reset to `described` entries first, so a pin skipped below keeps an empty
    // buffer and a null choice.
    m_buffers.assign(static_cast<size_t>(described), {});
    m_choices.assign(static_cast<size_t>(described), nullptr);
    for (int32_t pin = 0; pin < described; ++pin) {
        SEPinProperties properties;
        std::memset(&properties, 0, sizeof properties);
        // A pin stays unbound when the module declines it or names no variable to write.
        if (dispatch(DISPATCH_DESCRIBE_PIN, pin, 0, &properties) == 0 || properties.variable_address == nullptr)
            continue;
        switch (properties.datatype) {
            case DT_FSAMPLE:
                m_buffers[static_cast<size_t>(pin)].assign(static_cast<size_t>(block), values.fill(pin));
                *static_cast<float**>(properties.variable_address) = buffer(pin);
                break;
            case DT_CHOICE:
                m_choices[static_cast<size_t>(pin)] = static_cast<int16_t*>(properties.variable_address);
                *choice(pin) = values.choice(pin);
                break;
            case DT_ADDRESS:
                *static_cast<const void**>(properties.variable_address) = values.address;
                break;
            default:
                break;
        }
    }
}

intptr_t RawHost::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float float_value) {
    return m_record->dispatcher(m_record, opcode, index, value, pointer, float_value);
}

void RawHost::sendStatus(int32_t pin, int32_t status) {
    SEHostEvent event;
    std::memset(&event, 0, sizeof event);
    event.event_type = EV_PIN_STATUS;
    event.value = status;
    event.target = pin;
    m_record->event_entry(m_record->owner, &event);
}

intptr_t RawHost::close() {
    if (m_record == nullptr) return 0;
    const intptr_t result = dispatch(DISPATCH_CLOSE);
    m_record = nullptr;
    return result;
}

bool RawHost::asked(int32_t opcode) const { return std::find(opcodes.begin(), opcodes.end(), opcode) != opcodes.end(); }

}  // namespace testing_support
