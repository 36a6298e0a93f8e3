// A sequence: everything one validation run does to one module instance.
// The sample rate and block size sent before the open, the data of every
// input at the open, and the host's actions at their sample clocks: pin
// events, restarts, process queries, extra cuts of the processing calls,
// and (strict runs) what a conforming host never sends.
#ifndef HOST_VALIDATION_SEQUENCE_H
#define HOST_VALIDATION_SEQUENCE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sequence_signal.h"

namespace validation {

// The data of one input from an event on: a constant, a stream, a list
// value or an address.
struct PinData {
    enum Kind : uint8_t { kConstant, kStream, kChoice, kAddress };
    Kind kind = kConstant;
    float constant = 0.0f;
    SeededStream stream;
    int32_t choice = 0;
    bool wavetable = false;  // kAddress: the wavetable set, else null
    bool sane = true;        // finite and inside the pin's range or list

    std::string describe() const;
};

enum class ActionKind : uint8_t {
    kPinEvent,      // the pin takes `status` and (unless PIN_STOPPED) `data`
    kRestart,       // DISPATCH_RESTART with `value`
    kQueryProcess,  // DISPATCH_QUERY_PROCESS
    kCut,           // the processing call ends here (splitting runs skip it)
    kBlockEnd,      // the host's block ends here; the next starts at offset 0
    // Strict runs only:
    kOddEvent,     // an event a conforming host does not send (type, target or status)
    kOddDispatch,  // a dispatcher opcode without meaning for the module
    kRateAndBlock, // sample rate and block size sent again after the open
    kEmptyCall,    // a processing call of no samples
    kReopen,       // sample rate (`number`) and the open again, then every input its status
    kOddCall,      // a processing call outside the block: `value` an OddCall, `target` its number
    kEventBurst,   // `value` status events at one clock, each input's status as its data stands
};

// Processing calls a conforming host never makes (kOddCall).
enum OddCall : int32_t {
    kEmptyAtEnd,      // count 0 at the block's end
    kEmptyBeyondEnd,  // count 0, `target` samples beyond the block's end
    kNegativeCount,   // count `target` (below 0) at the call's place
};

struct Action {
    int64_t clock = 0;  // samples after the sequence's first sample
    ActionKind kind = ActionKind::kCut;
    int32_t pin = -1;
    int32_t status = 0;
    PinData data;
    int32_t value = 0;      // restart index, odd opcode, odd event type
    int32_t target = 0;     // odd event target; odd call number
    int32_t stamp = 0;      // odd event: its time stamp this far from the clock
    bool status_in_force = false;  // odd event: the status its target's data calls for, not `status`
    float number = 0.0f;    // kRateAndBlock, kReopen: the rate

    std::string describe() const;
};

// How a host that breaks its side of the interface sets an instance up
// (strict runs only; the defaults are a conforming host).
struct HostileSetup {
    std::optional<int32_t> announced_block;  // the block size told, not the buffers' length
    std::optional<int32_t> pin_count;        // HOST_PIN_COUNT's answer
    bool no_callback = false;                // makeModule is given no callback
    bool calls_before_open = false;          // events and processing calls before the open

    bool conforming() const { return !announced_block && !pin_count && !no_callback && !calls_before_open; }
    std::string describe() const;
};

struct Sequence {
    uint64_t seed = 0;
    float sample_rate = 44100.0f;  // strict runs: also rates no host should send
    int32_t block_size = 1024;     // the length of the host's buffers and blocks
    HostileSetup hostile;
    uint32_t start_clock = 0;   // the host's 32-bit clock at the first sample
    bool honour_sleep = true;   // skip calls while the module sleeps
    bool link_connected = true; // what HOST_IS_CONNECTED answers
    int64_t length = 0;         // samples processed
    std::vector<PinData> initial;        // per pin; inputs only
    std::vector<int32_t> initial_status; // per pin; inputs only
    std::vector<Action> actions;         // ordered by clock

    std::string describe() const;  // one line: rate, block, length, counts
    // Puts the actions in the order of their clocks, those at one clock in
    // the order they were added.
    void sortActions();
};

// Where a generator's choices come from: a seeded generator, or the bytes of
// a fuzzer's input.
class Entropy {
public:
    virtual ~Entropy() = default;
    virtual uint32_t next() = 0;
    uint32_t below(uint32_t bound) { return bound == 0 ? 0 : next() % bound; }
    bool chance(uint32_t percent) { return below(100) < percent; }
    float unit() { return static_cast<float>(next() / 4294967296.0); }
};

class RandomEntropy : public Entropy {
public:
    explicit RandomEntropy(uint64_t seed) : m_state(seed) {}
    uint32_t next() override;

private:
    uint64_t m_state;
};

// Reads the bytes in order; once they run out, every answer is 0, which
// makes every choice its first option and ends the sequence soon.
class ByteEntropy : public Entropy {
public:
    ByteEntropy(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t next() override;

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

}  // namespace validation

#endif
