// A module with a configurable pin list that logs what the framework does,
// so the framework can be tested through a loaded library like any module.
#include <cstring>

#include "se_contract.h"
#include "se_library.h"
#include "test_module_api.h"

namespace {
// Library-wide state shared by every Module and TestGui instance; testConfigure replaces the
// configuration and zeroes the whole log.
TestModuleConfig s_config;
TestModuleLog s_log;
// A reference into s_log, so zeroing the log also resets the GUI counts.
TestGuiLog& s_gui_log = s_log.gui;

void Append(int32_t* list, int32_t* count, int32_t value) {
    // Values past kTestMaxLog are dropped, and the count stops at the maximum.
    if (*count < kTestMaxLog) list[(*count)++] = value;
}
}  // namespace

class Module : public SEModule_base {
public:
    Module(HostCallback callback, intptr_t host_value) : SEModule_base(callback, host_value) { ++s_log.constructed; }
    ~Module() override { ++s_log.destroyed; }

    bool DescribePin(int32_t index, SEPinProperties* properties) override {
        // Logs every index that is asked, including out-of-range ones, before range checking; the
        // Open test relies on this order.
        Append(s_log.described, &s_log.described_count, index);
        if (index < 0 || index >= s_config.pin_count) return false;
        *properties = s_config.pins[index];
        // The fixture's marker address 1 becomes this module's member for the same index, which
        // binds the pin to the member.
        if (properties->variable_address == reinterpret_cast<void*>(1)) properties->variable_address = &m_members[index];
        return true;
    }
    void PinStatusChanged(SEPin* pin) override {
        // Notifications past kTestMaxLog are dropped without being counted.
        if (s_log.notified_count < kTestMaxLog) {
            s_log.notified_pin[s_log.notified_count] = pin->m_index;
            s_log.notified_status[s_log.notified_count] = pin->m_status;
            // Read only for sample pins, because CurrentValue on another datatype answers 0 and
            // makes a contract report.
            if (pin->m_datatype == DT_FSAMPLE) s_log.notified_value[s_log.notified_count] = pin->CurrentValue();
            ++s_log.notified_count;
        }
    }
    void Restart() override { ++s_log.restarts; }
    // Does not count a restart; Restart keeps its own counter, so the tests can tell the two calls
    // apart.
    void RestartWithValue(int32_t value) override {
        Append(s_log.restart_values, &s_log.restart_value_count, value);
    }
    void HandleDataEvent(int32_t time_stamp, int32_t data, int16_t value) override {
        ++s_log.data_events;
        s_log.data_time = time_stamp;
        s_log.data_word = data;
        s_log.data_value = value;
    }
    void ReceiveNotification(int32_t, int32_t, void*) override { ++s_log.notifications; }

    // Routine A writes each sample's offset into every output; B writes -1.
    void ProcessA(int32_t start, int32_t count) { Fill(start, count, false); }
    void ProcessB(int32_t start, int32_t count) { Fill(start, count, true); }

    SEPin* Pins() { return m_pins; }
    float Rate() { return m_sample_rate; }
    int32_t Block() { return m_block_size; }
    void* Member(int32_t index) { return &m_members[index]; }

private:
    // Writes through the member's buffer pointer, so an output pin must be bound for its member to
    // hold the host's buffer. Index i counts from the start of the buffer.
    void Fill(int32_t start, int32_t count, bool negative) {
        for (int32_t p = 0; p < s_config.pin_count; ++p) {
            if (s_config.pins[p].direction != DR_OUT || s_config.pins[p].datatype != DT_FSAMPLE) continue;
            float* out = m_members[p].buffer;
            for (int32_t i = start; i < start + count; ++i) out[i] = negative ? -1.0f : static_cast<float>(i);
        }
    }
    // One storage slot per pin index, zero-initialized, so a bound pin's value starts at 0.
    union Member {
        float* buffer;
        int16_t choice;
        int32_t value;
    } m_members[kTestMaxPins] = {};
};

// A GUI-side object that logs what each of its operations received, so the
// tests can check how SEGUI_base routes every opcode's arguments.
class TestGui : public SEGUI_base {
public:
    TestGui(HostCallback callback, intptr_t host_value) : SEGUI_base(callback, host_value) {
        ++s_gui_log.constructed;
    }
    ~TestGui() override {
        ++s_gui_log.destroyed;
        // The destructor is logged as operation 100, after the counter is incremented.
        Log(100);
    }

