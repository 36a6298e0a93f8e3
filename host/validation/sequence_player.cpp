#include "sequence_player.h"

#include <algorithm>

#include "call_trace.h"
#include "hostile_rates.h"

namespace validation {

bool IsHostileRate(float rate) { return !host::IsSaneRate(rate); }

InstanceSetup SetupFor(const Sequence& sequence, const PlayOptions& options) {
    InstanceSetup setup;
    setup.sample_rate = sequence.sample_rate;
    setup.block_size = sequence.block_size;
    setup.start_clock = sequence.start_clock;
    setup.honour_sleep = sequence.honour_sleep;
    setup.link_connected = sequence.link_connected;
    setup.count_allocations = options.count_allocations;
    setup.wavetable = options.wavetable;
    setup.hostile = sequence.hostile;
    // A module given fewer pins than it describes cannot report on the rest,
    // and one given no callback reports nothing at all. Nor can it hear of
    // the lists the host still writes into the variables of the pins it was
    // not given: an output it reported settled may change with them. (A
    // report on a pin it was not given stays a finding: given-pins.)
    if (sequence.hostile.pin_count || sequence.hostile.no_callback)
        setup.waived = {CheckId::kStatusReports, CheckId::kSleep, CheckId::kSettledOutputs, CheckId::kProcessEntry};
    return setup;
}

SequencePlayer::SequencePlayer(const host::ModuleLibrary& library, const std::vector<host::PinInfo>& pins,
                               const ModuleTraits& traits, const Sequence& sequence, const PlayOptions& options)
    : m_pins(pins),
      m_traits(traits),
      m_sequence(sequence),
      m_options(options),
      m_instance(library, traits, SetupFor(sequence, options)) {
    buildTimelines();
}

void SequencePlayer::buildTimelines() {
    m_timelines.resize(m_pins.size());
    auto track_sanity = [this](int64_t clock, const PinData& data) {
        if (!data.sane) m_sane_until = std::min(m_sane_until, clock);
    };
    for (const host::PinInfo& pin : m_pins) {
        if (!pin.isInput()) continue;
        const PinData& initial = m_sequence.initial[pin.index];
        track_sanity(0, initial);
        if (!pin.isSamples()) continue;
        std::vector<Segment> segments{{0, initial}};
        for (const Action& action : m_sequence.actions) {
            if (action.kind != ActionKind::kPinEvent || action.pin != pin.index) continue;
            if (action.status == PIN_STOPPED) {
                // A bare status: the data holds what it had at this clock.
                const PinData& before = segments.back().data;
                PinData held = before;
                held.kind = PinData::kConstant;
                held.constant = before.kind == PinData::kStream ? before.stream.valueAt(action.clock) : before.constant;
                segments.push_back({action.clock, held});
            } else {
                segments.push_back({action.clock, action.data});
            }
        }
        m_instance.setTimeline(pin.index, segments);
        m_timelines[static_cast<size_t>(pin.index)] = std::move(segments);
    }
    for (const Action& action : m_sequence.actions)
        if (action.kind == ActionKind::kPinEvent && action.status != PIN_STOPPED) track_sanity(action.clock, action.data);
    // At a rate no host runs at any output may be nonsense, and so it may
    // where the host tells a block size its buffers do not have (the module
    // cannot read an input's value past the block it was told of); nothing
    // worse.
    const std::optional<int32_t>& told = m_sequence.hostile.announced_block;
    if (IsHostileRate(m_sequence.sample_rate) || (told && *told != m_sequence.block_size)) m_sane_until = 0;
    for (const Action& action : m_sequence.actions) {
        const bool hostile_rate = action.kind == ActionKind::kReopen && IsHostileRate(action.number);
        const bool smaller_block = action.kind == ActionKind::kRateAndBlock && action.value < m_sequence.block_size;
        if (hostile_rate || smaller_block) m_sane_until = std::min(m_sane_until, action.clock);
    }
    m_instance.setSaneUntil(m_sane_until);
}

int32_t SequencePlayer::statusInForce(int32_t pin, int64_t clock) const {
    if (!m_pins[static_cast<size_t>(pin)].isSamples()) return PIN_ONE_OFF;
    const auto& segments = m_timelines[static_cast<size_t>(pin)];
    const Segment* active = nullptr;
    for (const Segment& segment : segments)
        if (segment.from <= clock) active = &segment;
    return active != nullptr && active->data.kind == PinData::kStream ? PIN_STREAMING : PIN_ONE_OFF;
}

void SequencePlayer::announceEveryInput() {
    const int64_t clock = m_instance.clock();
    for (const host::PinInfo& pin : m_pins)
        if (pin.isInput()) m_instance.deliverPinEvent(pin.index, statusInForce(pin.index, clock));
}

void SequencePlayer::open() {
    if (m_opened || !valid()) return;
    m_opened = true;
    if (m_sequence.hostile.calls_before_open) {
        std::vector<int32_t> statuses(m_pins.size(), -1);
        for (const host::PinInfo& pin : m_pins)
            if (pin.isInput()) statuses[static_cast<size_t>(pin.index)] = m_sequence.initial_status[pin.index];
        m_instance.callsBeforeOpen(statuses, m_sequence.block_size);
    }
    for (const host::PinInfo& pin : m_pins)
        if (pin.isInput() && !pin.isSamples()) m_instance.writeVariable(pin.index, m_sequence.initial[pin.index]);
    if (CallTraceSink trace = CallTrace()) trace("open: " + m_sequence.describe());
    m_instance.open();
    m_instance.beginBlock(m_sequence.block_size);
    for (const host::PinInfo& pin : m_pins)
        if (pin.isInput()) m_instance.deliverPinEvent(pin.index, m_sequence.initial_status[pin.index]);
}

void SequencePlayer::perform(const Action& action) {
    if (CallTraceSink trace = CallTrace()) trace("clock " + std::to_string(m_instance.clock()) + ": " + action.describe());
    switch (action.kind) {
        case ActionKind::kPinEvent:
            if (action.status != PIN_STOPPED && !m_pins[action.pin].isSamples())
                m_instance.writeVariable(action.pin, action.data);
            m_instance.deliverPinEvent(action.pin, action.status);
            break;
        case ActionKind::kRestart: m_instance.restart(action.value); break;
        case ActionKind::kQueryProcess: m_instance.queryProcess(); break;
        case ActionKind::kCut: break;
        case ActionKind::kBlockEnd:
            if (m_instance.blockPosition() > 0) m_instance.beginBlock(m_sequence.block_size);
            break;
        case ActionKind::kOddEvent: {
            const bool input = action.target >= 0 && static_cast<size_t>(action.target) < m_pins.size() &&
                               m_pins[static_cast<size_t>(action.target)].isInput();
            const int32_t status =
                action.status_in_force && input ? statusInForce(action.target, m_instance.clock()) : action.status;
            m_instance.deliverStampedEvent(action.value, action.target, status, action.stamp);
            break;
        }
        case ActionKind::kOddDispatch: m_instance.oddDispatch(action.value); break;
        case ActionKind::kRateAndBlock: m_instance.sendRateAndBlock(action.number, action.value); break;
        case ActionKind::kEmptyCall: processCall(0); break;
        case ActionKind::kReopen:
            m_instance.reopen(action.number);
            announceEveryInput();
            break;
        case ActionKind::kOddCall: m_instance.oddCall(action.value, action.target); break;
        case ActionKind::kEventBurst: {
            std::vector<int32_t> inputs;
            for (const host::PinInfo& pin : m_pins)
                if (pin.isInput()) inputs.push_back(pin.index);
            if (inputs.empty()) break;
            const int64_t clock = m_instance.clock();
            for (int32_t i = 0; i < action.value; ++i) {
                const int32_t pin = inputs[Scramble(static_cast<uint32_t>(action.clock), static_cast<uint64_t>(i)) % inputs.size()];
                m_instance.deliverPinEvent(pin, statusInForce(pin, clock));
            }
            break;
        }
    }
}

bool SequencePlayer::firstSampleOutputsNow() const {
    if (m_traits.first_sample_outputs.empty()) return false;
    // A module that was given fewer pins (or no callback) never hears of some
    // lists the host changes: whether it writes only sample 0 follows the
    // values it heard of, which the host cannot know.
    const auto described = static_cast<int32_t>(m_pins.size());
    const HostileSetup& hostile = m_sequence.hostile;
    if (hostile.no_callback || (hostile.pin_count && *hostile.pin_count < described)) return true;
    for (const ChoiceCondition& condition : m_traits.first_sample_when) {
        const bool equal = m_instance.choiceOf(condition.pin) == condition.value;
        if (equal != condition.equal) return false;
    }
    return true;
}

void SequencePlayer::processCall(int32_t count) {
    if (!valid()) return;
    m_instance.setFirstSampleOnly(m_traits.first_sample_outputs, firstSampleOutputsNow());
    if (CallTraceSink trace = CallTrace())
        trace("clock " + std::to_string(m_instance.clock()) + ": processing call of " + std::to_string(count) +
              " samples");
    m_instance.process(count);
    // What the host holds if the module sleeps now: what came out last (for
    // an output written at its first sample alone, that sample).
    for (const host::PinInfo& pin : m_pins) {
        const auto& recorded = m_instance.recorded(pin.index);
        if (!recorded.empty()) m_instance.holdOutput(pin.index, recorded.back());
    }
}

bool SequencePlayer::step() {
    if (!m_opened) open();
    if (!valid()) return false;
    const int64_t length = m_sequence.length;
    const auto& actions = m_sequence.actions;
    int64_t clock = m_instance.clock();
    if (clock >= length) return false;
    if (m_instance.blockPosition() >= m_instance.blockLength()) m_instance.beginBlock(m_sequence.block_size);
    // Block ends first, so that the events at this clock find the new block.
    for (size_t i = m_next_action; i < actions.size() && actions[i].clock == clock; ++i)
        if (actions[i].kind == ActionKind::kBlockEnd) perform(actions[i]);
    while (m_next_action < actions.size() && actions[m_next_action].clock <= clock) {
        const Action& action = actions[m_next_action++];
        if (action.kind != ActionKind::kBlockEnd) perform(action);
    }
    int64_t end = std::min<int64_t>(length, clock + (m_instance.blockLength() - m_instance.blockPosition()));
    for (size_t i = m_next_action; i < actions.size(); ++i) {
        if (m_options.skip_cuts && actions[i].kind == ActionKind::kCut) continue;
        end = std::min(end, actions[i].clock);
        break;
    }
    processCall(static_cast<int32_t>(end - clock));
    return m_instance.clock() < length;
}

void SequencePlayer::run() {
    open();
    while (step()) {
    }
    close();
}

}  // namespace validation
