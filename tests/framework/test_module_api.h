// The test module's own exports: a configurable pin list and a log of what
// the framework did with it, read by the framework tests through the loaded
// library (plain records only: the test program and the library may have
// different runtimes).
#ifndef TESTS_FRAMEWORK_TEST_MODULE_API_H
#define TESTS_FRAMEWORK_TEST_MODULE_API_H

#include "se_abi.h"

enum { kTestMaxPins = 16, kTestMaxLog = 64 };

struct TestModuleConfig {
    int32_t pin_count;
    SEPinProperties pins[kTestMaxPins];  // variable_address 1 means "bind the module's own member"
};

// What the GUI-side object's operations received, one record per call.
struct TestGuiCall {
    int32_t operation;  // the GUI opcode whose operation ran; 100 for the destructor
    int32_t index;
    int32_t value;
    void* pointer;
    float float_value;
    int32_t flag;        // GuiOpen's flag
    int32_t pair_index;  // opcode 7: the pair it received
    void* pair_object;
    void* object;        // the GUI object itself
};

struct TestGuiLog {
    TestGuiCall calls[kTestMaxLog];
    int32_t count;
    int32_t constructed;
    int32_t destroyed;
};

struct TestModuleLog {
    int32_t described[kTestMaxLog];  // every DescribePin index asked, in order
    int32_t described_count;
    int32_t restarts;
    int32_t restart_values[kTestMaxLog];
    int32_t restart_value_count;
    int32_t notified_pin[kTestMaxLog];
    int32_t notified_status[kTestMaxLog];  // m_status as PinStatusChanged saw it
    int32_t notified_count;
    float notified_value[kTestMaxLog];  // CurrentValue of a sample pin during its notification
    int32_t data_time, data_word, data_value, data_events;
    int32_t notifications;  // ReceiveNotification
    int32_t constructed;  // audio-side modules made
    int32_t destroyed;
    int32_t function_calls;  // EV_CALL_FUNCTION reaching test_called_function
    void* function_argument;
    TestGuiLog gui;
};

struct TestPinView {
    void* variable;
    void* module;
    int32_t index;
    int32_t status;
    int32_t datatype;
    uint8_t own_value[sizeof(void*)];
    void* own_value_address;
    void* member_address;  // the module member a description may bind
    int32_t pin_count;     // PinCount() of the module
    void* built_pin;       // BuiltPin(index)
    void* array_element;   // the element `index` of the module's pin array, when built
    int32_t connected;     // IsConnected(), when built
};

typedef void(SE_CALL* TestConfigureFunction)(const TestModuleConfig* config);
typedef TestModuleLog*(SE_CALL* TestLogFunction)(void);
// Fills `view` for slot `pin`: PinCount and BuiltPin always, the rest only
// for a slot this open built (answer 1; else 0).
typedef int32_t(SE_CALL* TestInspectPinFunction)(SEModuleRecord* record, int32_t pin, TestPinView* view);
typedef void(SE_CALL* TestSetRoutineFunction)(SEModuleRecord* record, int32_t routine);  // 0 nothing, 1 A, 2 B
typedef float(SE_CALL* TestCurrentValueFunction)(SEModuleRecord* record, int32_t pin);
typedef void(SE_CALL* TestTransmitFunction)(SEModuleRecord* record, int32_t pin, int32_t clock, int32_t status);
typedef void(SE_CALL* TestRateFunction)(SEModuleRecord* record, float* rate, int32_t* block);
typedef void*(SE_CALL* TestFunctionAddress)(void);
typedef void(SE_CALL* SetContractReporterFunction)(void(SE_CALL* reporter)(const char*, const char*, int));

#endif
