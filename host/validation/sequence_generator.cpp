/*
 * Builds one random Sequence from an Entropy, a module's pins and traits, and generator settings.
 * At construction Generator collects the pin rules for the style, the input pin indices, and each
 * pin's parsed choice list. generate then draws, in a fixed order, the rate, block size, hostile
 * setup (strict runs only), length, start clock, flags, each input's initial data and status, and
 * a random number of actions, and finally sorts the actions by clock. Every choice comes from the
 * one entropy stream in this order, so a change in the order or number of draws changes everything
 * a seed gives after that point. The free functions supply the fixed lists of typical and hostile
 * values and a pin's sane range.
 */
#include "sequence_generator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hostile_rates.h"
#include "pin_list.h"
#include "pin_text.h"

namespace validation {

namespace {

// The first match wins. Rule sets are searched in the order they were pushed, so for one pin a
// comparable rule takes precedence over a splitting rule.
const PinRule* FindRule(const std::vector<const std::vector<PinRule>*>& rule_sets, int32_t pin) {
    for (const auto* rules : rule_sets)
        for (const PinRule& rule : *rules)
            if (rule.pin == pin) return &rule;
    return nullptr;
}

class Generator {
public:
    Generator(Entropy& entropy, const std::vector<host::PinInfo>& pins, const ModuleTraits& traits,
              const GeneratorSettings& settings)
        : m_entropy(entropy), m_pins(pins), m_traits(traits), m_settings(settings) {
        // Sane and anything styles get no rules. Comparable runs get the comparable rules, and
        // splittable runs get those followed by the splitting rules.
        if (settings.style == SequenceStyle::kComparable || settings.style == SequenceStyle::kSplittable)
            m_rules.push_back(&traits.comparable_rules);
        if (settings.style == SequenceStyle::kSplittable) m_rules.push_back(&traits.splitting_rules);
        for (const host::PinInfo& pin : pins) {
            if (pin.isInput()) m_inputs.push_back(pin.index);
            // One entry per pin, empty for pins that are not DT_CHOICE. pickData and pickChoice
            // index both m_pins and m_lists by a pin's index.
            m_lists.push_back(pin.datatype == DT_CHOICE ? host::ParseChoiceList(pin.value_list)
                                                        : std::vector<host::ChoiceEntry>{});
        }
    }

