// What a module may rely on when the host's answers do not match its
// description: the pins an open built (PinCount, BuiltPin) under every pin
// count a host may give and on a second open, and CurrentValue when the
// host's clock lies outside the present buffer. The host here is a bare
// callback whose answers each test sets.
#include <cstring>
#include <limits>

#include "framework_fixture.h"

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace built_pins_test {
namespace {

struct ScriptedHost {
    intptr_t pin_count = 0;
    int32_t clock = 0;         // HOST_SAMPLE_CLOCK
    int32_t buffer_start = 0;  // HOST_BUFFER_START_CLOCK
    float samples[64] = {};
};

intptr_t SE_CALL ScriptedCallback(SEModuleRecord* record, int32_t opcode, int32_t, int32_t, void*, float) {
    auto* host = reinterpret_cast<ScriptedHost*>(record->host_value);
    switch (opcode) {
        case HOST_PIN_COUNT:
            return host->pin_count;
        case HOST_SAMPLE_CLOCK:
            return host->clock;
        case HOST_BUFFER_START_CLOCK:
            return host->buffer_start;
        case HOST_PIN_BUFFER:
            return reinterpret_cast<intptr_t>(host->samples);
        default:
            return 0;
    }
}


class BuiltPinsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Five sample pins, unbound: each takes its buffer from the host.
        Configure(std::vector<SEPinProperties>(5, Pin(DR_IN, DT_FSAMPLE, 0, false)));
        for (int i = 0; i < 64; ++i) m_host.samples[i] = 0.5f + static_cast<float>(i);
    }
    void TearDown() override {
        if (m_record != nullptr) m_record->dispatcher(m_record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f);
        FrameworkTest::TearDown();
    }

    SEModuleRecord* Make(HostCallback callback) {
        m_record = static_cast<SEModuleRecord*>(
            m_library->makeModule()(0, MODULE_KIND_AUDIO, callback, reinterpret_cast<intptr_t>(&m_host)));
        EXPECT_NE(m_record, nullptr);
        return m_record;
    }
    void Open(intptr_t pin_count) {
        m_host.pin_count = pin_count;
        m_record->dispatcher(m_record, DISPATCH_OPEN, 0, 0, nullptr, 0.0f);
    }
    // Slots 0 to 7 as the module sees them after the last open: each built
    // pin is the array element of its index, bound to it with its buffer.
    void ExpectBuilt(int32_t count, const char* where) {
        TestPinView view;
        for (int32_t slot = -1; slot < 8; ++slot) {
            const int32_t built = m_inspect(m_record, slot, &view);
            EXPECT_EQ(view.pin_count, count) << where;
            EXPECT_EQ(built, slot >= 0 && slot < count ? 1 : 0) << where << ", slot " << slot;
            if (built == 0) {
                EXPECT_EQ(view.built_pin, nullptr) << where << ", slot " << slot;
                continue;
            }
            EXPECT_EQ(view.built_pin, view.array_element) << where << ", slot " << slot;
            EXPECT_EQ(view.index, slot) << where;
            EXPECT_EQ(view.datatype, DT_FSAMPLE) << where;
            float* buffer;
            std::memcpy(&buffer, view.own_value, sizeof buffer);
            EXPECT_EQ(buffer, m_host.samples) << where << ", slot " << slot;
        }
    }
    void SendStatus(int32_t target) {
        SEHostEvent event{m_host.clock, EV_PIN_STATUS, PIN_STREAMING, 0, target};
        m_record->event_entry(m_record->owner, &event);
    }

    ScriptedHost m_host;
    SEModuleRecord* m_record = nullptr;
};

TEST_F(BuiltPinsTest, AnOpenBuildsTheHostsCountOfPinsAndNoMore) {
    // The module describes five pins; hosts count five, fewer, none or a
    // negative number.
    struct Case {
        intptr_t host_count;
        int32_t built;
    } cases[] = {{5, 5}, {3, 3}, {1, 1}, {0, 0}, {-3, 0}, {std::numeric_limits<int32_t>::min(), 0}};
    for (const Case& c : cases) {
        Make(&ScriptedCallback);
        Open(c.host_count);
        const std::string where = "host count " + std::to_string(c.host_count);
        ExpectBuilt(c.built, where.c_str());
        // Events reach the pins that exist; those aimed at slots beyond them
        // are dropped.
        ContractReports().clear();
        for (int32_t target = 0; target < 5; ++target) SendStatus(target);
        EXPECT_EQ(m_log->notified_count, c.built) << where;
        // A module with no pin array at all says so for each event.
        EXPECT_EQ(ContractReports().size(), c.built == 0 ? 5u : 0u) << where;
        m_record->dispatcher(m_record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f);
        m_record = nullptr;
        m_log->notified_count = 0;
    }
}

