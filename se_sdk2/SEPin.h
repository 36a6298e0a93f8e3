// One pin of one module instance: its status as the host announced it, its
// bound variable, and the pin's services towards the host.
#ifndef SE_SDK2_SEPIN_H
#define SE_SDK2_SEPIN_H

#include <stdint.h>

#include "se_abi.h"

class SEModule_base;

class SEPin {
public:
    // Blank until Bind. Members start zeroed so that an event a host sends
    // to a slot no description took finds no module and is ignored.
    SEPin()
        : m_variable(nullptr), m_module(nullptr), m_index(0), m_status(PIN_STOPPED), m_datatype(-1), m_buffer_length(0) {
        m_own_value.buffer = nullptr;
    }
    virtual ~SEPin() {}

    void Bind(SEModule_base* module, int32_t index, int32_t datatype, void* variable);
    // [event delivery] takes the status, tells the module; a one-off change
    // does not outlast its notification.
    void SetStatusAndNotify(int32_t status);
    // Reports an output's status, holding from `clock`.
    void TransmitStatus(int32_t clock, int32_t status);
    // The input's sample at the present clock (two host calls: not per sample).
    float CurrentValue();
    bool IsConnected();

    void* m_variable;
    SEModule_base* m_module;
    int32_t m_index;
    int32_t m_status;
    int32_t m_datatype;
    union {
        uint8_t bytes[4];
        int16_t choice;
        int32_t value32;
        float* buffer;  // pointer-sized on the 64-bit build
    } m_own_value;
    // Samples the host's buffers hold: the block size at open (Bind). A host
    // may send a smaller one later, which the modules do not act on; their
    // buffers are still the ones the open was told of.
    int32_t m_buffer_length;
};

#endif
