// Which processing routine the oscillator installs for each combination of
// settings and streaming inputs, the output states it reports on the way,
// and a module whose link was not connected at open.
#include <cstring>
#include <map>
#include <set>

#include "osc_fixture.h"

using namespace osc_test;

namespace {

using Settings = std::function<void(host::Instance&)>;

float Constant(int64_t) { return 0.3f; }

// The routine installed after the open and its status events.
ProcessEntry RoutineAfter(const Settings& setup) {
    // The settings are applied before open, so the routine chosen at open already sees them.
    auto osc = MakeOscillator(OscLibrary());
    setup(*osc);
    osc->open();
    // One 64-sample block runs before the entry is read, so the buffer-violation check also covers
    // the installed routine at work.
    osc->process(64);
    EXPECT_TRUE(osc->bufferViolations().empty());
    return osc->record()->process_entry;
}

// No settings at all; the table below labels this state BlockAccurate, and the other tests compare
// against this entry.
ProcessEntry BlockAccurateEntry() {
    return RoutineAfter([](host::Instance&) {});
}

// The status reports and routine changes since the last clearCalls, in the
// order the module made them.
std::vector<int32_t> StatusAndRoutineCalls(const host::Instance& osc) {
    // Keeps only these two opcodes and their order, so a test can check whether the status report
    // came before or after the routine change without other host calls in the way.
    std::vector<int32_t> opcodes;
    for (const host::HostCallRecord& call : osc.calls())
        if (call.opcode == HOST_SET_PIN_STATUS || call.opcode == HOST_PROCESS_CHANGED) opcodes.push_back(call.opcode);
    return opcodes;
}

}  // namespace

