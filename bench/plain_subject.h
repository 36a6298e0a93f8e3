// A routine of the benchmark program itself, a limit or a peer, reached the
// way the host reaches a module's routine: a plain entry in a record of its
// own, called with (start offset, sample count) on host-owned buffers. So the
// limits and the peers go through the very loop the modules go through.
#ifndef BENCH_PLAIN_SUBJECT_H
#define BENCH_PLAIN_SUBJECT_H

#include <cstdint>
#include <memory>
#include <vector>

#include "block_loop.h"
#include "catalogue.h"
#include "se_abi.h"
#include "signals.h"

namespace bench {

class PlainSubject {
public:
    virtual ~PlainSubject() = default;
    PlainSubject(const PlainSubject&) = delete;
    PlainSubject& operator=(const PlainSubject&) = delete;

    BlockLoop loop();

protected:
    PlainSubject(ProcessEntry entry, int32_t block);
    // Points `*variable` at `ring`'s blocks in the timed loop.
    void stream(float** variable, Ring ring);
    // A host-owned output buffer of one block.
    float* output();
    int32_t block() const { return m_block; }

private:
    SEModuleRecord m_record{};
    std::vector<StreamSlot> m_streams;
    std::vector<std::unique_ptr<std::vector<float>>> m_outputs;
    int32_t m_block;
};

// Gives a subject class the plain entry the loop calls: like the modules'
// trampolines, it forwards (start, count) to `Derived::Process`, inlined.
template <class Derived>
class PlainRoutine : public PlainSubject {
protected:
    explicit PlainRoutine(int32_t block) : PlainSubject(&Entry, block) {}

private:
    static void SE_CALL Entry(void* owner, int32_t start, int32_t count) {
        static_cast<Derived*>(static_cast<PlainSubject*>(owner))->Process(start, count);
    }
};

// Registers a subject class (a limit, floor or peer) as a task: each
// benchmark builds one for its block size and times it. `compared_with`: the
// limit it is set against, or empty.
template <class Subject>
void AddPlainTask(const std::string& name, Role role, const std::string& compared_with = "") {
    AddTask({name, role, "", compared_with, [](benchmark::State& state, int32_t block) {
                 Subject subject(block);
                 RunBlocks(state, subject.loop());
             }});
}

}  // namespace bench

#endif
