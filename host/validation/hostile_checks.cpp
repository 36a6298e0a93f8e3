/*
 * Runs the hostile-host cases. Most are ordinary generated sequences with one twist a careless
 * host might cause: odd sample rates, block sizes, call counts, pin counts, a null callback,
 * repeated opens or odd events. Others play one object opened many times or many instances alive
 * at once. CaseRunner hands out consecutive seeds from settings.seed, so the order of cases fixes
 * each case's seed, and it reports every case under kHostileHost. RunHostileHost picks case groups
 * by the classes bitmask. The Play functions at the end drive SequencePlayer objects together: one
 * beside a neighbour, many at once, or one object opened repeatedly with its heap traffic counted.
 */
#include "hostile_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "audio_path_counter.h"
#include "pin_list.h"
#include "sequence_checks.h"
#include "sequence_generator.h"
#include "sequence_player.h"

namespace validation {

namespace {

// The rate of the instances that run beside a hostile one, and of the many
// instances alive at once (a low rate keeps 200 delay lines small).
constexpr float kNeighbourRate = 44100.0f;
// The crowd also uses short blocks and a length of three blocks, so that many instances stay cheap
// to run.
constexpr float kCrowdRate = 8000.0f;
constexpr int32_t kCrowdBlock = 64;

// %g keeps the text short: 44100 prints as "44100 Hz" and 0.5 as "0.5 Hz".
std::string RateText(float rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%g Hz", static_cast<double>(rate));
    return text;
}

// Actions of one kind at a few places of the sequence: its start, middle and end.
void AddAtThreePlaces(Sequence& sequence, const Action& action) {
    // For a length of 1000 the clocks are 0, 500 and 999; the actions are sorted again afterwards
    // because they are appended at the end.
    for (int64_t clock : {int64_t{0}, sequence.length / 2, sequence.length - 1}) {
        Action placed = action;
        placed.clock = clock;
        sequence.actions.push_back(placed);
    }
    sequence.sortActions();
}

// The event type goes in `value`; the clock is set by whoever places the action.
Action OddEvent(int32_t type, int32_t target, int32_t status, int32_t stamp) {
    Action action;
    action.kind = ActionKind::kOddEvent;
    action.value = type;
    action.target = target;
    action.status = status;
    action.stamp = stamp;
    return action;
}

// Falls back to 0 when no pin is an input, so the event cases still have a target.
int32_t FirstInput(const Subject& subject) {
    for (const host::PinInfo& pin : subject.pins)
        if (pin.isInput()) return pin.index;
    return 0;
}

// Falls back to 0 when no pin is an output.
int32_t FirstOutput(const Subject& subject) {
    for (const host::PinInfo& pin : subject.pins)
        if (pin.isOutput()) return pin.index;
    return 0;
}

// The cases run one after another, each from a seed of its own.
class CaseRunner {
public:
    CaseRunner(const Subject& subject, const HostileSettings& settings, CheckTally& tally)
        : m_subject(subject), m_settings(settings), m_tally(tally), m_next_seed(settings.seed) {}

    // Post-increment: the first case gets settings.seed, the next settings.seed + 1, and so on.
    uint64_t nextSeed() { return m_next_seed++; }

    // An ordinary sequence with one hostile twist.
    template <class Twist>
    void sequenceCase(const std::string& kind, const std::string& value, Twist twist) {
        // Each repeat draws its own seed, generates an anything-style sequence and applies the
        // twist before it is announced and played, so the description reported is of the twisted
        // sequence.
        for (int repeat = 0; repeat < m_settings.repeats; ++repeat) {
            const uint64_t seed = nextSeed();
            Sequence sequence = SequenceForSeed(m_subject, seed, SequenceStyle::kAnything, false);
            twist(sequence);
            announce(kind, value, seed);
            report(kind, value, seed, sequence.describe(), PlaySequence(m_subject, sequence));
        }
    }

    // Progress text is produced only when a progress callback is set.
    void announce(const std::string& kind, const std::string& value, uint64_t seed) {
        if (m_settings.progress) m_settings.progress(kind + ": " + value + " (case seed " + std::to_string(seed) + ")");
    }

