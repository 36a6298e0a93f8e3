/*
 * Supplies the entropy sources that feed the sequence generator and the one-line descriptions that
 * findings carry. RandomEntropy moves a 64-bit state forward on each draw and returns the upper 32
 * bits of the mixed value. ByteEntropy packs the next four input bytes, most significant first.
 * The describe methods render PinData, Action, HostileSetup and Sequence as text;
 * Sequence::describe appends the hostile setup's parts to its own line.
 */
#include "sequence.h"

#include <algorithm>
#include <cstdio>

#include "se_abi.h"

namespace validation {

// Each draw adds a fixed increment to m_state before mixing, so the stream depends only on the
// seed and the number of draws so far, and one seed always replays the same choices.
uint32_t RandomEntropy::next() {
    // splitmix64: fast, and every seed gives a good stream.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // Only the upper half of the mixed 64-bit value is returned.
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

uint32_t ByteEntropy::next() {
    // The shift runs four times even when bytes run short, so a short tail is padded with zero low
    // bytes: with only 0x01 0x02 left, the result is 0x01020000. m_position never passes m_size.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value <<= 8;
        if (m_position < m_size) value |= m_data[m_position++];
    }
    return value;
}

std::string PinData::describe() const {
    switch (kind) {
        case kConstant: return DescribeValue(constant);
        case kStream: return stream.describe();
        case kChoice: return "list value " + std::to_string(choice);
        // An address is described only by whether it is the wavetable, not by any value.
        case kAddress: return wavetable ? "the wavetable set" : "a null address";
    }
    // Reached only by a kind value outside the enum.
    return "?";
}

std::string Action::describe() const {
    // Each snprintf below is bounded by these 96 bytes, and longer text is cut short.
    char text[96];
    switch (kind) {
        case ActionKind::kPinEvent: {
            static const char* const kStatus[] = {"PIN_STOPPED", "PIN_ONE_OFF", "PIN_STREAMING"};
            // A status from 0 to 2 is named by using it as an index into kStatus; any other status
            // prints the word "status" and then its number, so status 1000 on pin 3 gives "pin 3
            // status 1000".
            const bool known = status >= 0 && status <= 2;
            std::snprintf(text, sizeof text, "pin %d %s", static_cast<int>(pin), known ? kStatus[status] : "status");
            std::string line = text;
            if (!known) line += " " + std::to_string(status);
            // Every status but PIN_STOPPED is followed by its data, including the unknown ones.
            if (status != PIN_STOPPED) line += " with " + data.describe();
            return line;
        }
        case ActionKind::kRestart: return "restart with index " + std::to_string(value);
        case ActionKind::kQueryProcess: return "process query";
        case ActionKind::kCut: return "call cut";
        case ActionKind::kBlockEnd: return "block end";
        case ActionKind::kOddEvent:
            // With status_in_force the event carries its target's current status, so the stored
            // `status` means nothing here and is left out.
            if (status_in_force)
                std::snprintf(text, sizeof text, "event of type %d, target %d, its status, stamped %+d from the clock",
                              static_cast<int>(value), static_cast<int>(target), static_cast<int>(stamp));
            else
                std::snprintf(text, sizeof text, "event of type %d, target %d, value %d, stamped %+d from the clock",
                              static_cast<int>(value), static_cast<int>(target), static_cast<int>(status),
                              static_cast<int>(stamp));
            return text;
        case ActionKind::kOddDispatch: return "dispatcher opcode " + std::to_string(value);
        case ActionKind::kRateAndBlock:
            std::snprintf(text, sizeof text, "sample rate %g and block size %d again", static_cast<double>(number),
                          static_cast<int>(value));
            return text;
        case ActionKind::kEmptyCall: return "a processing call of 0 samples";
        case ActionKind::kReopen:
            std::snprintf(text, sizeof text, "sample rate %g and the open again", static_cast<double>(number));
            return text;
        case ActionKind::kOddCall:
            // `value` picks the OddCall and `target` supplies its offset or count; the default
            // case covers values outside the enum.
            switch (value) {
                case kEmptyAtEnd: return "a call of 0 samples at the block's end";
                case kEmptyBeyondEnd: return "a call of 0 samples " + std::to_string(target) + " past the block's end";
                case kNegativeCount: return "a call of " + std::to_string(target) + " samples";
                default: return "odd call " + std::to_string(value);
            }
        case ActionKind::kEventBurst: return std::to_string(value) + " status events at one clock";
    }
    return "?";
}

std::string HostileSetup::describe() const {
    std::string text;
    // Each part begins with ", " so the result can be appended directly to Sequence::describe's
    // line; a conforming setup gives an empty string.
    if (announced_block) text += ", block size " + std::to_string(*announced_block) + " told";
    if (pin_count) text += ", HOST_PIN_COUNT answers " + std::to_string(*pin_count);
    if (no_callback) text += ", no callback";
    if (calls_before_open) text += ", events and calls before the open";
    return text;
}

void Sequence::sortActions() {
    // A stable sort is needed because clocks are drawn independently and often repeat. Actions at
    // one clock keep the order the generator added them in, so a seed always gives the same order.
    std::stable_sort(actions.begin(), actions.end(), [](const Action& a, const Action& b) { return a.clock < b.clock; });
}

std::string Sequence::describe() const {
    char text[160];
    // With the defaults (sleep honoured, link connected), both trailing suffixes are empty
    // strings.
    std::snprintf(text, sizeof text, "%g Hz, block size %d, %lld samples from clock %u, %zu actions%s%s",
                  static_cast<double>(sample_rate), static_cast<int>(block_size), static_cast<long long>(length),
                  static_cast<unsigned>(start_clock), actions.size(), honour_sleep ? "" : ", sleep not honoured",
                  link_connected ? "" : ", link unconnected");
    return text + hostile.describe();
}

}  // namespace validation
