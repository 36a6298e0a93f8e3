/*
 * Checks a library's object lifecycle and instances run side by side. CheckLifecycle runs one
 * audio and one GUI cycle, then repeats both inside a heap-counting window and fails when later
 * cycles allocate and release different counts. CheckSeveralInstances opens at least two
 * random-sequence players, steps them in turn until none has more, closes them, and reports each
 * instance's findings with its index and sequence.
 */
#include "lifecycle_checks.h"

#include <memory>

#include "audio_path_counter.h"
#include "sequence_checks.h"
#include "sequence_player.h"

namespace validation {

namespace {

// The GUI record's dispatcher takes the GUI record where the audio side's
// takes its own.
intptr_t GuiDispatch(SEGuiRecord* record, int32_t opcode, int32_t index) {
    // The GUI record is cast to the module record type the dispatcher is declared with.
    return record->dispatcher(reinterpret_cast<SEModuleRecord*>(record), opcode, index, 0, nullptr, 0.0f);
}
void CloseGui(SEGuiRecord* record) { GuiDispatch(record, 1, 0); }

// One audio object: created, given a rate and block size, opened, told its
// pins' first values, one block processed, closed.
void AudioCycle(const Subject& subject, RandomEntropy& entropy, CheckTally& tally, uint64_t seed) {
    Sequence sequence = SequenceForSeed(subject, seed, SequenceStyle::kSane, false);
    // With the actions dropped and the length set to one block, a cycle plays exactly one block.
    sequence.actions.clear();
    sequence.length = sequence.block_size;
    PlayOptions options;
    options.wavetable = subject.wavetable;
    SequencePlayer player(subject, sequence, options);
    if (!player.valid()) {
        tally.failed(CheckId::kLifecycle, "makeModule made no audio object");
        return;
    }
    // When chance(90) is false, run is skipped and the player is destroyed without playing.
    if (entropy.chance(90)) player.run();
    for (const Finding& finding : player.instance().findings())
        tally.failedWithSeed(CheckId::kLifecycle, InfoOf(finding.check).name + std::string(": ") + finding.text, seed);
}

void GuiCycle(const Subject& subject, RandomEntropy& entropy, CheckTally& tally) {
    // Made with host value 7, which the record check below expects back.
    auto* record = static_cast<SEGuiRecord*>(subject.library.makeModule()(0, MODULE_KIND_GUI, nullptr, 7));
    if (record == nullptr) {
        tally.failed(CheckId::kLifecycle, "makeModule made no GUI object");
        return;
    }
    if (record->magic != kGuiRecordMagic || record->version != 1 || record->host_value != 7)
        tally.failed(CheckId::kLifecycle, "the GUI record does not read magic, 1, host value");
    GuiDispatch(record, 0, 1);  // GuiOpen
    // GUI opcodes without meaning for these modules answer 0 (10 answers false).
    const int32_t opcodes[] = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 40, -1};
    for (int i = 0; i < 3; ++i) {
        // Three opcodes are picked with repeats allowed; the count comes from sizeof, so the list
        // can grow.
        const int32_t opcode = opcodes[entropy.below(sizeof opcodes / sizeof opcodes[0])];
        if (GuiDispatch(record, opcode, 0) != 0)
            tally.failed(CheckId::kLifecycle, "GUI opcode " + std::to_string(opcode) + " did not answer 0");
    }
    CloseGui(record);
}

}  // namespace

void CheckLifecycle(const Subject& subject, int cycles, uint64_t seed, CheckTally& tally) {
    RandomEntropy entropy(seed * 7919 + 17);
    // The first cycle may fill library-wide tables for good; every later one
    // must give back all it takes.
    AudioCycle(subject, entropy, tally, seed);
    GuiCycle(subject, entropy, tally);
    AudioPathTraffic traffic;
    {
        // Only traffic inside this window counts, so the first cycles above stay outside it; the
        // window closes at the brace after traffic is read.
        AudioPathWindow window;
        for (int i = 1; i < cycles; ++i) {
            AudioCycle(subject, entropy, tally, seed + static_cast<uint64_t>(i));
            GuiCycle(subject, entropy, tally);
        }
        traffic = window.traffic();
    }
    tally.ran(CheckId::kLifecycle, cycles);
    // Compared only when heap traffic is countable; with cycles 5 the message reports 4 cycles,
    // the ones in the window, and with cycles 1 none run there.
    if (subject.countable.heap && traffic.allocations() != traffic.releases())
        tally.failed(CheckId::kLifecycle, std::to_string(cycles - 1) + " cycles made " +
                                              std::to_string(traffic.allocations()) + " allocations but " +
                                              std::to_string(traffic.releases()) + " releases");
}

void CheckSeveralInstances(const Subject& subject, int rounds, uint64_t seed, CheckTally& tally) {
    for (int round = 0; round < rounds; ++round) {
        const uint64_t round_seed = seed + static_cast<uint64_t>(round);
        RandomEntropy entropy(round_seed * 104729 + 3);
        const int count = 2 + static_cast<int>(entropy.below(5));
        std::vector<Sequence> sequences;
        for (int i = 0; i < count; ++i)
            sequences.push_back(SequenceForSeed(subject, round_seed * 16 + static_cast<uint64_t>(i), SequenceStyle::kAnything, false));
        std::vector<std::unique_ptr<SequencePlayer>> players;
        PlayOptions options;
        options.count_allocations = subject.counting;
        options.wavetable = subject.wavetable;
        for (const Sequence& sequence : sequences)
            players.push_back(std::make_unique<SequencePlayer>(subject, sequence, options));
        // Every instance opens before any processes, each at its own rate.
        for (auto& player : players) player->open();
        bool running = true;
        while (running) {
            running = false;
            // step comes first in the ||, so every player is stepped on each pass even once
            // running is true.
            for (auto& player : players) running = player->step() || running;
        }
        for (auto& player : players) player->close();
        tally.ran(CheckId::kInstances);
        // Findings are read after every player has closed, so those from the close are included.
        for (size_t i = 0; i < players.size(); ++i)
            for (const Finding& finding : players[i]->instance().findings())
                tally.failedWithSeed(CheckId::kInstances,
                                     InfoOf(finding.check).name + std::string(": ") + finding.text + " (instance " +
                                         std::to_string(i) + " of " + std::to_string(count) + ", " +
                                         sequences[i].describe() + ")",
                                     round_seed);
    }
}

}  // namespace validation