    Sequence generate() {
        Sequence sequence;
        sequence.sample_rate = pickRate();
        sequence.block_size = pickBlockSize();
        if (m_settings.strict) pickHostileSetup(sequence);
        const int64_t block = sequence.block_size;
        // The length is 1 to 10 whole blocks plus up to one block less a sample: with block 1024
        // and draws 2 and 100, it is 1024·3+100 = 3172.
        sequence.length = block * (1 + m_entropy.below(10)) + m_entropy.below(static_cast<uint32_t>(block));
        // Short results are redrawn in 256..1279. With block 16 and draws 0 and 5, the length is
        // 21, which is replaced. Only in this case does the extra draw happen.
        if (sequence.length < 256) sequence.length = 256 + m_entropy.below(1024);
        sequence.start_clock = pickStartClock(sequence.length);
        const bool splittable = m_settings.style == SequenceStyle::kSplittable;
        // A sleeping module's outputs are held by the host from the end of the
        // call that asked; where that call ends depends on the splitting.
        sequence.honour_sleep = m_entropy.chance(50) && !splittable;
        sequence.link_connected = !m_entropy.chance(8);
        // The kSane style forces every value sane without a draw. Otherwise half the sequences are
        // all sane, and the rest make each value sane with 70% chance (wantSane).
        m_all_sane = m_settings.style == SequenceStyle::kSane || m_entropy.chance(50);

        sequence.initial.resize(m_pins.size());
        // Pins that are not inputs keep PIN_ONE_OFF and default data. Both vectors have one entry
        // per pin.
        sequence.initial_status.assign(m_pins.size(), PIN_ONE_OFF);
        for (int32_t pin : m_inputs) {
            sequence.initial[pin] = pickData(pin);
            sequence.initial_status[pin] = pickStatus(pin, sequence.initial[pin]);
        }

        // The count is drawn in 0..max_actions inclusive, so a sequence may have no actions.
        const int count = static_cast<int>(m_entropy.below(static_cast<uint32_t>(m_settings.max_actions) + 1));
        for (int i = 0; i < count; ++i) {
            Action action;
            // Clocks lie in [0, length) and are drawn independently, hence the sort at the end.
            action.clock = m_entropy.below(static_cast<uint32_t>(sequence.length));
            const uint32_t roll = m_entropy.below(100);
            // The roll bands are: 0–67 a pin event, 68–81 a cut, 82–85 a restart, 86–88 a process
            // query, 89–92 a block end, and the rest an odd action. With no inputs, rolls below 68
            // fall through to a cut. Splittable runs turn block-end and odd rolls into cuts, as do
            // non-strict runs for odd rolls.
            if (roll < 68 && !m_inputs.empty()) {
                action.kind = ActionKind::kPinEvent;
                action.pin = m_inputs[m_entropy.below(static_cast<uint32_t>(m_inputs.size()))];
                action.data = pickData(action.pin);
                action.status = pickStatus(action.pin, action.data);
            } else if (roll < 82) {
                action.kind = ActionKind::kCut;
            } else if (roll < 86) {
                action.kind = ActionKind::kRestart;
                static const int32_t kIndices[] = {0, 1, 3, -5, 0x7FFFFFFF, -0x7FFFFFFF - 1};
                action.value = kIndices[m_entropy.below(6)];
            } else if (roll < 89) {
                action.kind = ActionKind::kQueryProcess;
            } else if (roll < 93 && !splittable) {
                action.kind = ActionKind::kBlockEnd;
            } else if (m_settings.strict && !splittable) {
                pickOddAction(action, sequence);
            } else {
                action.kind = ActionKind::kCut;
            }
            sequence.actions.push_back(action);
        }
        sequence.sortActions();
        return sequence;
    }

private:
    float pickRate() {
        const auto& rates = TypicalSampleRates();
        // Eighty percent of rates come from the typical list; the rest are whole numbers from the
        // sane range, both ends included.
        if (m_entropy.chance(80)) return rates[m_entropy.below(static_cast<uint32_t>(rates.size()))];
        constexpr auto kLowest = static_cast<uint32_t>(host::kLowestSaneRateHz);
        constexpr auto kHighest = static_cast<uint32_t>(host::kHighestSaneRateHz);
        return static_cast<float>(kLowest + m_entropy.below(kHighest - kLowest + 1));
    }
    int32_t pickBlockSize() {
        const auto& sizes = TypicalBlockSizes();
        if (m_entropy.chance(80)) return sizes[m_entropy.below(static_cast<uint32_t>(sizes.size()))];
        // A size outside the typical list is drawn uniformly from 1..4096.
        return static_cast<int32_t>(1 + m_entropy.below(4096));
    }
    uint32_t pickStartClock(int64_t length) {
        // The host's clock is 32 bits and wraps; modules must not care.
        const uint32_t roll = m_entropy.below(100);
        const auto back = static_cast<uint32_t>(m_entropy.below(static_cast<uint32_t>(length) + 1));
        // 60% start at 0 and 15% at any 32-bit value. 15% start `back` samples before 0x80000000,
        // so that value is passed `back` samples in. 10% wrap to 0 after `back` samples: with back
        // 300 the start is 2^32−300. `back` lies in 0..length, so the crossing falls inside the
        // sequence or at its end.
        if (roll < 60) return 0;
        if (roll < 75) return m_entropy.next();
        if (roll < 90) return 0x80000000u - back;
        return 0u - back;
    }

    // In an all-sane sequence this returns without drawing.
    bool wantSane() { return m_all_sane || m_entropy.chance(70); }

