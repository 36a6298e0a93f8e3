// The panner under a host that gives it fewer pins than it describes: it
// must neither crash nor report on pins it does not have.
#include <cstring>
#include <vector>

#include "panner_fixture.h"

using namespace panner_test;

namespace {

struct ShortHost {
    int32_t pin_count = 3;  // Audio_In, Volume and Pan only
    std::vector<int32_t> opcodes;
    float samples[64] = {};
};
ShortHost* s_host = nullptr;

intptr_t SE_CALL ShortHostCallback(SEModuleRecord*, int32_t opcode, int32_t, int32_t, void*, float) {
    s_host->opcodes.push_back(opcode);
    switch (opcode) {
        case HOST_PIN_COUNT:
            return s_host->pin_count;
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