TEST_F(BuiltPinsTest, WithoutACallbackAnOpenBuildsNoPins) {
    Make(nullptr);
    Open(5);  // never asked: there is no one to ask
    ExpectBuilt(0, "no callback");
    SendStatus(0);
    m_record->process_entry(m_record->owner, 0, 16);
    EXPECT_EQ(m_log->notified_count, 0);
}

TEST_F(BuiltPinsTest, ASecondOpenAnswersWithThePinsItBuilt) {
    Make(&ScriptedCallback);
    const intptr_t counts[] = {3, 5, 2, 0, -1, 4};
    for (intptr_t count : counts) {
        Open(count);
        const std::string where = "reopened with count " + std::to_string(count);
        ExpectBuilt(count > 0 ? static_cast<int32_t>(count) : 0, where.c_str());
    }
}

TEST_F(BuiltPinsTest, CurrentValueOutsideThePresentBufferReportsAndReadsNothing) {
    Make(&ScriptedCallback);
    struct Case {
        int32_t buffer_start;
        int32_t clock;
        int32_t block;     // sent before the open
        int32_t element;   // -1: outside, a contract report and 0.0
        int32_t lowered = 0;  // a block size sent after the open, when not 0
    } cases[] = {
        {1000, 1003, 32, 3},
        {1000, 1000, 32, 0},
        {1000, 1031, 32, 31},
        {1000, 1032, 32, -1},  // the next block's first sample
        {1000, 999, 32, -1},
        {1000, 1000 + (1 << 30), 32, -1},
        // The clock wraps at 2^32: a buffer from 16 before the wrap.
        {-16, 2, 32, 18},
        {std::numeric_limits<int32_t>::max() - 3, std::numeric_limits<int32_t>::min() + 5, 32, 9},
        // A block size of 0 or below holds no sample.
        {1000, 1000, 0, -1},
        {1000, 1001, -5, -1},
        // A smaller block size after the open: the buffers are still those
        // of the open's block size, and a status handler reads them.
        {1000, 1020, 32, 20, 8},
        {1000, 1031, 32, 31, 1},
        {1000, 1000, 32, 0, -4},
        {1000, 1032, 32, -1, 8},
        // A larger one after the open does not widen what the open allowed.
        {1000, 1040, 32, -1, 64},
    };
    for (const Case& c : cases) {
        m_record->dispatcher(m_record, DISPATCH_SET_BLOCK_SIZE, 0, c.block, nullptr, 0.0f);
        Open(5);
        if (c.lowered != 0) m_record->dispatcher(m_record, DISPATCH_SET_BLOCK_SIZE, 0, c.lowered, nullptr, 0.0f);
        m_host.buffer_start = c.buffer_start;
        m_host.clock = c.clock;
        ContractReports().clear();
        const float value = m_current_value(m_record, 2);
        const std::string where = "start " + std::to_string(c.buffer_start) + ", clock " + std::to_string(c.clock) +
                                  ", block " + std::to_string(c.block) + " then " + std::to_string(c.lowered);
        if (c.element >= 0) {
            EXPECT_EQ(value, m_host.samples[c.element]) << where;
            EXPECT_TRUE(ContractReports().empty()) << where;
        } else {
            EXPECT_EQ(value, 0.0f) << where;
            ASSERT_EQ(ContractReports().size(), 1u) << where;
            EXPECT_EQ(ContractReports()[0].text, "now - start < (unsigned)m_buffer_length");
            EXPECT_EQ(ContractReports()[0].source, "..\\se_sdk2\\SEPin");
            EXPECT_EQ(ContractReports()[0].line, 127);
        }
    }
}

}  // namespace
}  // namespace built_pins_test
