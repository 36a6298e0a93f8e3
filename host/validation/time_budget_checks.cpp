#include "time_budget_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sequence_checks.h"
#include "sequence_player.h"

namespace validation {

namespace {

// A call is slow when it takes this many times the typical call of its
// length, and this much longer in absolute terms: a wait worth the name, far
// above what caches, page faults and a module's own rare heavy calls make of
// a call (the delay line's first pass over fresh memory is some 30 times its
// typical call), and above what a loaded machine adds to a long call, which
// sits through more of the scheduler's slices than a short one.
constexpr double kSlowRatio = 200.0;
constexpr double kSlowExcessSeconds = 2e-3;
// Plays of a sequence in which a call must be slow (the first included).
constexpr int kPlays = 3;
// Calls of a length class needed before its typical call means anything.
constexpr size_t kTypicalSample = 5;

struct TimedCall {
    int32_t start;  // in the block
    int32_t count;
    int64_t clock;
    double seconds;
    bool after_event;  // events or a restart at its first clock
};

// Calls of 2^k to 2^(k+1) - 1 samples form one length class.
int LengthClass(int32_t count) {
    int length_class = 0;
    while (count > 1) {
        count >>= 1;
        ++length_class;
    }
    return length_class;
}

std::vector<TimedCall> PlayTimed(const Subject& subject, const Sequence& sequence) {
    std::vector<TimedCall> calls;
    std::vector<int64_t> event_clocks;
    for (const Action& action : sequence.actions)
        if (action.kind == ActionKind::kPinEvent || action.kind == ActionKind::kRestart)
            event_clocks.push_back(action.clock);
    SequencePlayer player(subject, sequence, OptionsFor(subject));
    if (!player.valid()) return calls;
    calls.reserve(4096);
    player.open();
    CheckedInstance& instance = player.instance();
    bool more = true;
    while (more) {
        const int64_t calls_before = instance.processingCalls();
        const int64_t clock = instance.clock();
        more = player.step();
        if (instance.processingCalls() == calls_before) continue;  // asleep: no call made
        const auto count = static_cast<int32_t>(instance.clock() - clock);
        const bool after_event = std::find(event_clocks.begin(), event_clocks.end(), clock) != event_clocks.end();
        calls.push_back({instance.blockPosition() - count, count, clock, instance.lastCallSeconds(), after_event});
    }
    player.close();
    return calls;
}

// The median time of each length class with enough calls.
std::map<int, double> TypicalTimes(const std::vector<TimedCall>& calls) {
    std::map<int, std::vector<double>> by_class;
    for (const TimedCall& call : calls)
        if (call.count > 0) by_class[LengthClass(call.count)].push_back(call.seconds);
    std::map<int, double> typical;
    for (auto& [length_class, times] : by_class) {
        if (times.size() < kTypicalSample) continue;
        std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
        typical[length_class] = times[times.size() / 2];
    }
    return typical;
}

// The ratio of each slow call to its class's typical time, by call number.
// The first call after the open (its first touch of memory) and the calls
// that start where events or a restart came are never judged: what an event
// asks for may be done in the next call (a delay line cleared on a gate, all
// of it at once), and that is work, not a wait.
std::map<size_t, double> SlowCalls(const std::vector<TimedCall>& calls) {
    const std::map<int, double> typical = TypicalTimes(calls);
    std::map<size_t, double> slow;
    for (size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].count <= 0 || calls[i].after_event) continue;
        const auto found = typical.find(LengthClass(calls[i].count));
        if (found == typical.end()) continue;
        const double usual = std::max(found->second, 1e-9);
        if (calls[i].seconds >= kSlowRatio * usual && calls[i].seconds - usual >= kSlowExcessSeconds)
            slow[i] = calls[i].seconds / usual;
    }
    return slow;
}

std::string Microseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    return text;
}

}  // namespace

void RunTimeBudget(const Subject& subject, const TimeBudgetSettings& settings, CheckTally& tally) {
    for (int i = 0; i < settings.count; ++i) {
        const uint64_t seed = settings.seed + static_cast<uint64_t>(i);
        const Sequence sequence = SequenceForSeed(subject, seed, SequenceStyle::kAnything, false);
        std::vector<TimedCall> first = PlayTimed(subject, sequence);
        tally.ran(CheckId::kTimeBudget);
        std::map<size_t, double> slow = SlowCalls(first);
        // Only a call slow in every play counts: the same sequence makes the
        // same calls each time.
        for (int play = 1; play < kPlays && !slow.empty(); ++play) {
            const std::vector<TimedCall> again = PlayTimed(subject, sequence);
            if (again.size() != first.size()) {  // another course: nothing to compare call by call
                slow.clear();
                break;
            }
            const std::map<size_t, double> slow_again = SlowCalls(again);
            for (auto call = slow.begin(); call != slow.end();) {
                const auto found = slow_again.find(call->first);
                if (found == slow_again.end()) {
                    call = slow.erase(call);
                } else {
                    call->second = std::min(call->second, found->second);
                    ++call;
                }
            }
        }
        if (slow.empty()) continue;
        const auto& [index, ratio] = *slow.begin();
        const TimedCall& call = first[index];
        const std::string where = "call [" + std::to_string(call.start) + ", " + std::to_string(call.start + call.count) +
                                  ") at clock " + std::to_string(call.clock);
        tally.failedWithSeed(CheckId::kTimeBudget,
                             where + ": " + std::to_string(call.count) + " samples in " + Microseconds(call.seconds) +
                                 ", " + std::to_string(static_cast<int>(ratio)) +
                                 " times the module's typical call of that length (" +
                                 Microseconds(call.seconds / ratio) + " or less), in each of " +
                                 std::to_string(kPlays) + " plays (" + std::to_string(slow.size()) +
                                 " such call(s); " + sequence.describe() + ")",
                             seed);
    }
}

}  // namespace validation
