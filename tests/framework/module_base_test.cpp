// The module base through a loaded library: dispatcher results, the pin walk
// of Open, events, routine switching, the process query and contract reports.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "framework_fixture.h"

using host::Instance;
using host::InstanceOptions;

class ModuleBaseTest : public FrameworkTest {
protected:
    // Checks validity with EXPECT rather than ASSERT, so a failed construction is reported and the
    // test still goes on with the instance.
    std::unique_ptr<Instance> Make(InstanceOptions options = {}) {
        auto instance = std::make_unique<Instance>(*m_library, options);
        EXPECT_TRUE(instance->valid());
        m_log->described_count = 0;  // keep only what the module asks from here on
        return instance;
    }
};

// Before any rate or block dispatch, the module reports 44100 and 1024.
TEST_F(ModuleBaseTest, FreshModuleHasDefaultRateBlockAndProcessNothing) {
    auto instance = Make();
    float rate = 0;
    int32_t block = 0;
    m_rate(instance->record(), &rate, &block);
    EXPECT_EQ(rate, 44100.0f);
    EXPECT_EQ(block, 1024);

    // The query answers with a pointer carried in the dispatcher's integer result, read here as
    // the record layout.
    auto* query = reinterpret_cast<ProcessQueryRecord*>(instance->dispatch(DISPATCH_QUERY_PROCESS));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->one, 1);
    // The entry address and two zero words: 12 bytes as the 32-bit host reads it.
    EXPECT_EQ(query->size, sizeof(void*) == 4 ? 12 : 16);
    EXPECT_EQ(query->function->entry, instance->record()->process_entry);
    EXPECT_EQ(query->function->zero0, 0);
    EXPECT_EQ(query->function->zero1, 0);
    EXPECT_EQ(query->zero, 0);
}

TEST_F(ModuleBaseTest, DispatcherResultsAndRejectedOpcodes) {
    auto instance = Make();
    // The sample rate goes in the float argument and the block size in the value argument; both
    // dispatches answer 0.
    EXPECT_EQ(instance->dispatch(DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, 96000.0f), 0);
    EXPECT_EQ(instance->dispatch(DISPATCH_SET_BLOCK_SIZE, 0, 256), 0);
    float rate = 0;
    int32_t block = 0;
    m_rate(instance->record(), &rate, &block);
    EXPECT_EQ(rate, 96000.0f);
    EXPECT_EQ(block, 256);

    // These opcodes and out-of-range values answer 0 without a contract report. Opcodes 7 and 10
    // also answer 0, but each makes one report, in dispatch order.
    for (int32_t opcode : {4, 5, 9, 11, 14, 15, 1000, -1, -100}) EXPECT_EQ(instance->dispatch(opcode), 0) << opcode;
    EXPECT_TRUE(ContractReports().empty());

    EXPECT_EQ(instance->dispatch(7), 0);
    EXPECT_EQ(instance->dispatch(10), 0);
    ASSERT_EQ(ContractReports().size(), 2u);
    EXPECT_EQ(ContractReports()[0].text, "false");
    EXPECT_EQ(ContractReports()[0].source, "..\\se_sdk2\\SEModule_base");
    EXPECT_EQ(ContractReports()[0].line, 99);
    EXPECT_EQ(ContractReports()[1].line, 119);

    // The notify opcode reaches ReceiveNotification, which only counts calls.
    EXPECT_EQ(instance->dispatch(DISPATCH_NOTIFY, 1, 2), 0);
    EXPECT_EQ(m_log->notifications, 1);
}

TEST_F(ModuleBaseTest, RestartPassesOnlyPositiveIndices) {
    auto instance = Make();
    // Every restart dispatch reaches Restart, so the count is 3, but only the positive index 3
    // also reaches RestartWithValue.
    for (int32_t index : {0, -5, 3}) instance->dispatch(DISPATCH_RESTART, index);
    EXPECT_EQ(m_log->restarts, 3);
    ASSERT_EQ(m_log->restart_value_count, 1);
    EXPECT_EQ(m_log->restart_values[0], 3);
}

