// The framework tests drive the test module through the development host.
#ifndef TESTS_FRAMEWORK_FRAMEWORK_FIXTURE_H
#define TESTS_FRAMEWORK_FRAMEWORK_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "instance.h"
#include "module_fixture.h"
#include "test_module_api.h"

struct ContractReport {
    std::string text;
    std::string source;
    int line;
};

// Every contract report the test module made since the test began.
std::vector<ContractReport>& ContractReports();

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pin descriptions for the test module; variable 1 binds its own member.
    static SEPinProperties Pin(int32_t direction, int32_t datatype, int32_t flags = 0, bool bound = true,
                               const char* name = "pin");
    void Configure(const std::vector<SEPinProperties>& pins);

    std::unique_ptr<host::ModuleLibrary> m_library;
    TestModuleLog* m_log = nullptr;
    TestInspectPinFunction m_inspect = nullptr;
    TestSetRoutineFunction m_set_routine = nullptr;
    TestCurrentValueFunction m_current_value = nullptr;
    TestTransmitFunction m_transmit = nullptr;
    TestRateFunction m_rate = nullptr;
    TestFunctionAddress m_function_address = nullptr;
};

#endif