    // Counts the case by kind and adds all its findings with seed and description to the tally,
    // but the kHostileHost failure quotes only the first finding.
    void report(const std::string& kind, const std::string& value, uint64_t seed, const std::string& text,
                const std::vector<Finding>& findings) {
        m_tally.ranCase(CheckId::kHostileHost, kind);
        m_tally.addSequence(findings, seed, kind + ": " + value + ", " + text);
        if (!findings.empty())
            m_tally.failed(CheckId::kHostileHost, kind + ": " + value + " (case seed " + std::to_string(seed) +
                                                      "): " + InfoOf(findings.front().check).name + ": " +
                                                      findings.front().text);
    }

    // For faults seen outside the players' findings, such as a neighbour that changed.
    void failed(const std::string& kind, const std::string& value, uint64_t seed, const std::string& text) {
        m_tally.failed(CheckId::kHostileHost,
                       kind + ": " + value + " (case seed " + std::to_string(seed) + "): " + text);
    }

    const Subject& subject() const { return m_subject; }
    const HostileSettings& settings() const { return m_settings; }

private:
    const Subject& m_subject;
    const HostileSettings& m_settings;
    CheckTally& m_tally;
    uint64_t m_next_seed;
};

// Each hostile rate is tried twice: given at the open, and given in an open again a third of the
// way through the sequence, with the rate carried in the action's number.
void RateCases(CaseRunner& runner) {
    for (float rate : HostileSampleRates()) {
        runner.sequenceCase("sample rate at the open", RateText(rate), [rate](Sequence& s) { s.sample_rate = rate; });
        runner.sequenceCase("sample rate on an open again", RateText(rate), [rate](Sequence& s) {
            Action reopen;
            reopen.kind = ActionKind::kReopen;
            reopen.clock = s.length / 3;
            reopen.number = rate;
            s.actions.push_back(reopen);
            s.sortActions();
        });
    }
}

// Each rate is tried at the open and in an open again, `repeats` times each. The quiet sequence
// always runs at 44100 Hz, while the neighbour gets its own sequence from a value derived from the
// same seed, so both are fixed by the case seed.
void NeighbourCases(CaseRunner& runner) {
    const Subject& subject = runner.subject();
    const std::string kind = "sample rate beside running instances";
    for (float rate : HostileSampleRates()) {
        for (bool at_reopen : {false, true}) {
            for (int repeat = 0; repeat < runner.settings().repeats; ++repeat) {
                const uint64_t seed = runner.nextSeed();
                Sequence quiet = SequenceForSeed(subject, seed, SequenceStyle::kComparable, false);
                Sequence neighbour = SequenceForSeed(subject, seed ^ 0x5DEECE66Dull, SequenceStyle::kComparable, false);
                quiet.sample_rate = kNeighbourRate;
                if (at_reopen) {
                    // Opened at the others' rate (which changes nothing for
                    // them), then opened again at the hostile one.
                    neighbour.sample_rate = kNeighbourRate;
                    Action reopen;
                    reopen.kind = ActionKind::kReopen;
                    reopen.number = rate;
                    // The open again goes at the front of the neighbour's actions.
                    neighbour.actions.insert(neighbour.actions.begin(), reopen);
                } else {
                    neighbour.sample_rate = rate;
                }
                const std::string value = RateText(rate) + (at_reopen ? " on an open again" : " at the open");
                runner.announce(kind, value, seed);
                std::string difference;
                // The neighbour opens once the quiet instance beside it has run its first steps,
                // so it opens while that instance is running.
                const auto findings = PlayBesideNeighbour(subject, quiet, neighbour, 3, &difference);
                runner.report(kind, value, seed, quiet.describe(), findings);
                // A rate that is a positive number, however absurd, is a rate:
                // an open at it may rewrite the library-wide data as any open
                // may (which is why a host opens none while others process).
                const bool no_rate = !(rate > 0.0f && std::isfinite(rate));
                if (no_rate && !difference.empty())
                    runner.failed(kind, value, seed, "the running instance changed: " + difference);
            }
        }
    }
}

// The sizes listed are told to the module as the block size, with the buffers left as the sequence
// made them.
void BlockSizeCases(CaseRunner& runner) {
    std::vector<int32_t> sizes = HostileBlockSizes();
    for (int32_t size : sizes)
        runner.sequenceCase("block size told", std::to_string(size), [size](Sequence& s) { s.hostile.announced_block = size; });
    // Smaller than the buffers: every call's count is above the block size.
    runner.sequenceCase("block size told", "half the buffers' length",
                        [](Sequence& s) { s.hostile.announced_block = std::max<int32_t>(1, s.block_size / 2); });
}

// Each odd call is placed at the start, middle and end; `value` selects the kind of call and
// `target` carries its count or offset.
void CallCases(CaseRunner& runner) {
    const auto odd_call = [&runner](const std::string& value, int32_t which, int32_t number) {
        runner.sequenceCase("processing call outside the block", value, [which, number](Sequence& s) {
            Action call;
            call.kind = ActionKind::kOddCall;
            call.value = which;
            call.target = number;
            AddAtThreePlaces(s, call);
        });
    };
    odd_call("count 0 at the block's end", kEmptyAtEnd, 0);
    for (int32_t beyond : HostileEmptyCallOffsets())
        odd_call("count 0, " + std::to_string(beyond) + " past the block's end", kEmptyBeyondEnd, beyond);
    for (int32_t count : HostileCallCounts()) odd_call("count " + std::to_string(count), kNegativeCount, count);
}

// The module is answered each hostile count when it asks HOST_PIN_COUNT.
void PinCountCases(CaseRunner& runner) {
    for (int32_t count : HostilePinCounts())
        runner.sequenceCase("HOST_PIN_COUNT answered", std::to_string(count), [count](Sequence& s) { s.hostile.pin_count = count; });
}

// Counts that end just before an output: the module is given every pin
// before it and none from it on, so that a report on a missing output is
// told apart from one on an output it has.
void PinCountsBeforeEachOutput(CaseRunner& runner) {
    // Outputs whose index is already among HostilePinCounts are skipped, since that count was
    // tried above. An output at index 4 gives the count 4, so pins 0 to 3 are given.
    const Subject& subject = runner.subject();
    for (const host::PinInfo& pin : subject.pins) {
        if (!pin.isOutput() || Contains(HostilePinCounts(), pin.index)) continue;
        const int32_t count = pin.index;
        runner.sequenceCase("HOST_PIN_COUNT answered", std::to_string(count) + ", every pin before '" + pin.name + "'",
                            [count](Sequence& s) { s.hostile.pin_count = count; });
    }
}

void NoCallbackCases(CaseRunner& runner) {
    runner.sequenceCase("no callback", "makeModule given null", [](Sequence& s) { s.hostile.no_callback = true; });
}

// Two twisted sequences, then one repeated-opens run and one crowd run, each of the last two
// taking a single seed.
void LifecycleCases(CaseRunner& runner) {
    const Subject& subject = runner.subject();
    runner.sequenceCase("open twice", "at the same rate", [](Sequence& s) {
        Action reopen;
        reopen.kind = ActionKind::kReopen;
        reopen.number = s.sample_rate;
        AddAtThreePlaces(s, reopen);
    });
    runner.sequenceCase("events and calls before the open", "one block", [](Sequence& s) { s.hostile.calls_before_open = true; });

    const int opens = runner.settings().opens;
    uint64_t seed = runner.nextSeed();
    Sequence sequence = SequenceForSeed(subject, seed, SequenceStyle::kSane, false);
    runner.announce("opens of one object", std::to_string(opens), seed);
    runner.report("opens of one object", std::to_string(opens), seed, sequence.describe(),
                  PlayRepeatedOpens(subject, sequence, opens));

    const int count = runner.settings().live_instances;
    seed = runner.nextSeed();
    std::vector<Sequence> crowd;
    for (int i = 0; i < count; ++i) {
        // Each member gets a seed of its own: seed 7 with 200 members gives seeds 7000 to 7199.
        Sequence member = SequenceForSeed(subject, seed * 1000 + static_cast<uint64_t>(i), SequenceStyle::kSane, false);
        member.sample_rate = kCrowdRate;
        member.block_size = kCrowdBlock;
        // Three blocks of 64 give 192 samples; actions at clock 192 or later are erased, since the
        // shortened sequence no longer reaches them.
        member.length = 3 * kCrowdBlock;
        member.actions.erase(std::remove_if(member.actions.begin(), member.actions.end(),
                                            [&member](const Action& a) { return a.clock >= member.length; }),
                             member.actions.end());
        crowd.push_back(member);
    }
    runner.announce("instances alive at once", std::to_string(count), seed);
    // The description reported is that of the first member only.
    runner.report("instances alive at once", std::to_string(count), seed, crowd.front().describe(),
                  PlayLiveInstances(subject, crowd));
}

// Odd event targets, types and time stamps, each placed at three places, then bursts of many
// events at one clock.
void EventCases(CaseRunner& runner) {
    const Subject& subject = runner.subject();
    const int32_t input = FirstInput(subject);
    const auto odd_event = [&runner](const std::string& kind, const std::string& value, const Action& event) {
        runner.sequenceCase(kind, value, [event](Sequence& s) { AddAtThreePlaces(s, event); });
    };
    for (int32_t target : HostileEventTargets())
        odd_event("event target", std::to_string(target), OddEvent(EV_PIN_STATUS, target, PIN_ONE_OFF, 0));
    odd_event("event target", "an output pin", OddEvent(EV_PIN_STATUS, FirstOutput(subject), PIN_STREAMING, 0));
    odd_event("event target", "past the last pin",
              OddEvent(EV_PIN_STATUS, static_cast<int32_t>(subject.pins.size()), PIN_ONE_OFF, 0));
    for (int32_t type : HostileEventTypes())
        odd_event("event type", std::to_string(type), OddEvent(type, input, PIN_ONE_OFF, 0));
    for (int32_t stamp : HostileStampOffsets()) {
        Action stamped = OddEvent(EV_PIN_STATUS, input, PIN_ONE_OFF, stamp);
        stamped.status_in_force = true;  // the status the input's data calls for
        odd_event("event time stamp", std::to_string(stamp) + " from the clock", stamped);
    }
    // 1000 and then 5000 events, all at the middle of the sequence.
    for (int32_t burst : {1000, 5000}) {
        Action action;
        action.kind = ActionKind::kEventBurst;
        action.value = burst;
        runner.sequenceCase("events at one clock", std::to_string(burst), [action](Sequence& s) {
            Action placed = action;
            placed.clock = s.length / 2;
            s.actions.push_back(placed);
            s.sortActions();
        });
    }
}

}  // namespace

// Groups whose class bit is clear are skipped without drawing seeds, so later cases' seeds depend
// on which classes are set.
void RunHostileHost(const Subject& subject, const HostileSettings& settings, CheckTally& tally) {
    CaseRunner runner(subject, settings, tally);
    const auto run = [&](HostileClass c, void (*cases)(CaseRunner&)) {
        if ((settings.classes & ClassBit(c)) != 0) cases(runner);
    };
    run(HostileClass::kRates, RateCases);
    run(HostileClass::kRates, NeighbourCases);
    run(HostileClass::kBlockSizes, BlockSizeCases);
    run(HostileClass::kCalls, CallCases);
    run(HostileClass::kPinCounts, PinCountCases);
    run(HostileClass::kNoCallback, NoCallbackCases);
    run(HostileClass::kLifecycle, LifecycleCases);
    run(HostileClass::kEvents, EventCases);
    // Last, so that every case before keeps the seed it has always had.
    run(HostileClass::kPinCounts, PinCountsBeforeEachOutput);
}

// `alone` plays the quiet sequence by itself as the reference. `beside` plays it again while
// `other` runs the neighbour. The difference is taken between alone and beside with zero
// tolerance, and the findings returned are those of beside and other, not of alone.
std::vector<Finding> PlayBesideNeighbour(const Subject& subject, const Sequence& quiet, const Sequence& neighbour,
                                         int steps, std::string* difference) {
    const PlayOptions options = OptionsFor(subject);
    SequencePlayer alone(subject, quiet, options);
    SequencePlayer beside(subject, quiet, options);
    SequencePlayer other(subject, neighbour, options);
    if (!alone.valid() || !beside.valid() || !other.valid()) return {{CheckId::kInstances, "makeModule made no module"}};
    alone.run();
    beside.open();
    bool beside_running = true, other_running = true, other_open = false;
    // Runs until both have ended; once beside has ended, other keeps stepping alone.
    for (int step = 0; beside_running || other_running; ++step) {
        if (beside_running) beside_running = beside.step();
        // With steps 3, beside takes steps 0 to 3 and other opens right after beside's fourth
        // step; it also opens when beside ends sooner.
        if (!other_open && (step >= steps || !beside_running)) {
            other.open();
            other_open = true;
        }
        if (other_open && other_running) other_running = other.step();
    }
    beside.close();
    other.close();
    *difference = FirstDifference(subject, alone.instance(), beside.instance(), 0.0f);
    std::vector<Finding> findings = beside.instance().findings();
    const auto& others = other.instance().findings();
    findings.insert(findings.end(), others.begin(), others.end());
    return findings;
}

// Every player is opened before any steps, so all instances are alive at once.
std::vector<Finding> PlayLiveInstances(const Subject& subject, const std::vector<Sequence>& sequences) {
    const PlayOptions options = OptionsFor(subject);
    std::vector<std::unique_ptr<SequencePlayer>> players;
    for (const Sequence& sequence : sequences)
        players.push_back(std::make_unique<SequencePlayer>(subject, sequence, options));
    for (auto& player : players) player->open();
    for (bool running = true; running;) {
        running = false;
        // The step comes first in the `||`, so every player still steps in each round once an
        // earlier one has reported that it is running.
        for (auto& player : players) running = player->step() || running;
    }
    std::vector<Finding> findings;
    for (auto& player : players) {
        player->close();
        const auto& own = player->instance().findings();
        findings.insert(findings.end(), own.begin(), own.end());
    }
    return findings;
}

// The length is raised to at least `opens` so that the opens again fall on distinct clocks: length
// 1000 with 4 opens puts them at 250, 500 and 750, while length 2 with 5 opens becomes length 5
// with them at 1, 2, 3 and 4.
std::vector<Finding> PlayRepeatedOpens(const Subject& subject, Sequence sequence, int opens) {
    // Every open of the object but the first is an open again, spread over
    // the sequence, each followed by every input's status.
    sequence.length = std::max<int64_t>(sequence.length, opens);
    for (int i = 1; i < opens; ++i) {
        Action reopen;
        reopen.kind = ActionKind::kReopen;
        reopen.clock = sequence.length * i / opens;
        reopen.number = sequence.sample_rate;
        sequence.actions.push_back(reopen);
    }
    sequence.sortActions();
    std::vector<Finding> findings;
    AudioPathTraffic traffic;
    {
        // The first open may fill library-wide tables for good: one play
        // before the window, then the counted one.
        PlaySequence(subject, sequence);
        // The window counts allocations and releases only while it exists; the enclosing block
        // ends it before the counts are weighed below.
        AudioPathWindow window;
        findings = PlaySequence(subject, sequence);
        traffic = window.traffic();
    }
    // (Findings themselves are memory the run keeps: only a clean run is weighed.)
    if (subject.countable.heap && findings.empty() && traffic.allocations() != traffic.releases())
        findings.push_back({CheckId::kMemory, std::to_string(opens) + " opens of one object made " +
                                                  std::to_string(traffic.allocations()) + " allocations but " +
                                                  std::to_string(traffic.releases()) + " releases by its close"});
    // A run with findings is returned without the memory check.
    return findings;
}

}  // namespace validation