    // Each handler logs the opcode number as its operation, with GuiOpen as 0 and GuiClose as 1,
    // so the tests can check the routing.
    void GuiOpen(bool flag) override { Log(0).flag = flag ? 1 : 0; }
    void GuiClose() override { Log(1); }
    void OnGuiOpcode2(int32_t index, void* pointer) override {
        TestGuiCall& call = Log(2);
        call.index = index;
        call.pointer = pointer;
    }
    void OnGuiOpcode3(void* pointer, float float_value, int32_t index, int32_t value) override {
        LogPair(3, pointer, float_value, index, value);
    }
    void OnGuiOpcode4(void* pointer, float float_value, int32_t index, int32_t value) override {
        LogPair(4, pointer, float_value, index, value);
    }
    void OnGuiOpcode5(void* pointer, float float_value, int32_t index, int32_t value) override {
        LogPair(5, pointer, float_value, index, value);
    }
    void OnGuiOpcode8(void* pointer) override { Log(8).pointer = pointer; }
    void OnGuiOpcode9(void* pointer) override { Log(9).pointer = pointer; }
    bool OnGuiOpcode10() override {
        Log(10);
        return true;  // the base answers false; the dispatcher must pass this on as 1
    }
    void OnGuiOpcode11(int32_t index) override { Log(11).index = index; }
    void OnGuiOpcode12(int32_t index) override { Log(12).index = index; }
    void OnGuiOpcode6(int32_t value, int32_t index, void* pointer) override {
        TestGuiCall& call = Log(6);
        call.value = value;
        call.index = index;
        call.pointer = pointer;
    }
    void OnGuiOpcode7(SEGuiIndexPair* pair) override {
        TestGuiCall& call = Log(7);
        call.pair_index = pair->index;
        call.pair_object = pair->gui_object;
    }

private:
    TestGuiCall& Log(int32_t operation) {
        static TestGuiCall overflow;
        // Once the log is full, a static overflow slot is handed out instead, so the handlers can
        // always write and the count stops at kTestMaxLog.
        TestGuiCall& call = s_gui_log.count < kTestMaxLog ? s_gui_log.calls[s_gui_log.count++] : overflow;
        // Zeroed first so fields a handler leaves unset read as 0.
        std::memset(&call, 0, sizeof call);
        call.operation = operation;
        call.object = this;
        return call;
    }
    void LogPair(int32_t operation, void* pointer, float float_value, int32_t index, int32_t value) {
        TestGuiCall& call = Log(operation);
        call.pointer = pointer;
        call.float_value = float_value;
        call.index = index;
        call.value = value;
    }
};

SEModule_base* MakeAudioModule(HostCallback callback, intptr_t host_value) noexcept {
    // Both factories go through MakeWithoutThrowing, which keeps the noexcept entry points from
    // letting an exception out.
    return MakeWithoutThrowing<Module>(callback, host_value);
}
SEGUI_base* MakeGuiModule(HostCallback callback, intptr_t host_value) noexcept {
    return MakeWithoutThrowing<TestGui>(callback, host_value);
}

const SEModuleTexts kModuleTexts = {"TEST_Module", "Test Module", "Test module\nVer:1.00\nFramework tests only"};

namespace {
// The record's owner holds the SEModule_base pointer, which is cast down to Module; this fits only
// records made by this library.
Module* FromRecord(SEModuleRecord* record) { return static_cast<Module*>(static_cast<SEModule_base*>(record->owner)); }
void SE_CALL CalledFunction(void* module) {
    ++s_log.function_calls;
    s_log.function_argument = module;
}
}  // namespace

#define TEST_EXPORT SE_EXPORT

TEST_EXPORT void SE_CALL testConfigure(const TestModuleConfig* config) {
    // Reconfiguring while an instance exists changes what its later DescribePin calls return,
    // which the Open test uses.
    s_config = *config;
    std::memset(&s_log, 0, sizeof s_log);
}
TEST_EXPORT TestModuleLog* SE_CALL testLog() { return &s_log; }
TEST_EXPORT int32_t SE_CALL testInspectPin(SEModuleRecord* record, int32_t index, TestPinView* view) {
    // Zeroed first, so a pin that was never built leaves every field except pin_count and
    // built_pin at zero.
    std::memset(view, 0, sizeof *view);
    Module* module = FromRecord(record);
    view->pin_count = module->PinCount();
    view->built_pin = module->BuiltPin(index);
    // Answers 0 when no pin was built at this index, for example past the slots the host counted.
    if (view->built_pin == nullptr) return 0;
    SEPin& pin = module->Pins()[index];
    view->array_element = &pin;
    view->connected = pin.IsConnected() ? 1 : 0;
    view->variable = pin.m_variable;
    view->module = pin.m_module;
    view->index = pin.m_index;
    view->status = pin.m_status;
    view->datatype = pin.m_datatype;
    std::memcpy(view->own_value, &pin.m_own_value, sizeof view->own_value);
    view->own_value_address = &pin.m_own_value;
    // The member's address is given so tests can tell a member binding from the pin's own storage.
    view->member_address = FromRecord(record)->Member(index);
    return 1;
}
TEST_EXPORT void SE_CALL testSetRoutine(SEModuleRecord* record, int32_t routine) {
    Module* module = FromRecord(record);
    // Routine 1 selects ProcessA, 2 selects ProcessB, and any other value selects the base's
    // ProcessNothing.
    switch (routine) {
        case 1: module->SetProcessFunction(ProcessRef<Module, &Module::ProcessA>()); break;
        case 2: module->SetProcessFunction(ProcessRef<Module, &Module::ProcessB>()); break;
        default: module->SetProcessFunction(ProcessRef<SEModule_base, &SEModule_base::ProcessNothing>()); break;
    }
}
TEST_EXPORT float SE_CALL testCurrentValue(SEModuleRecord* record, int32_t pin) {
    return FromRecord(record)->PinAt(pin)->CurrentValue();
}
TEST_EXPORT void SE_CALL testTransmit(SEModuleRecord* record, int32_t pin, int32_t clock, int32_t status) {
    FromRecord(record)->PinAt(pin)->TransmitStatus(clock, status);
}
TEST_EXPORT void SE_CALL testRate(SEModuleRecord* record, float* rate, int32_t* block) {
    *rate = FromRecord(record)->Rate();
    *block = FromRecord(record)->Block();
}
// Gives tests an address to place in an EV_CALL_FUNCTION event; calling it logs the argument the
// module passed.
TEST_EXPORT void* SE_CALL testFunctionAddress() { return reinterpret_cast<void*>(&CalledFunction); }
// A null reporter sends reports to standard error as single lines, as the standard-error test
// checks.
TEST_EXPORT void SE_CALL setContractReporter(void(SE_CALL* reporter)(const char*, const char*, int)) {
    SESetContractReporter(reporter);
}