    PinData pickData(int32_t pin) {
        const host::PinInfo& info = m_pins[pin];
        const PinRule* rule = FindRule(m_rules, pin);
        PinData data;
        // The wavetable pin, and any address pin, gets an address. Only the wavetable pin can be
        // given the wavetable, and only when the subject has one and an 85% chance passes;
        // otherwise the address is null.
        if (pin == m_traits.wavetable_pin || info.datatype == DT_ADDRESS) {
            data.kind = PinData::kAddress;
            data.wavetable = pin == m_traits.wavetable_pin && m_settings.wavetable_available && m_entropy.chance(85);
            return data;
        }
        // Every remaining pin that is not DT_FSAMPLE takes the choice path, including pins without
        // a choice list.
        if (info.datatype != DT_FSAMPLE) return pickChoice(pin, rule);
        // A fixed value is used as is and keeps the default `sane`.
        if (rule != nullptr && rule->kind == PinRule::kFixedValue) {
            data.constant = rule->value;
            return data;
        }
        const ValueRange range = SaneRangeOf(info, m_traits);
        // In splittable runs, a pin listed in read_once_per_call never gets a stream, only a
        // constant.
        const bool held = m_settings.style == SequenceStyle::kSplittable && Contains(m_traits.read_once_per_call, pin);
        data.sane = wantSane();
        // wantSane is drawn before the stream chance, so a constant pin also consumes that draw.
        if (!held && m_entropy.chance(40)) {
            data.kind = PinData::kStream;
            data.stream.seed = m_entropy.next();
            if (data.sane) {
                static const SignalKind kSane[] = {SignalKind::kNoise, SignalKind::kSine, SignalKind::kSteps};
                data.stream.kind = kSane[m_entropy.below(3)];
                data.stream.low = range.low;
                data.stream.high = range.high;
            } else {
                static const SignalKind kWild[] = {SignalKind::kSpecial, SignalKind::kAnyBits, SignalKind::kNoise};
                data.stream.kind = kWild[m_entropy.below(3)];
                // Wild streams are bounded at ±1e30 rather than by the pin's range.
                data.stream.low = -1e30f;
                data.stream.high = 1e30f;
            }
            return data;
        }
        data.constant = data.sane ? saneConstant(range) : wildConstant(range);
        return data;
    }

    float saneConstant(const ValueRange& range) {
        // 65% of sane constants are uniform in [low, high]; the rest are edge values. An edge
        // value outside the range falls back to low: for range [1, 10], 0.0f, -0.0f and the
        // denormals all give 1.
        if (m_entropy.chance(65)) return range.low + (range.high - range.low) * m_entropy.unit();
        const float kEdges[] = {range.low, range.high, 0.0f, -0.0f, 1e-40f, -1e-40f, 0.5f * (range.low + range.high)};
        const float value = kEdges[m_entropy.below(7)];
        if (value >= range.low && value <= range.high) return value;
        return range.low;
    }

    float wildConstant(const ValueRange& range) {
        const uint32_t roll = m_entropy.below(100);
        // Half of the wild constants come from SpecialValue applied to raw bits. The rest lie
        // outside the range by 0.1% to 400.1% of its span. The span is at least 1e-3, so even a
        // single-point range is left: for [0, 1] with unit 0.5 and a roll of 60, the value is 1 +
        // (0.001 + 2) = 3.001.
        if (roll < 50) return SpecialValue(m_entropy.next());
        const float span = std::max(range.high - range.low, 1e-3f);
        if (roll < 75) return range.high + span * (0.001f + 4.0f * m_entropy.unit());
        return range.low - span * (0.001f + 4.0f * m_entropy.unit());
    }

    PinData pickChoice(int32_t pin, const PinRule* rule) {
        PinData data;
        data.kind = PinData::kChoice;
        const auto& list = m_lists[pin];
        // A fixed choice is returned without being checked against the list, and it keeps the
        // default `sane`.
        if (rule != nullptr && rule->kind == PinRule::kFixedChoice) {
            data.choice = rule->choice;
            return data;
        }
        // Up to eight tries are made to avoid a kAvoidChoice value. A pin without a list always
        // takes the wild branch and ends marked not sane, with low and high both 0.
        for (int attempt = 0; attempt < 8; ++attempt) {
            data.sane = list.empty() || wantSane();
            if (data.sane && !list.empty()) {
                data.choice = list[m_entropy.below(static_cast<uint32_t>(list.size()))].value;
            } else {
                const uint32_t roll = m_entropy.below(100);
                const int32_t low = list.empty() ? 0 : list.front().value;
                const int32_t high = list.empty() ? 0 : list.back().value;
                // The cast keeps a raw draw within -32768..32767.
                if (roll < 40) data.choice = static_cast<int16_t>(m_entropy.next());
                else if (roll < 70) data.choice = high + 1 + static_cast<int32_t>(m_entropy.below(3));
                else if (roll < 90) data.choice = low - 1 - static_cast<int32_t>(m_entropy.below(3));
                else data.choice = m_entropy.chance(50) ? 32767 : -32768;
                data.sane = false;
                // A wild value that happens to be in the list counts as sane.
                for (const host::ChoiceEntry& entry : list) data.sane = data.sane || entry.value == data.choice;
            }
            if (rule == nullptr || rule->kind != PinRule::kAvoidChoice || rule->choice != data.choice) break;
        }
        if (rule != nullptr && rule->kind == PinRule::kAvoidChoice && rule->choice == data.choice) {
            // If all eight tries hit the avoided value, the list's first value is taken (0 for an
            // empty list) and marked sane.
            data.choice = list.empty() ? 0 : list.front().value;
            data.sane = true;
        }
        return data;
    }