TEST_F(ModuleBaseTest, DescribePinAnswersAndPatchStoreRule) {
    // Four patch-store pins: an output, a plain input, a private input and a UI-communication
    // input. Only the plain input matches none of the exemptions in the reported expression.
    Configure({Pin(DR_OUT, DT_FSAMPLE, IO_PATCH_STORE), Pin(DR_IN, DT_FSAMPLE, IO_PATCH_STORE),
               Pin(DR_IN, DT_FSAMPLE, IO_PATCH_STORE | IO_PRIVATE),
               Pin(DR_IN, DT_FSAMPLE, IO_PATCH_STORE | IO_UI_COMMUNICATION)});
    auto instance = Make();
    // Drops any reports made before the explicit describe calls, so the count below comes from
    // those calls alone.
    ContractReports().clear();
    SEPinProperties properties;
    for (int32_t index = 0; index < 4; ++index)
        EXPECT_EQ(instance->dispatch(DISPATCH_DESCRIBE_PIN, index, 0, &properties), 1) << index;
    // DescribePin returns false outside 0 to pin_count-1, so both index 4 and index -1 answer 0.
    EXPECT_EQ(instance->dispatch(DISPATCH_DESCRIBE_PIN, 4, 0, &properties), 0);
    EXPECT_EQ(instance->dispatch(DISPATCH_DESCRIBE_PIN, -1, 0, &properties), 0);
    ASSERT_EQ(ContractReports().size(), 1u);  // only the input that stores alone
    EXPECT_EQ(ContractReports()[0].line, 80);
    EXPECT_EQ(ContractReports()[0].text,
              "(((SEPinProperties*)ptr)->flags & IO_PATCH_STORE) == 0 || (((SEPinProperties*)ptr)->flags & "
              "IO_PRIVATE) != 0 || ((SEPinProperties*)ptr)->direction == DR_OUT || ( ( "
              "(SEPinProperties*)ptr)->flags & IO_UI_COMMUNICATION) != 0");
}

// The instance is built while three pins are configured, which gives the module three slots.
// Reconfiguring to five before open means open asks 0, 1, 2 and 3, finds no slot for 3, and asks 2
// again.
TEST_F(ModuleBaseTest, OpenStopsWhenSlotsRunOutAndAsksTheLastDescriptionAgain) {
    // The host counts three pins; by the open the module describes five.
    Configure(std::vector<SEPinProperties>(3, Pin(DR_IN, DT_FSAMPLE)));
    auto three = Make();
    Configure(std::vector<SEPinProperties>(5, Pin(DR_IN, DT_FSAMPLE)));
    three->open();
    std::vector<int32_t> asked(m_log->described, m_log->described + m_log->described_count);
    EXPECT_EQ(asked, (std::vector<int32_t>{0, 1, 2, 3, 2}));
    TestPinView view;
    // Pin's default bound=true passes the marker, so each slot points at the module member with
    // the same index.
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(m_inspect(three->record(), i, &view), 1);
        EXPECT_EQ(view.index, i);
        EXPECT_EQ(view.variable, view.member_address);
    }
}

TEST_F(ModuleBaseTest, RepeatableLastPinFillsTheRemainingSlots) {
    // With extra_pins 3, slot 1 holds the repeatable pin and slots 2 to 4 are copies of it.
    Configure({Pin(DR_IN, DT_CHOICE), Pin(DR_IN, DT_FSAMPLE, IO_REPEATABLE)});
    InstanceOptions options;
    options.extra_pins = 3;
    auto instance = Make(options);
    instance->open();
    auto buffers = instance->callsOf(HOST_PIN_BUFFER);
    // Slot 1 is bound to a module member and makes no buffer call; the copies bind to their own
    // storage instead.
    ASSERT_EQ(buffers.size(), 3u);  // slots 2, 3, 4 ask for their own buffers
    TestPinView view;
    for (int32_t slot = 2; slot < 5; ++slot) {
        EXPECT_EQ(buffers[static_cast<size_t>(slot - 2)].index, slot);
        ASSERT_EQ(m_inspect(instance->record(), slot, &view), 1);
        EXPECT_EQ(view.datatype, DT_FSAMPLE);
        EXPECT_EQ(view.variable, view.own_value_address);
        float* own;
        // Copied out byte by byte because own_value is a byte array holding the pointer the host
        // handed over.
        std::memcpy(&own, view.own_value, sizeof own);
        EXPECT_EQ(own, instance->buffer(slot));
    }
}

TEST_F(ModuleBaseTest, UiCommunicationPinsTakeASlotOnlyWhenShared) {
    // The first pin is UI-communication without IO_UI_SHARED, so it takes no slot and the later
    // descriptions move down by one.
    Configure({Pin(DR_IN, DT_CHOICE, IO_UI_COMMUNICATION), Pin(DR_IN, DT_FSAMPLE),
               Pin(DR_IN, DT_CHOICE, IO_UI_COMMUNICATION | IO_UI_SHARED)});
    auto instance = Make();
    instance->open();
    TestPinView view;
    ASSERT_EQ(m_inspect(instance->record(), 0, &view), 1);
    EXPECT_EQ(view.datatype, DT_FSAMPLE);  // description 1 took slot 0
    ASSERT_EQ(m_inspect(instance->record(), 1, &view), 1);
    EXPECT_EQ(view.datatype, DT_CHOICE);  // the shared one took slot 1
    // The slot index 1 is recorded, not the description index 2.
    EXPECT_EQ(view.index, 1);
}