TEST(RendererChoice, EachCombinationInstallsItsRoutine) {
    // The routine label is never compared with the module itself: rows sharing a label must
    // produce the same entry, and different labels must produce different entries.
    struct Row {
        const char* routine;
        const char* what;
        Settings setup;
    };
    // Only waves within the active count whose Level is not a static 0 count as pitch inputs, an
    // unknown pitch mode takes the linear path, and Active off outranks HOLD.
    const Row rows[] = {
        {"BlockAccurate", "nothing streams", [](host::Instance&) {}},
        {"BlockAccurate", "root streams, accuracy Low",
         [](host::Instance& o) { o.setSignal(kRootPitch, Constant), o.setChoice(kModAccuracy, 0); }},
        {"Realtime", "root streams, accuracy High", [](host::Instance& o) { o.setSignal(kRootPitch, Constant); }},
        {"RealtimePhase", "root and Phase/PW 1 stream",
         [](host::Instance& o) { o.setSignal(kRootPitch, Constant), o.setSignal(PhasePw(1), Constant); }},
        {"BlockAccurate", "only a Phase/PW streams: no pitch streams",
         [](host::Instance& o) { o.setSignal(PhasePw(1), Constant); }},
        {"Realtime", "Tuning 1 streams", [](host::Instance& o) { o.setSignal(Tuning(1), Constant); }},
        {"BlockAccurate", "Tuning 3 streams beyond 2 active waves",
         [](host::Instance& o) {
             // Wave 3 lies beyond the two active waves, so its streaming tuning does not count.
             o.setSignal(Tuning(3), Constant), o.setValue(Level(3), 1.0f), o.setChoice(kActiveWaves, 2);
         }},
        {"Realtime", "Tuning 3 streams within 3 active waves",
         [](host::Instance& o) {
             o.setSignal(Tuning(3), Constant), o.setValue(Level(3), 1.0f), o.setChoice(kActiveWaves, 3);
         }},
        {"BlockAccurate", "Tuning 1 streams with 0 active waves: no wave counts",
         [](host::Instance& o) { o.setSignal(Tuning(1), Constant), o.setChoice(kActiveWaves, 0); }},
        {"BlockAccurate", "Tuning 1 and Phase/PW 1 stream with -1 active waves",
         [](host::Instance& o) {
             // With -1 active waves no wave counts, so neither streaming input selects a
             // per-sample routine.
             o.setSignal(Tuning(1), Constant), o.setSignal(PhasePw(1), Constant), o.setChoice(kActiveWaves, -1);
         }},
        {"BlockAccurate", "Tuning 2 streams, Level 2 a static 0",
         [](host::Instance& o) { o.setSignal(Tuning(2), Constant), o.setChoice(kActiveWaves, 2); }},
        {"RealtimePhase", "Tuning 2 and Phase/PW 2 stream, Level 2 streams",
         [](host::Instance& o) {
             // Level 2 streams rather than being a static 0, so wave 2 counts and its Phase/PW
             // makes the phase routine.
             o.setSignal(Tuning(2), Constant), o.setSignal(PhasePw(2), Constant), o.setSignal(Level(2), Constant),
                 o.setChoice(kActiveWaves, 4);
         }},
        {"Realtime", "Phase/PW 1 streams but Level 1 is a static 0",
         [](host::Instance& o) {
             // Level 1 is a static 0, so its streaming Phase/PW is ignored and only the root's
             // streaming matters.
             o.setSignal(kRootPitch, Constant), o.setSignal(PhasePw(1), Constant), o.setValue(Level(1), 0.0f);
         }},
        {"SyncSimple", "Sync streams, accuracy Low",
         [](host::Instance& o) { o.setSignal(kSync, Constant), o.setChoice(kSyncAccuracy, 0); }},
        {"SyncExactOct", "Sync streams, High, Oct", [](host::Instance& o) { o.setSignal(kSync, Constant); }},
        {"SyncExactLinear", "Sync streams, High, Khz",
         [](host::Instance& o) { o.setSignal(kSync, Constant), o.setChoice(kPitchMode, 1); }},
        {"SyncExactLinear", "Sync streams, High, Hz",
         [](host::Instance& o) { o.setSignal(kSync, Constant), o.setChoice(kPitchMode, 2); }},
        {"SyncExactLinear", "Sync streams, High, an unknown pitch mode",
         [](host::Instance& o) { o.setSignal(kSync, Constant), o.setChoice(kPitchMode, 7); }},
        {"SyncSimple", "Sync and root stream, accuracy Low",
         [](host::Instance& o) {
             // Low sync accuracy chooses SyncSimple even with the root streaming too.
             o.setSignal(kSync, Constant), o.setSignal(kRootPitch, Constant), o.setChoice(kSyncAccuracy, 0);
         }},
        {"Hold", "HOLD on", [](host::Instance& o) { o.setChoice(kHold, 1); }},
        {"Hold", "HOLD on with Sync streaming",
         [](host::Instance& o) { o.setChoice(kHold, 1), o.setSignal(kSync, Constant); }},
        {"Silence", "Active off", [](host::Instance& o) { o.setChoice(kActive, 0); }},
        {"Silence", "Active off and HOLD on", [](host::Instance& o) { o.setChoice(kActive, 0), o.setChoice(kHold, 1); }},
    };
    // The first entry seen for each label is stored, and all later rows with that label are
    // checked against it.
    std::map<std::string, ProcessEntry> entries;
    std::set<ProcessEntry> distinct;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ProcessEntry entry = RoutineAfter(row.setup);
        auto known = entries.find(row.routine);
        if (known == entries.end()) {
            entries[row.routine] = entry;
            // A new label whose entry already belongs to another label fails here.
            EXPECT_TRUE(distinct.insert(entry).second) << row.routine << " shares its entry with another routine";
        } else {
            EXPECT_EQ(entry, known->second) << row.routine;
        }
    }
    // Eight labels appear in the table: BlockAccurate, Realtime, RealtimePhase, SyncSimple,
    // SyncExactOct, SyncExactLinear, Hold and Silence.
    EXPECT_EQ(distinct.size(), 8u);
}