    int32_t pickStatus(int32_t pin, PinData& data) {
        (void)pin;
        // Streams are always PIN_STREAMING, and no status roll is drawn for them.
        if (data.kind == PinData::kStream) return PIN_STREAMING;
        const uint32_t roll = m_entropy.below(100);
        // In strict runs, rolls 0–3 give a status outside the three defined ones, so PIN_STOPPED
        // comes only from rolls 4–11; non-strict runs get PIN_STOPPED from rolls 0–11.
        if (m_settings.strict && roll < 4) {
            static const int32_t kOdd[] = {3, -1, 0x7FFFFFFF, 1000};
            return kOdd[m_entropy.below(4)];
        }
        if (roll < 12) return PIN_STOPPED;
        if (roll < 20) return PIN_STREAMING;  // a stream that happens to stand still
        return PIN_ONE_OFF;
    }

    // A rate no host should send: at the open (strict sequences) or again later.
    float pickHostileRate() {
        const auto& rates = HostileSampleRates();
        return rates[m_entropy.below(static_cast<uint32_t>(rates.size()))];
    }

    bool allows(HostileClass c) const { return (m_settings.hostile_classes & ClassBit(c)) != 0; }

    void pickHostileSetup(Sequence& sequence) {
        // Each part of the setup is independent, and its chance is drawn before its class is
        // tested. A disallowed class therefore still consumes the chance draw but not the value
        // draws after it.
        if (m_entropy.chance(12) && allows(HostileClass::kRates)) sequence.sample_rate = pickHostileRate();
        HostileSetup& hostile = sequence.hostile;
        if (m_entropy.chance(10) && allows(HostileClass::kBlockSizes))
            hostile.announced_block = pickHostileBlockSize(sequence.block_size);
        if (m_entropy.chance(5) && allows(HostileClass::kPinCounts)) {
            const auto& counts = HostilePinCounts();
            hostile.pin_count = counts[m_entropy.below(static_cast<uint32_t>(counts.size()))];
        }
        hostile.no_callback = m_entropy.chance(3) && allows(HostileClass::kNoCallback);
        hostile.calls_before_open = m_entropy.chance(5) && allows(HostileClass::kLifecycle);
    }

    int32_t pickHostileBlockSize(int32_t buffer_length) {
        const auto& sizes = HostileBlockSizes();
        const uint32_t pick = m_entropy.below(static_cast<uint32_t>(sizes.size()) + 1);
        // Beyond the list: less than the buffers hold, so that the calls' counts exceed it.
        if (pick == sizes.size()) return std::max<int32_t>(1, buffer_length / 2);
        return sizes[pick];
    }

    void pickOddAction(Action& action, const Sequence& sequence) {
        // The roll bands are: 0–29 an odd event, 30–44 a dispatcher opcode, 45–52 rate and block
        // again, 53–59 an empty call, 60–71 a reopen, 72–89 an odd call, and 90–99 an event burst.
        // A disallowed class turns the action into a cut only after its values are drawn. Opcodes,
        // rate and block, and empty calls are kept whatever the classes.
        const uint32_t roll = m_entropy.below(100);
        if (roll < 30) {
            pickOddEvent(action);
            if (!allows(HostileClass::kEvents)) action.kind = ActionKind::kCut;
        } else if (roll < 45) {
            action.kind = ActionKind::kOddDispatch;
            static const int32_t kOpcodes[] = {4, 5, 9, 11, 12, 14, 15, 100, -1, 0x7FFFFFFF};
            action.value = kOpcodes[m_entropy.below(10)];
        } else if (roll < 53) {
            action.kind = ActionKind::kRateAndBlock;
            action.number = pickRate();
            // The resent block size is drawn in 1..block_size.
            action.value = 1 + static_cast<int32_t>(m_entropy.below(static_cast<uint32_t>(sequence.block_size)));
        } else if (roll < 60) {
            action.kind = ActionKind::kEmptyCall;
        } else if (roll < 72) {
            action.kind = ActionKind::kReopen;
            // Again at the same rate (a double open), at another, or at one no host should send.
            const uint32_t which = m_entropy.below(3);
            // which = 0 reopens at the current rate, 1 at a typical or sane-range rate, and 2 at a
            // hostile rate.
            action.number = which == 0 ? sequence.sample_rate : which == 1 ? pickRate() : pickHostileRate();
            if (!allows(HostileClass::kLifecycle) || (which == 2 && !allows(HostileClass::kRates)))
                action.kind = ActionKind::kCut;
        } else if (roll < 90) {
            pickOddCall(action);
            if (!allows(HostileClass::kCalls)) action.kind = ActionKind::kCut;
        } else {
            action.kind = ActionKind::kEventBurst;
            // A burst has 1000 to 5000 status events.
            action.value = 1000 + static_cast<int32_t>(m_entropy.below(4001));
            if (!allows(HostileClass::kEvents)) action.kind = ActionKind::kCut;
        }
    }