TEST_F(ModuleBaseTest, SetProcessFunctionReportsOnlyRealChanges) {
    auto instance = Make();
    instance->open();
    const ProcessEntry nothing = instance->record()->process_entry;
    // Routine 0 selects ProcessNothing, which is already the entry, so the host hears nothing;
    // callsOf accumulates across the whole test.
    m_set_routine(instance->record(), 0);
    EXPECT_TRUE(instance->callsOf(HOST_PROCESS_CHANGED).empty());
    m_set_routine(instance->record(), 1);
    EXPECT_EQ(instance->callsOf(HOST_PROCESS_CHANGED).size(), 1u);
    const ProcessEntry a = instance->record()->process_entry;
    EXPECT_NE(a, nothing);
    // Selecting the same routine again is no change, so the count stays at 1.
    m_set_routine(instance->record(), 1);
    EXPECT_EQ(instance->callsOf(HOST_PROCESS_CHANGED).size(), 1u);
    m_set_routine(instance->record(), 2);
    EXPECT_EQ(instance->callsOf(HOST_PROCESS_CHANGED).size(), 2u);
    EXPECT_NE(instance->record()->process_entry, a);

    // The routine the record names is the one that runs.
    m_set_routine(instance->record(), 1);
    // ProcessA writes each sample's offset into every sample output; output 1 is the Out pin from
    // SetUp, so out[i] must equal i.
    instance->process(8);
    const auto& out = instance->output(1);
    ASSERT_EQ(out.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], static_cast<float>(i));
    // Confirms that the routine wrote only inside the buffer the host provided.
    EXPECT_TRUE(instance->bufferViolations().empty());
}

// Each module answers with a record of its own: a query to another module,
// whatever thread it comes from, leaves an answer already given naming its
// module's routine, also after that routine changes.
TEST_F(ModuleBaseTest, EachModuleAnswersTheProcessQueryWithItsOwnRoutine) {
    // Two modules from one library; the second is switched to ProcessB so that the two entries
    // differ.
    auto first = Make();
    auto second = Make();
    m_set_routine(second->record(), 2);
    auto* a = reinterpret_cast<ProcessQueryRecord*>(first->dispatch(DISPATCH_QUERY_PROCESS));
    auto* b = reinterpret_cast<ProcessQueryRecord*>(second->dispatch(DISPATCH_QUERY_PROCESS));
    EXPECT_NE(a, b);
    EXPECT_EQ(a->function->entry, first->record()->process_entry);
    EXPECT_EQ(b->function->entry, second->record()->process_entry);
    EXPECT_NE(a->function->entry, b->function->entry);

    m_set_routine(first->record(), 1);
    // After the first module changes routine, it answers with the same record, now updated in
    // place to the new entry.
    EXPECT_EQ(reinterpret_cast<ProcessQueryRecord*>(first->dispatch(DISPATCH_QUERY_PROCESS)), a);
    EXPECT_EQ(a->function->entry, first->record()->process_entry);
    EXPECT_EQ(a->one, 1);
    EXPECT_EQ(a->zero, 0);
}

TEST_F(ModuleBaseTest, EventsReachTheirHandlersAndUnknownTypesDoNothing) {
    Configure({Pin(DR_IN, DT_FSAMPLE), Pin(DR_IN, DT_CHOICE)});
    InstanceOptions options;
    // Without the initial events, only the events sent below reach the module, so the counts are
    // exact.
    options.send_initial_events = false;
    auto instance = Make(options);
    instance->open();

    instance->sendStatusAt(0, 0, PIN_ONE_OFF);
    instance->sendStatusAt(0, 1, PIN_STREAMING);
    // HandleDataEvent takes an int16_t, so 0x12345678 arrives as its low 16 bits, 0x5678.
    SEHostEvent data{0, EV_DATA, 1234, 0x12345678, 0};
    instance->sendEventAt(0, data);
    // The pointer field carries CalledFunction's address; the handler calls it with the module,
    // which equals the record's owner.
    SEHostEvent call{0, EV_CALL_FUNCTION, 0, 0, reinterpret_cast<intptr_t>(m_function_address())};
    instance->sendEventAt(0, call);
    // These types match no handler; the unchanged counts and the empty report list show they were
    // dropped.
    for (int32_t type : {1, 6, 99}) instance->sendEventAt(0, SEHostEvent{0, type, 1, 1, 0});
    instance->process(4);

    ASSERT_EQ(m_log->notified_count, 2);
    EXPECT_EQ(m_log->notified_status[0], PIN_ONE_OFF);  // seen during the notification
    EXPECT_EQ(m_log->notified_status[1], PIN_STREAMING);
    TestPinView view;
    m_inspect(instance->record(), 0, &view);
    EXPECT_EQ(view.status, PIN_STOPPED);  // a one-off does not outlast it
    m_inspect(instance->record(), 1, &view);
    EXPECT_EQ(view.status, PIN_STREAMING);

    EXPECT_EQ(m_log->data_events, 1);
    EXPECT_EQ(m_log->data_word, 1234);
    EXPECT_EQ(m_log->data_value, 0x5678);
    EXPECT_EQ(m_log->function_calls, 1);
    EXPECT_EQ(m_log->function_argument, instance->record()->owner);
    EXPECT_TRUE(ContractReports().empty());
}

