// Pin binding, status reports and CurrentValue through the test module.
#include <cstring>

#include "framework_fixture.h"

using host::Instance;
using host::InstanceOptions;

using PinsTest = FrameworkTest;

TEST_F(PinsTest, BindingByDatatypeWithAndWithoutAVariable) {
    // Ten pins: four bound pins of choice, byte, value32 and address; the same four unbound;
    // datatype 7 unbound; and an unbound sample pin at index 9.
    Configure({Pin(DR_IN, DT_CHOICE, 0, true), Pin(DR_IN, DT_BYTE, 0, true), Pin(DR_IN, DT_VALUE32, 0, true),
               Pin(DR_IN, DT_ADDRESS, 0, true), Pin(DR_IN, DT_CHOICE, 0, false), Pin(DR_IN, DT_BYTE, 0, false),
               Pin(DR_IN, DT_VALUE32, 0, false), Pin(DR_IN, DT_ADDRESS, 0, false), Pin(DR_IN, 7, 0, false),
               Pin(DR_IN, DT_FSAMPLE, 0, false)});
    Instance instance(*m_library);
    instance.open();
    TestPinView view;
    for (int32_t pin = 0; pin < 4; ++pin) {  // bound: the member's address, own value zero
        ASSERT_EQ(m_inspect(instance.record(), pin, &view), 1);
        EXPECT_EQ(view.variable, view.member_address) << pin;
        // Each bound pin's first four own-value bytes stay zero, because the value lives in the
        // module member.
        for (uint8_t byte : std::vector<uint8_t>(view.own_value, view.own_value + 4)) EXPECT_EQ(byte, 0) << pin;
        EXPECT_EQ(view.status, PIN_STOPPED);
    }
    for (int32_t pin = 4; pin < 8; ++pin) {  // unbound: the pin's own storage
        m_inspect(instance.record(), pin, &view);
        EXPECT_EQ(view.variable, view.own_value_address) << pin;
        EXPECT_EQ(view.own_value[0], 0) << pin;
    }
    m_inspect(instance.record(), 8, &view);
    EXPECT_EQ(view.variable, nullptr);  // an unknown datatype has no storage

    auto buffers = instance.callsOf(HOST_PIN_BUFFER);
    // Only the unbound sample pin asks the host for a buffer; none of the other datatypes asks.
    ASSERT_EQ(buffers.size(), 1u);  // asked once, at binding, with its own index
    EXPECT_EQ(buffers[0].index, 9);
    m_inspect(instance.record(), 9, &view);
    float* own;
    std::memcpy(&own, view.own_value, sizeof own);
    EXPECT_EQ(own, instance.buffer(9));
}

TEST_F(PinsTest, TransmitStatusReachesTheHostWithItsClock) {
    Configure({Pin(DR_IN, DT_FSAMPLE), Pin(DR_IN, DT_FSAMPLE), Pin(DR_IN, DT_FSAMPLE), Pin(DR_IN, DT_FSAMPLE),
               Pin(DR_OUT, DT_FSAMPLE)});
    Instance instance(*m_library);
    instance.open();
    // Pin 4 is the output. The host call carries the index, the status as its value, and clock 500
    // in its pointer field.
    m_transmit(instance.record(), 4, 500, PIN_ONE_OFF);
    auto reports = instance.callsOf(HOST_SET_PIN_STATUS);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].index, 4);
    EXPECT_EQ(reports[0].value, PIN_ONE_OFF);
    EXPECT_EQ(reports[0].pointer, 500);
}

TEST_F(PinsTest, CurrentValueReadsTheSampleAtThePresentClock) {
    Configure({Pin(DR_IN, DT_FSAMPLE), Pin(DR_IN, DT_CHOICE)});
    InstanceOptions options;
    // A block size of 16 makes clock 1003 fall in the block starting at 992: 1003 / 16 = 62
    // remainder 11, and 62 * 16 = 992.
    options.block_size = 16;
    Instance instance(*m_library, options);
    instance.setSignal(0, [](int64_t clock) { return static_cast<float>(clock) * 0.5f; });
    instance.open();
    instance.process(16);
    // A new signal from clock 1003: the block holding it starts at 992.
    instance.setSignalAt(1003, 0, [](int64_t clock) { return static_cast<float>(clock) * 0.25f; });
    // Drops notifications from the first block, so only the change at 1003 is counted.
    m_log->notified_count = 0;
    instance.process(1000);
    ASSERT_EQ(m_log->notified_count, 1);
    // CurrentValue reads the new signal at its own clock: 1003 * 0.25 = 250.75.
    EXPECT_EQ(m_log->notified_value[0], 1003 * 0.25f);
    auto starts = instance.callsOf(HOST_BUFFER_START_CLOCK);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().index, 0);
    EXPECT_EQ(starts.back().clock, 1003);

    ContractReports().clear();
    // Pin 1 is a choice pin, so CurrentValue answers 0 and makes a contract report.
    EXPECT_EQ(m_current_value(instance.record(), 1), 0.0f);
    ASSERT_EQ(ContractReports().size(), 1u);
    EXPECT_EQ(ContractReports()[0].text, "m_datatype == DT_FSAMPLE");
    EXPECT_EQ(ContractReports()[0].source, "..\\se_sdk2\\SEPin");
    EXPECT_EQ(ContractReports()[0].line, 125);
}

TEST_F(PinsTest, IsConnectedAsksTheHostWithThePinsOwnIndex) {
    Configure({Pin(DR_IN, DT_FSAMPLE), Pin(DR_IN, DT_FSAMPLE), Pin(DR_IN, DT_CHOICE)});
    Instance instance(*m_library);
    instance.setConnected(1, true);
    instance.open();
    // Drops the calls made during open, so only the queries from the inspections below are
    // counted.
    instance.clearCalls();
    TestPinView view;
    for (int32_t pin = 0; pin < 3; ++pin) {
        ASSERT_EQ(m_inspect(instance.record(), pin, &view), 1);
        EXPECT_EQ(view.connected, pin == 1 ? 1 : 0) << pin;
    }
    auto asked = instance.callsOf(HOST_IS_CONNECTED);
    ASSERT_EQ(asked.size(), 3u);
    // Each IsConnected query is made with the index of the pin asking, in order.
    for (int32_t pin = 0; pin < 3; ++pin) EXPECT_EQ(asked[static_cast<size_t>(pin)].index, pin);
}
