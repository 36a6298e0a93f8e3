/*
 * Binds one pin to its module and its value storage, then carries status changes and reads between
 * that pin and the host. Bind must run first, because the other methods call through m_module,
 * which the default constructor leaves null. A sample pin gets its buffer address from the host at
 * bind time, and CurrentValue later reads from that buffer at the present clock.
 */
#include "SEPin.h"

#include <cstring>

#include "SEModule_base.h"
#include "se_contract.h"

void SEPin::Bind(SEModule_base* module, int32_t index, int32_t datatype, void* variable) {
    m_module = module;
    m_index = index;
    m_datatype = datatype;
    m_variable = variable;
    m_status = PIN_STOPPED;
    m_buffer_length = module->BlockSize();
    // A variable supplied by the module is used as it is, but the pin's own storage is still
    // zeroed.
    if (variable != nullptr) {
        std::memset(&m_own_value, 0, sizeof m_own_value);
        return;
    }
    switch (static_cast<uint32_t>(datatype)) {
        case DT_CHOICE:
            m_own_value.choice = 0;
            break;
        case DT_BYTE:
            m_own_value.bytes[0] = 0;
            break;
        case DT_FSAMPLE:
            // For sample pins, m_variable points at this slot, which holds the buffer address, so
            // CurrentValue dereferences twice.
            m_own_value.buffer = reinterpret_cast<float*>(module->HostCall(HOST_PIN_BUFFER, index, 0, nullptr, 0.0f));
            break;
        case DT_VALUE32:
        case DT_ADDRESS:
            std::memset(&m_own_value, 0, sizeof m_own_value);
            break;
        default:
            // This leaves m_variable null, so CurrentValue returns 0.
            return;  // no value storage for an unknown datatype
    }
    m_variable = &m_own_value;
}

void SEPin::SetStatusAndNotify(int32_t status) {
    m_status = status;
    m_module->PinStatusChanged(this);
    // The module saw the one-off status, and the pin then falls back to stopped.
    if (status == PIN_ONE_OFF) m_status = PIN_STOPPED;
}

void SEPin::TransmitStatus(int32_t clock, int32_t status) {
    // The clock travels in the pointer argument.
    m_module->HostCall(HOST_SET_PIN_STATUS, m_index, status,
                       reinterpret_cast<void*>(static_cast<intptr_t>(clock)), 0.0f);
}

float SEPin::CurrentValue() {
    SE_CONTRACT(m_datatype == DT_FSAMPLE, "m_datatype == DT_FSAMPLE", kSourcePin, 125);
    if (m_datatype != DT_FSAMPLE || m_variable == nullptr) return 0.0f;
    const auto start = static_cast<uint32_t>(m_module->HostCall(HOST_BUFFER_START_CLOCK, m_index, 0, nullptr, 0.0f));
    const auto now = static_cast<uint32_t>(m_module->SampleClock());
    const float* buffer = *static_cast<float* const*>(m_variable);
    // The clock is 32-bit and may wrap: the difference is taken modulo 2^32.
    const auto offset = static_cast<int32_t>(now - start);
    // A present clock outside the buffer the host holds for this block (a
    // host that delivers an event outside its block) reads nothing.
    const bool inside = offset >= 0 && offset < m_buffer_length;
    SE_CONTRACT(inside, "now - start < (unsigned)m_buffer_length", kSourcePin, 127);
    // For example, start 0xFFFFFFF0 and now 0x10 give offset 32, which is read only when the
    // buffer holds more than 32 samples.
    if (!inside || buffer == nullptr) return 0.0f;
    return buffer[offset];
}

bool SEPin::IsConnected() { return m_module->HostCall(HOST_IS_CONNECTED, m_index, 0, nullptr, 0.0f) != 0; }