TEST(RendererChoice, ActiveAndHoldReportTheOutputAndSwitchRoutines) {
    const ProcessEntry block_accurate = BlockAccurateEntry();
    OscOptions options;
    options.active = false;
    auto osc = MakeOscillator(OscLibrary(), options);
    osc->open();
    osc->process(128);
    const ProcessEntry silence = osc->record()->process_entry;
    EXPECT_NE(silence, block_accurate);
    // With Active off from open, the output is reported as settled and every sample is 0.
    EXPECT_EQ(osc->lastStatus(kWaveOut), PIN_ONE_OFF);
    for (float sample : osc->output(kWaveOut)) EXPECT_EQ(sample, 0.0f);

    osc->clearCalls();
    osc->setChoice(kActive, 1);
    osc->process(64);
    ASSERT_EQ(osc->statusReports().size(), 1u);
    EXPECT_EQ(osc->statusReports()[0].pin, kWaveOut);
    EXPECT_EQ(osc->statusReports()[0].status, PIN_STREAMING);
    // The first 128 samples ran while inactive, so the streaming report starts at clock 128.
    EXPECT_EQ(osc->statusReports()[0].from_clock, 128);
    // With default settings, Active on returns to the BlockAccurate routine.
    EXPECT_EQ(osc->record()->process_entry, block_accurate);
    EXPECT_EQ(StatusAndRoutineCalls(*osc), (std::vector<int32_t>{HOST_SET_PIN_STATUS, HOST_PROCESS_CHANGED}))
        << "the output is reported streaming before the routine is chosen";

    osc->clearCalls();
    osc->setChoice(kHold, 1);
    osc->process(64);
    ASSERT_EQ(osc->statusReports().size(), 1u);
    EXPECT_EQ(osc->statusReports()[0].status, PIN_ONE_OFF);
    // Clocks: 128 + 64 = 192, the first sample of this block.
    EXPECT_EQ(osc->statusReports()[0].from_clock, 192);
    EXPECT_EQ(StatusAndRoutineCalls(*osc), (std::vector<int32_t>{HOST_PROCESS_CHANGED, HOST_SET_PIN_STATUS}))
        << "the held routine is installed before the output is reported settled";
    const ProcessEntry hold = osc->record()->process_entry;
    EXPECT_NE(hold, block_accurate);
    EXPECT_NE(hold, silence);

    // HOLD off with Active on: streaming again, the routine chosen afresh
    // from the present states (now a streaming root).
    osc->setSignal(kRootPitch, Constant);
    // The root starts streaming while held; the held routine must stay in place.
    osc->process(64);
    EXPECT_EQ(osc->record()->process_entry, hold) << "no selection while HOLD is on";
    osc->clearCalls();
    osc->setChoice(kHold, 0);
    osc->process(64);
    ASSERT_EQ(osc->statusReports().size(), 1u);
    EXPECT_EQ(osc->statusReports()[0].status, PIN_STREAMING);
    // When leaving HOLD, the streaming report comes before the new routine, matching the Active-on
    // order above.
    EXPECT_EQ(StatusAndRoutineCalls(*osc), (std::vector<int32_t>{HOST_SET_PIN_STATUS, HOST_PROCESS_CHANGED}));
    // The root now streams with default High accuracy, which the table calls Realtime, so the
    // entry differs from BlockAccurate.
    const ProcessEntry realtime = osc->record()->process_entry;
    EXPECT_NE(realtime, block_accurate);
    EXPECT_NE(realtime, hold);
    EXPECT_TRUE(osc->bufferViolations().empty());
}

