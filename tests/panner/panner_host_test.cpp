// The panner under a host that gives it fewer pins than it describes: it
// must neither crash nor report on pins it does not have.
#include <cstring>
#include <vector>

#include "panner_fixture.h"

using namespace panner_test;

namespace {

struct ShortHost {
    int32_t pin_count = 3;  // Audio_In, Volume and Pan only
    std::vector<int32_t> later_counts;  // answers to any further questions, in turn
    std::vector<int32_t> opcodes;
    std::vector<int32_t> reported_pins;
    float samples[64] = {};
};
ShortHost* s_host = nullptr;

intptr_t SE_CALL ShortHostCallback(SEModuleRecord*, int32_t opcode, int32_t index, int32_t, void*, float) {
    s_host->opcodes.push_back(opcode);
    switch (opcode) {
        case HOST_PIN_COUNT: {
            const int32_t count = s_host->pin_count;
            if (!s_host->later_counts.empty()) {
                s_host->pin_count = s_host->later_counts.front();
                s_host->later_counts.erase(s_host->later_counts.begin());
            }
            return count;
        }
        case HOST_SET_PIN_STATUS:
            s_host->reported_pins.push_back(index);
            return 0;
        case HOST_PIN_BUFFER:
            return reinterpret_cast<intptr_t>(s_host->samples);
        default:
            return 0;  // clock 0, buffers starting at clock 0
    }
}

}  // namespace

TEST_F(PannerTest, FewerPinsThanDescribedGetNoStatusReports) {
    ShortHost host;
    s_host = &host;
    auto* record =
        static_cast<SEModuleRecord*>(m_library->makeModule()(0, MODULE_KIND_AUDIO, &ShortHostCallback, 0));
    ASSERT_NE(record, nullptr);
    // The host writes the buffer address into every sample pin's variable.
    for (int32_t index = 0; index < 7; ++index) {
        SEPinProperties properties;
        std::memset(&properties, 0, sizeof properties);
        ASSERT_EQ(record->dispatcher(record, DISPATCH_DESCRIBE_PIN, index, 0, &properties, 0.0f), 1);
        if (properties.datatype == DT_FSAMPLE) *static_cast<float**>(properties.variable_address) = host.samples;
    }
    record->dispatcher(record, DISPATCH_OPEN, 0, 0, nullptr, 0.0f);
    for (int32_t pin = 0; pin < 3; ++pin) {
        SEHostEvent event;
        std::memset(&event, 0, sizeof event);
        event.event_type = EV_PIN_STATUS;
        event.value = PIN_STREAMING;
        event.target = pin;
        record->event_entry(record->owner, &event);
    }
    record->process_entry(record->owner, 0, 64);
    for (int32_t opcode : host.opcodes) EXPECT_NE(opcode, HOST_SET_PIN_STATUS);
    EXPECT_EQ(record->dispatcher(record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f), 1);
    s_host = nullptr;
}

// The pins an open built are the ones reported on, whatever the host answers
// when asked again, and a later open with another count is answered by the
// pins it built.
TEST_F(PannerTest, EachOpenReportsOnThePinsItBuilt) {
    ShortHost host;
    s_host = &host;
    auto* record =
        static_cast<SEModuleRecord*>(m_library->makeModule()(0, MODULE_KIND_AUDIO, &ShortHostCallback, 0));
    ASSERT_NE(record, nullptr);
    for (int32_t index = 0; index < 7; ++index) {
        SEPinProperties properties;
        std::memset(&properties, 0, sizeof properties);
        record->dispatcher(record, DISPATCH_DESCRIBE_PIN, index, 0, &properties, 0.0f);
        if (properties.datatype == DT_FSAMPLE) *static_cast<float**>(properties.variable_address) = host.samples;
    }
    auto notify = [&] {
        host.reported_pins.clear();
        SEHostEvent event;
        std::memset(&event, 0, sizeof event);
        event.event_type = EV_PIN_STATUS;
        event.value = PIN_ONE_OFF;
        event.target = 0;  // Audio_In
        record->event_entry(record->owner, &event);
        return host.reported_pins;
    };
    struct Step {
        int32_t count;                // the answer at open
        std::vector<int32_t> later;   // answers to any question after it
        std::vector<int32_t> reported;
    } steps[] = {
        {7, {3, 0}, {kLeft, kRight}},  // built seven: Left and Right exist
        {3, {7}, {}},                  // built three: no output pins
        {7, {-1}, {kLeft, kRight}},
        {0, {7}, {}},                  // built none: the former array is not this open's
        {5, {7}, {kLeft, kRight}},
        {4, {}, {kLeft}},
    };
    for (const Step& step : steps) {
        host.pin_count = step.count;
        host.later_counts = step.later;
        record->dispatcher(record, DISPATCH_OPEN, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(notify(), step.reported) << "opened with " << step.count;
    }
    EXPECT_EQ(record->dispatcher(record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f), 1);
    s_host = nullptr;
}
