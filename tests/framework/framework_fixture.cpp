/*
 * Loads the test module library for each test, sends its contract reports into one process-wide
 * list, and turns the module's test exports into function pointers that the tests call directly.
 * SetUp installs the reporter before anything else, clears the list, and configures a default
 * input pin and output pin. TearDown removes the reporter again. Pin builds pin descriptions and
 * Configure hands them to the module, whose testConfigure also zeroes the log that m_log points
 * to.
 */
#include "framework_fixture.h"

#include <cstring>

std::vector<ContractReport>& ContractReports() {
    // A function-local static, so every test in the process shares one list; SetUp empties it at
    // the start of each test.
    static std::vector<ContractReport> reports;
    return reports;
}

namespace {
void SE_CALL CollectReport(const char* text, const char* source, int line) {
    // Matches the reporter signature that setContractReporter takes; each report becomes one
    // entry, in the order the reports were made.
    ContractReports().push_back({text, source, line});
}

template <class F>
F Lookup(const host::ModuleLibrary& library, const char* name) {
    auto function = reinterpret_cast<F>(library.symbol(name));
    EXPECT_NE(function, nullptr) << name;
    return function;
}
}  // namespace

void FrameworkTest::SetUp() {
    m_library = testing_support::LoadModule("test_module");
    ASSERT_TRUE(m_library);
    Lookup<SetContractReporterFunction>(*m_library, "setContractReporter")(&CollectReport);
    m_log = Lookup<TestLogFunction>(*m_library, "testLog")();
    m_inspect = Lookup<TestInspectPinFunction>(*m_library, "testInspectPin");
    m_set_routine = Lookup<TestSetRoutineFunction>(*m_library, "testSetRoutine");
    m_current_value = Lookup<TestCurrentValueFunction>(*m_library, "testCurrentValue");
    m_transmit = Lookup<TestTransmitFunction>(*m_library, "testTransmit");
    m_rate = Lookup<TestRateFunction>(*m_library, "testRate");
    m_function_address = Lookup<TestFunctionAddress>(*m_library, "testFunctionAddress");
    ContractReports().clear();
    Configure({Pin(DR_IN, DT_FSAMPLE, 0, true, "In"), Pin(DR_OUT, DT_FSAMPLE, 0, true, "Out")});
}

void FrameworkTest::TearDown() {
    if (m_library) reinterpret_cast<SetContractReporterFunction>(m_library->symbol("setContractReporter"))(nullptr);
}

SEPinProperties FrameworkTest::Pin(int32_t direction, int32_t datatype, int32_t flags, bool bound, const char* name) {
    SEPinProperties pin;
    std::memset(&pin, 0, sizeof pin);
    // Address 1 is only a marker: the module's DescribePin replaces it with the address of its own
    // member for that pin index.
    pin.variable_address = bound ? reinterpret_cast<void*>(1) : nullptr;
    pin.direction = direction;
    pin.datatype = datatype;
    pin.name = name;
    pin.default_value = "0";
    pin.flags = flags;
    return pin;
}

void FrameworkTest::Configure(const std::vector<SEPinProperties>& pins) {
    TestModuleConfig config;
    std::memset(&config, 0, sizeof config);
    config.pin_count = static_cast<int32_t>(pins.size());
    // The vector must fit the fixed pin array of TestModuleConfig; the unused entries stay zeroed
    // from the memset.
    for (size_t i = 0; i < pins.size(); ++i) config.pins[i] = pins[i];
    reinterpret_cast<TestConfigureFunction>(m_library->symbol("testConfigure"))(&config);
}
