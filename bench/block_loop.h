// The one timed loop that every benchmark runs: module routines, limits and
// peers alike.
//
// Each iteration is one host block: the host points every streaming input at
// the block's slice of its pre-generated ring (as a host points an input at
// the buffer its source module has just written), then calls the record's
// current `process_entry` with start offset 0 and the block's sample count.
// The entry is read from the record in every iteration, as the host does,
// so a routine that switches itself (the delay settling) is followed.
#ifndef BENCH_BLOCK_LOOP_H
#define BENCH_BLOCK_LOOP_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "se_abi.h"
#include "signals.h"

namespace bench {

// One streaming input: the variable holding the input's buffer address, and
// the ring its blocks come from.
struct StreamSlot {
    float** variable;
    Ring ring;
};

struct BlockLoop {
    SEModuleRecord* record = nullptr;
    std::vector<StreamSlot> streams;  // every ring of one loop has the same length
    int32_t block = 0;
    uint32_t ring_offset = 0;  // where the first timed block starts in the rings
};

// Times `loop` for the benchmark's iterations and reports samples processed.
void RunBlocks(benchmark::State& state, BlockLoop loop);

}  // namespace bench

#endif
