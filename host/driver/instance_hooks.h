// Hooks on the driver's calls into a module, for a host that checks what a
// module does, or tells it what no host should (the validator). Without
// hooks the driver tests one pointer per call and nothing else.
#ifndef HOST_DRIVER_INSTANCE_HOOKS_H
#define HOST_DRIVER_INSTANCE_HOOKS_H

#include <cstdint>

#include "se_abi.h"

namespace host {

enum class CallKind : uint8_t {
    kNone,        // the module is not running
    kOpen,        // sample rate, block size and the open, as one call
    kEvent,       // an event delivered
    kProcessing,  // a processing call
    kDispatch,    // any other dispatcher opcode
};

// The call into the module that is running.
struct ModuleCall {
    CallKind kind = CallKind::kNone;
    int64_t clock = 0;                   // the host's clock (samples since the first) at the call
    int32_t start = 0, count = 0;        // kProcessing
    const SEHostEvent* event = nullptr;  // kEvent
    int32_t opcode = 0, index = 0;       // kDispatch
};

class InstanceHooks {
public:
    virtual ~InstanceHooks() = default;
    // Right before and right after the module runs: between the two the host
    // does nothing but answer the services the module asks for.
    virtual void beforeCall(const ModuleCall&) {}
    virtual void afterCall(const ModuleCall&) {}
    // A host service asked during `during`, seen before the host answers. It
    // runs inside the module's call, so it must not allocate.
    virtual void onHostCall(const ModuleCall& during, int32_t opcode, int32_t index, int32_t value, void* pointer) {
        (void)during, (void)opcode, (void)index, (void)value, (void)pointer;
    }
    // The host skipped a processing call of a sleeping module and held its
    // outputs over [start, start + count).
    virtual void onHeld(int32_t start, int32_t count) { (void)start, (void)count; }

    // What the host tells the module, for a host that says otherwise than it
    // does: the block size it announces before the open (the one it lends by
    // default), whether it gives the module a callback at all (asked once, at
    // the instance's making), and its answer to a service (the true one by
    // default; like onHostCall it runs inside the module's call).
    virtual int32_t announcedBlockSize(int32_t lent) { return lent; }
    virtual bool givesCallback() { return true; }
    virtual intptr_t answer(int32_t opcode, int32_t index, intptr_t truthful) {
        (void)opcode, (void)index;
        return truthful;
    }
};

}  // namespace host

#endif