    void pickOddEvent(Action& action) {
        action.kind = ActionKind::kOddEvent;
        // Unknown types, and a data event the module may ignore, in the order
        // the sequences have always drawn them.
        static const std::vector<int32_t> types = [] {
            // Built once per process: the hostile types with EV_DATA inserted at position 1.
            std::vector<int32_t> all = HostileEventTypes();
            all.insert(all.begin() + 1, EV_DATA);
            return all;
        }();
        action.value = types[m_entropy.below(static_cast<uint32_t>(types.size()))];
        // Target (0..pins+3) and status (0..3) are always drawn. The rolls below may then
        // overwrite type, target and status. A roll of 65 or more, or one from 40 to 64 when there
        // are no inputs, keeps these drawn values.
        action.target = static_cast<int32_t>(m_entropy.below(static_cast<uint32_t>(m_pins.size()) + 4));
        action.status = static_cast<int32_t>(m_entropy.below(4));
        const uint32_t roll = m_entropy.below(100);
        if (roll < 40) {
            // A status event on an output pin, beyond the last pin, or at a
            // negative or huge index.
            action.value = EV_PIN_STATUS;
            action.status = 1 + static_cast<int32_t>(m_entropy.below(2));
            std::vector<int32_t> outputs;
            for (const host::PinInfo& pin : m_pins)
                if (pin.isOutput()) outputs.push_back(pin.index);
            const auto& targets = HostileEventTargets();
            // If there are outputs, 40% of these events target one. Of the rest, half target one
            // of the three indices just past the last pin and half target a hostile index.
            if (!outputs.empty() && m_entropy.chance(40))
                action.target = outputs[m_entropy.below(static_cast<uint32_t>(outputs.size()))];
            else if (m_entropy.chance(50))
                action.target = static_cast<int32_t>(m_pins.size() + m_entropy.below(3));
            else
                action.target = targets[m_entropy.below(static_cast<uint32_t>(targets.size()))];
        } else if (roll < 65 && !m_inputs.empty()) {
            // A status event for an input, stamped away from the clock.
            action.value = EV_PIN_STATUS;
            action.target = m_inputs[m_entropy.below(static_cast<uint32_t>(m_inputs.size()))];
            action.status_in_force = true;
            const auto& stamps = HostileStampOffsets();
            action.stamp = stamps[m_entropy.below(static_cast<uint32_t>(stamps.size()))];
        }
    }

    void pickOddCall(Action& action) {
        action.kind = ActionKind::kOddCall;
        // The value is an OddCall in 0..2. kEmptyAtEnd needs no target and keeps 0.
        action.value = static_cast<int32_t>(m_entropy.below(3));
        if (action.value == kEmptyBeyondEnd) {
            const auto& beyond = HostileEmptyCallOffsets();
            action.target = beyond[m_entropy.below(static_cast<uint32_t>(beyond.size()))];
        } else if (action.value == kNegativeCount) {
            const auto& counts = HostileCallCounts();
            action.target = counts[m_entropy.below(static_cast<uint32_t>(counts.size()))];
        }
    }

