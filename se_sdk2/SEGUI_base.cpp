/*
 * Lets a host reach a GUI-side object through a plain record. The constructor fills that record
 * with a magic value, the static entry point and this object's address. GuiDispatcherEntry casts
 * the record back to its owner and forwards each call to the virtual Dispatch. Dispatch maps
 * opcodes 0 to 12 onto virtual hooks whose base versions do nothing, and answers 0 to any other
 * opcode.
 */
#include "SEGUI_base.h"

#include <cstring>

// The whole record is zeroed first, so every field not set below reads as zero to the host.
SEGUI_base::SEGUI_base(HostCallback callback, intptr_t host_value) : m_host_callback(callback) {
    std::memset(&m_record, 0, sizeof m_record);
    m_record.magic = kGuiRecordMagic;
    m_record.dispatcher = &GuiDispatcherEntry;
    m_record.owner = this;
    m_record.host_value = host_value;
    m_record.version = 1;
}

SEGUI_base::~SEGUI_base() {}

intptr_t SEGUI_base::Dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float float_value) {
    switch (static_cast<uint32_t>(opcode)) {
        case 0: GuiOpen(index == 1); return 0;
        // Closing deletes the object, and with it the record it owns, before the call returns 1,
        // so nothing may touch the object after this case.
        case 1: GuiClose(); delete this; return 1;
        case 2: OnGuiOpcode2(index, pointer); return 0;
        case 3: OnGuiOpcode3(pointer, float_value, index, value); return 0;
        case 4: OnGuiOpcode4(pointer, float_value, index, value); return 0;
        case 5: OnGuiOpcode5(pointer, float_value, index, value); return 0;
        case 6: OnGuiOpcode6(value, index, pointer); return 0;
        case 7: {
            SEGuiIndexPair pair{index, this};  // lives only during the call
            OnGuiOpcode7(&pair);
            return 0;
        }
        case 8: OnGuiOpcode8(pointer); return 0;
        case 9: OnGuiOpcode9(pointer); return 0;
        case 10: return OnGuiOpcode10() ? 1 : 0;
        case 11: OnGuiOpcode11(index); return 0;
        case 12: OnGuiOpcode12(index); return 0;
        default: return 0;
    }
}

void SEGUI_base::GuiOpen(bool) {}
void SEGUI_base::GuiClose() {}
void SEGUI_base::OnGuiOpcode2(int32_t, void*) {}
void SEGUI_base::OnGuiOpcode3(void*, float, int32_t, int32_t) {}
void SEGUI_base::OnGuiOpcode4(void*, float, int32_t, int32_t) {}
void SEGUI_base::OnGuiOpcode5(void*, float, int32_t, int32_t) {}
void SEGUI_base::OnGuiOpcode8(void*) {}
void SEGUI_base::OnGuiOpcode9(void*) {}
bool SEGUI_base::OnGuiOpcode10() { return false; }
void SEGUI_base::OnGuiOpcode11(int32_t) {}
void SEGUI_base::OnGuiOpcode12(int32_t) {}
void SEGUI_base::OnGuiOpcode6(int32_t, int32_t, void*) {}
void SEGUI_base::OnGuiOpcode7(SEGuiIndexPair*) {}

// Works only with the address of a record this class built: it reinterprets the pointer as
// SEGuiRecord and calls through its owner field.
intptr_t SE_CALL SEGUI_base::GuiDispatcherEntry(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                                void* pointer, float float_value) {
    auto* gui_record = reinterpret_cast<SEGuiRecord*>(record);
    return static_cast<SEGUI_base*>(gui_record->owner)->Dispatch(opcode, index, value, pointer, float_value);
}