// Active off installs the silence and then reports; HOLD switched off while
// Active is still off keeps the output settled: the held routine repeats the
// silence until Active comes on.
TEST(RendererChoice, HoldOffWhileInactiveKeepsTheOutputSettled) {
    const ProcessEntry block_accurate = BlockAccurateEntry();
    auto osc = MakeOscillator(OscLibrary());
    osc->open();
    osc->process(64);
    osc->clearCalls();
    osc->setChoice(kActive, 0);
    osc->process(64);
    // On the way to silence the order is reversed: the routine changes first, then the status is
    // reported.
    EXPECT_EQ(StatusAndRoutineCalls(*osc), (std::vector<int32_t>{HOST_PROCESS_CHANGED, HOST_SET_PIN_STATUS}));
    const ProcessEntry silence = osc->record()->process_entry;
    osc->setChoice(kHold, 1);
    osc->process(64);
    // HOLD on while inactive still installs a distinct held routine.
    const ProcessEntry hold = osc->record()->process_entry;
    EXPECT_NE(hold, silence);

    osc->clearCalls();
    osc->setChoice(kHold, 0);
    osc->process(256);
    ASSERT_EQ(osc->statusReports().size(), 1u);
    EXPECT_EQ(osc->statusReports()[0].status, PIN_ONE_OFF);
    // Three 64-sample blocks ran before, so the settled report starts at clock 64 * 3 = 192.
    EXPECT_EQ(osc->statusReports()[0].from_clock, 192);
    EXPECT_EQ(osc->record()->process_entry, hold);
    ASSERT_EQ(osc->callsOf(HOST_SLEEP).size(), 1u);
    // The sleep request carries the clock of the first block after HOLD is switched off.
    EXPECT_EQ(osc->callsOf(HOST_SLEEP)[0].clock, 192) << "asks to sleep in its first block";
    const auto& out = osc->output(kWaveOut);
    // Silence began with the Active-off block at clock 64, so every sample from there on must be
    // 0.
    for (size_t k = 64; k < out.size(); ++k) ASSERT_EQ(out[k], 0.0f) << k;

    osc->clearCalls();
    osc->setChoice(kActive, 1);
    osc->process(64);
    EXPECT_EQ(osc->lastStatus(kWaveOut), PIN_STREAMING);
    // Active on again, with no other inputs streaming, selects BlockAccurate rather than staying
    // on the held routine.
    EXPECT_EQ(osc->record()->process_entry, block_accurate);
    EXPECT_NE(osc->output(kWaveOut).back(), 0.0f);
    EXPECT_TRUE(osc->bufferViolations().empty());
}

// Level changes do not select: a wave switched on later counts only from
// the next selecting notification.
TEST(RendererChoice, LevelChangesWaitForTheNextSelection) {
    const ProcessEntry block_accurate = BlockAccurateEntry();
    auto osc = MakeOscillator(OscLibrary());
    osc->setChoice(kActiveWaves, 2);
    // Wave 2 is active and its tuning streams, but its static Level 0 excludes it, so the routine
    // is BlockAccurate.
    osc->setSignal(Tuning(2), Constant);  // Level 2 is a static 0
    osc->open();
    osc->process(64);
    EXPECT_EQ(osc->record()->process_entry, block_accurate);
    osc->setValue(Level(2), Volts(5.0));
    // Raising Level 2 alone triggers no new selection, so the routine stays BlockAccurate.
    osc->process(64);
    EXPECT_EQ(osc->record()->process_entry, block_accurate);
    osc->setChoice(kSyncAccuracy, 0);  // any selecting notification
    osc->process(64);
    // After the selecting notification, wave 2 counts and its streaming tuning moves the module
    // off BlockAccurate.
    EXPECT_NE(osc->record()->process_entry, block_accurate);
}

// Without a connected link at open every notification is ignored: no
// routine is installed, nothing is reported and the output is never written.
TEST(RendererChoice, UnconnectedLinkLeavesTheModuleIdle) {
    OscOptions options;
    options.connect_link = false;
    auto osc = MakeOscillator(OscLibrary(), options);
    // The entry recorded before open is the baseline; it must survive everything below unchanged.
    const ProcessEntry nothing = osc->record()->process_entry;
    osc->open();
    float* out = osc->buffer(kWaveOut);
    // The buffer is filled with 7 so that any write by the module would show in the output.
    for (int k = 0; k < 64; ++k) out[k] = 7.0f;
    osc->process(64);
    // These changes would each select a new routine on a connected module.
    osc->setChoice(kActive, 0);
    osc->setChoice(kHold, 1);
    osc->setSignal(kSync, Constant);
    osc->process(128);
    EXPECT_EQ(osc->record()->process_entry, nothing);
    EXPECT_TRUE(osc->statusReports().empty());
    EXPECT_TRUE(osc->callsOf(HOST_PROCESS_CHANGED).empty());
    // Every sample still holds the 7 written before processing, across both processed stretches.
    for (float sample : osc->output(kWaveOut)) ASSERT_EQ(sample, 7.0f);
    EXPECT_TRUE(osc->bufferViolations().empty());
}
