#include "thread_checks.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sequence_checks.h"
#include "sequence_player.h"

namespace validation {

namespace {

// No thread goes on before every thread has arrived: no instance processes
// while another of its library still opens.
class Gate {
public:
    explicit Gate(int expected) : m_waiting(expected) {}
    void arriveAndWait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (--m_waiting == 0) {
            m_open.notify_all();
            return;
        }
        m_open.wait(lock, [this] { return m_waiting == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    int m_waiting;
};

struct Played {
    std::vector<Finding> findings;
    int64_t calls = 0;
    bool made = false;
};

// What a conforming sequence sends besides the processing calls.
void CountTraffic(const Sequence& sequence, const std::vector<host::PinInfo>& pins, CheckTally& tally) {
    int64_t events = 0;
    int64_t queries = 0;
    for (const host::PinInfo& pin : pins)
        if (pin.isInput()) ++events;  // the first status of every input, after the open
    for (const Action& action : sequence.actions) {
        if (action.kind == ActionKind::kPinEvent) ++events;
        if (action.kind == ActionKind::kQueryProcess) ++queries;
    }
    tally.countCase(CheckId::kThreads, "process queries", queries);
    tally.countCase(CheckId::kThreads, "events", events);
}

}  // namespace

void RunThreads(const Subject& subject, const ThreadCheckSettings& settings, CheckTally& tally) {
    const int threads = settings.threads;
    // Heap traffic is counted process-wide: one thread's allocations would
    // land in another's window. The single-threaded checks count it.
    PlayOptions options = OptionsFor(subject);
    options.count_allocations = false;

    for (int round = 0; round < settings.rounds; ++round) {
        std::vector<uint64_t> seeds;
        std::vector<Sequence> sequences;
        for (int t = 0; t < threads; ++t) {
            seeds.push_back(settings.seed + static_cast<uint64_t>(round) * threads + static_cast<uint64_t>(t));
            sequences.push_back(SequenceForSeed(subject, seeds.back(), SequenceStyle::kAnything, false));
            // One rate for the round: an open at another rate while the
            // others process would rewrite the library-wide rate data.
            sequences.back().sample_rate = sequences.front().sample_rate;
        }
        {
            // The rate in force before the threads open: opens at it only read.
            SequencePlayer setter(subject, sequences.front(), options);
            setter.open();
            setter.close();
        }

        std::vector<Played> played(static_cast<size_t>(threads));
        Gate all_open(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                const Sequence& sequence = sequences[static_cast<size_t>(t)];
                SequencePlayer player(subject, sequence, options);
                player.open();
                all_open.arriveAndWait();
                if (!player.valid()) return;
                while (player.step()) {
                }
                player.close();
                Played& result = played[static_cast<size_t>(t)];
                result.made = true;
                result.findings = player.instance().findings();
                result.calls = player.instance().processingCalls();
            });
        }
        for (std::thread& worker : workers) worker.join();

        for (int t = 0; t < threads; ++t) {
            const Played& result = played[static_cast<size_t>(t)];
            const Sequence& sequence = sequences[static_cast<size_t>(t)];
            const uint64_t seed = seeds[static_cast<size_t>(t)];
            if (!result.made) {
                tally.failedWithSeed(CheckId::kThreads, "makeModule made no module", seed);
                continue;
            }
            tally.ran(CheckId::kThreads);
            CountTraffic(sequence, subject.pins, tally);
            tally.countCase(CheckId::kThreads, "processing calls", result.calls);
            const std::string where = " (" + sequence.describe() + ", thread " + std::to_string(t + 1) + " of " +
                                      std::to_string(threads) + ")";
            std::vector<bool> seen(static_cast<size_t>(CheckId::kCount), false);
            for (const Finding& finding : result.findings) {
                if (seen[static_cast<size_t>(finding.check)]) continue;  // one failure per instance and check
                seen[static_cast<size_t>(finding.check)] = true;
                tally.failedWithSeed(CheckId::kThreads, std::string(InfoOf(finding.check).name) + ": " + finding.text + where,
                                     seed);
            }
        }
    }
}

}  // namespace validation