TEST_F(ModuleBaseTest, ContractChecksReportEventClockAndMissingPins) {
    Configure({Pin(DR_IN, DT_FSAMPLE)});
    InstanceOptions options;
    options.send_initial_events = false;
    auto instance = Make(options);
    instance->open();
    // Stamp 5 while the sample clock is 0 breaks the time-stamp check.
    instance->sendEventAt(0, SEHostEvent{5, EV_DATA, 0, 0, 0});  // stamped for another clock
    instance->process(1);
    ASSERT_EQ(ContractReports().size(), 1u);
    EXPECT_EQ(ContractReports()[0].text, "e->time_stamp == SampleClock()");
    EXPECT_EQ(ContractReports()[0].line, 276);
    EXPECT_EQ(m_log->data_events, 1);  // reported, then handled all the same

    // A module whose host counted no pins has no pin array.
    Configure({});
    // With no pins counted, a status event aimed at pin 0 finds no pin array and reports it.
    auto empty = Make(options);
    empty->open();
    ContractReports().clear();
    empty->sendStatusAt(0, 0, PIN_ONE_OFF);
    empty->process(1);
    ASSERT_EQ(ContractReports().size(), 1u);
    EXPECT_EQ(ContractReports()[0].text, "m_pins != 0");
    EXPECT_EQ(ContractReports()[0].source, "..\\se_sdk2\\SEModule_base");
    EXPECT_EQ(ContractReports()[0].line, 150);
}

namespace {
// What a call writes to the process's standard error (shared with the
// library: the same C runtime on every target).
template <class Call>
std::string StandardErrorOf(Call call) {
    // Flushed first so output buffered before the redirect does not land in the capture.
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    // This text never matches an expected line, so a missing temporary file fails the test rather
    // than passing it.
    if (capture == nullptr) return "(no temporary file)";
    // Keeps the real descriptor 2 so it can be restored once the call returns.
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    call();
    // Flushed again so the call's buffered writes reach the file before descriptor 2 is restored.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string written;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) written += static_cast<char>(c);
    std::fclose(capture);
    return written;
}
}  // namespace

TEST_F(ModuleBaseTest, WithoutAReporterEachReportIsOneLineOnStandardError) {
    // Without a reporter, contract reports go to standard error; TearDown clears it again anyway.
    reinterpret_cast<SetContractReporterFunction>(m_library->symbol("setContractReporter"))(nullptr);
    Configure({Pin(DR_IN, DT_FSAMPLE)});
    InstanceOptions options;
    options.send_initial_events = false;
    auto instance = Make(options);
    instance->open();
    const std::string written = StandardErrorOf([&] {
        instance->sendEventAt(0, SEHostEvent{5, EV_DATA, 0, 0, 0});
        // Stamps 5 and -7 both differ from clock 0, so the expected output is the same line twice.
        instance->sendEventAt(0, SEHostEvent{-7, EV_DATA, 0, 0, 0});
        instance->process(1);
    });
    const std::string line = "..\\se_sdk2\\SEModule_base(276): contract failed: e->time_stamp == SampleClock()\n";
    EXPECT_EQ(written, line + line);
    EXPECT_TRUE(ContractReports().empty());
}

TEST_F(ModuleBaseTest, CloseDestroysTheModuleWithItsPins) {
    auto instance = Make();
    instance->open();
    // Close answers 1, and the module's destructor runs once.
    EXPECT_EQ(instance->dispatch(DISPATCH_CLOSE), 1);
    EXPECT_EQ(m_log->destroyed, 1);
}
