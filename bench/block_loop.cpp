#include "block_loop.h"

namespace bench {

namespace {
// Raw pointers for the loop: no shared_ptr or vector bounds in the timed part.
struct RawSlot {
    float** variable;
    float* ring;
};
}  // namespace

void RunBlocks(benchmark::State& state, BlockLoop loop) {
    std::vector<RawSlot> slots;
    uint32_t ring_length = kRingSamples;
    for (const StreamSlot& stream : loop.streams) {
        // The modules only read their inputs; the host's pointers are not const.
        slots.push_back({stream.variable, const_cast<float*>(stream.ring->data())});
        ring_length = static_cast<uint32_t>(stream.ring->size());
    }
    for (const StreamSlot& stream : loop.streams) {
        if (stream.ring->size() != ring_length || ring_length % static_cast<uint32_t>(loop.block) != 0 ||
            (ring_length & (ring_length - 1)) != 0) {
            state.SkipWithError("rings of one benchmark must share one power-of-two length, a multiple of the block");
            return;
        }
    }
    const uint32_t mask = ring_length - 1;
    const uint32_t block = static_cast<uint32_t>(loop.block);
    uint32_t offset = loop.ring_offset & mask;
    SEModuleRecord* const record = loop.record;
    const RawSlot* const first = slots.data();
    const RawSlot* const last = first + slots.size();

    for (auto _ : state) {
        for (const RawSlot* slot = first; slot != last; ++slot) *slot->variable = slot->ring + offset;
        record->process_entry(record->owner, 0, loop.block);
        offset = (offset + block) & mask;
    }
    state.SetItemsProcessed(state.iterations() * loop.block);
}

}  // namespace bench
