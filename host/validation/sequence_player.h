// Plays a Sequence on a CheckedInstance: writes the inputs' first data,
// opens, sends every input its first status event, then runs the host's
// blocks, cutting the processing calls at events, restarts and extra cuts.
// One step is one processing call with the actions before it, so two
// players can be interleaved step by step. Before each call it tells which
// outputs the module writes at their first sample alone; after it, what the
// host holds on each output should the module sleep.
#ifndef HOST_VALIDATION_SEQUENCE_PLAYER_H
#define HOST_VALIDATION_SEQUENCE_PLAYER_H

#include <memory>
#include <vector>

#include "checked_instance.h"
#include "sequence.h"
#include "validation_subject.h"

namespace validation {

struct PlayOptions {
    bool skip_cuts = false;  // calls end only at events and block ends
    bool count_allocations = false;
    const void* wavetable = nullptr;
};

class SequencePlayer {
public:
    SequencePlayer(const host::ModuleLibrary& library, const std::vector<host::PinInfo>& pins,
                   const ModuleTraits& traits, const Sequence& sequence, const PlayOptions& options);
    // The usual case: the library under validation, as its checks see it.
    SequencePlayer(const Subject& subject, const Sequence& sequence, const PlayOptions& options)
        : SequencePlayer(subject.library, subject.pins, subject.traits, sequence, options) {}

    bool valid() const { return m_instance.valid(); }
    void open();
    bool step();  // false once the sequence has run to its end
    void run();   // open, every step, close
    void close() { m_instance.close(); }

    CheckedInstance& instance() { return m_instance; }
    // The clock before which every input of the sequence is sane.
    int64_t saneUntil() const { return m_sane_until; }

private:
    void buildTimelines();
    void perform(const Action& action);
    // The status an input's data in force at `clock` calls for.
    int32_t statusInForce(int32_t pin, int64_t clock) const;
    void announceEveryInput();
    void processCall(int32_t count);
    bool firstSampleOutputsNow() const;

    const std::vector<host::PinInfo>& m_pins;
    const ModuleTraits& m_traits;
    const Sequence& m_sequence;
    PlayOptions m_options;
    CheckedInstance m_instance;
    std::vector<std::vector<Segment>> m_timelines;  // each sample input's data
    size_t m_next_action = 0;
    int64_t m_sane_until = INT64_MAX;
    bool m_opened = false;
};

InstanceSetup SetupFor(const Sequence& sequence, const PlayOptions& options);

// A sample rate that is no positive finite number, or one of the absurd
// ones (a few hertz, a million and more) no host runs at.
bool IsHostileRate(float rate);

}  // namespace validation

#endif
