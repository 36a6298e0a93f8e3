// Base of the GUI-side object of a module instance. None of the modules draws
// anything: the object holds its record and answers the GUI opcodes.
#ifndef SE_SDK2_SEGUI_BASE_H
#define SE_SDK2_SEGUI_BASE_H

#include <stdint.h>

#include "se_abi.h"

struct SEGuiIndexPair {
    int32_t index;
    void* gui_object;
};

class SEGUI_base {
public:
    SEGUI_base(HostCallback callback, intptr_t host_value);
    virtual ~SEGUI_base();

    // Virtual operations in their slot order.
    virtual intptr_t Dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float float_value);
    virtual void GuiOpen(bool flag);
    virtual void GuiClose();
    virtual void OnGuiOpcode2(int32_t index, void* pointer);
    virtual void OnGuiOpcode3(void* pointer, float float_value, int32_t index, int32_t value);
    virtual void OnGuiOpcode4(void* pointer, float float_value, int32_t index, int32_t value);
    virtual void OnGuiOpcode5(void* pointer, float float_value, int32_t index, int32_t value);
    virtual void OnGuiOpcode8(void* pointer);
    virtual void OnGuiOpcode9(void* pointer);
    virtual bool OnGuiOpcode10();
    virtual void OnGuiOpcode11(int32_t index);
    virtual void OnGuiOpcode12(int32_t index);
    virtual void OnGuiOpcode6(int32_t value, int32_t index, void* pointer);
    virtual void OnGuiOpcode7(SEGuiIndexPair* pair);

    SEGuiRecord* Record() { return &m_record; }

    static intptr_t SE_CALL GuiDispatcherEntry(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                               void* pointer, float float_value);

protected:
    HostCallback m_host_callback;  // kept, never called
    SEGuiRecord m_record;

private:
    SEGUI_base(const SEGUI_base&) = delete;
    SEGUI_base& operator=(const SEGUI_base&) = delete;
};

#endif