    Entropy& m_entropy;
    const std::vector<host::PinInfo>& m_pins;
    const ModuleTraits& m_traits;
    GeneratorSettings m_settings;
    std::vector<const std::vector<PinRule>*> m_rules;
    std::vector<int32_t> m_inputs;
    std::vector<std::vector<host::ChoiceEntry>> m_lists;
    bool m_all_sane = true;
};

}  // namespace

ValueRange SaneRangeOf(const host::PinInfo& pin, const ModuleTraits& traits) {
    // An explicit sane range in the traits takes precedence. Otherwise the published range's
    // smallest and largest entries are converted with host::Volts, whatever their order. Otherwise
    // the defaults apply.
    for (const SaneRange& range : traits.sane_ranges)
        if (range.pin == pin.index) return {range.low, range.high};
    if (auto published = host::ParseRange(pin.value_list)) {
        const auto& volts = *published;
        const float low = host::Volts(*std::min_element(volts.begin(), volts.end()));
        const float high = host::Volts(*std::max_element(volts.begin(), volts.end()));
        return {low, high};
    }
    return {kDefaultSaneLow, kDefaultSaneHigh};
}

const std::vector<float>& TypicalSampleRates() {
    static const std::vector<float> rates = {8000.0f,  11025.0f,  16000.0f,  22050.0f,  32000.0f,
                                             44100.0f, 48000.0f,  88200.0f,  96000.0f,  96001.0f,
                                             176400.0f, 192000.0f, 192001.0f, 384000.0f};
    return rates;
}

const char* NameOf(HostileClass c) {
    switch (c) {
        case HostileClass::kRates: return "rates";
        case HostileClass::kBlockSizes: return "block sizes";
        case HostileClass::kCalls: return "calls";
        case HostileClass::kPinCounts: return "pin counts";
        case HostileClass::kNoCallback: return "no callback";
        case HostileClass::kLifecycle: return "lifecycle";
        case HostileClass::kEvents: return "events";
        case HostileClass::kCount: break;
    }
    return "?";
}

const std::vector<float>& HostileSampleRates() {
    static const std::vector<float> rates = [] {
        std::vector<float> all = host::RatesThatAreNoRate();
        // The absurd rates follow the host's list of rates that are no rate.
        for (float absurd : {1.0f, 7.0f, 1e6f, 1e30f}) all.push_back(absurd);
        return all;
    }();
    return rates;
}

const std::vector<int32_t>& HostileBlockSizes() {
    static const std::vector<int32_t> sizes = {0, -1, -4096, std::numeric_limits<int32_t>::min(), 1, 3, 17,
                                               1 << 20, std::numeric_limits<int32_t>::max()};
    return sizes;
}

const std::vector<int32_t>& HostilePinCounts() {
    static const std::vector<int32_t> counts = {5, 1, 0, -3};
    return counts;
}

const std::vector<int32_t>& HostileEventTargets() {
    static const std::vector<int32_t> targets = {-1, -2, std::numeric_limits<int32_t>::min(), 1 << 20,
                                                 std::numeric_limits<int32_t>::max()};
    return targets;
}

const std::vector<int32_t>& HostileEmptyCallOffsets() {
    static const std::vector<int32_t> offsets = {1, 7, 1000, 1 << 20};
    return offsets;
}

const std::vector<int32_t>& HostileCallCounts() {
    static const std::vector<int32_t> counts = {-1, -2, -7, -1024, std::numeric_limits<int32_t>::min()};
    return counts;
}

const std::vector<int32_t>& HostileEventTypes() {
    static const std::vector<int32_t> types = {1, 3, 6, 20, 22, -1, std::numeric_limits<int32_t>::max()};
    return types;
}

const std::vector<int32_t>& HostileStampOffsets() {
    static const std::vector<int32_t> offsets = {-1, 1, -1000, 1000, std::numeric_limits<int32_t>::min()};
    return offsets;
}

const std::vector<int32_t>& TypicalBlockSizes() {
    static const std::vector<int32_t> sizes = {1,   2,   3,   7,   10,   16,   17,   32,   64,  100,
                                               128, 256, 441, 512, 1000, 1024, 2027, 2048, 4096};
    return sizes;
}

Sequence GenerateSequence(Entropy& entropy, const std::vector<host::PinInfo>& pins, const ModuleTraits& traits,
                          const GeneratorSettings& settings) {
    // Each call builds a new Generator, but the entropy keeps its state, so two calls with one
    // entropy give two different sequences.
    return Generator(entropy, pins, traits, settings).generate();
}

}  // namespace validation
