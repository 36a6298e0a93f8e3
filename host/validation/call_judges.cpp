/*
 * CallJudges brackets each module call in a fixed order: before() as the host's last step, then
 * the module's code, then measure() before the host allocates, then judge(). before() records the
 * FP control state and, when counting is on, opens an AudioPathWindow. measure() takes that
 * window's traffic, closes it and records the FP state again. judge() turns any difference into
 * findings in the shared FindingLog. m_memory_taken carries over from one event to the next, so
 * that only one allocating notification is let through while the memory switch is on, until
 * forgetTakenMemory() clears it.
 */
#include "call_judges.h"

#include "pin_list.h"

namespace validation {

// The FP state is taken before the window opens, so the capture's own work is never counted; a
// second before() without measure() replaces the open window through emplace.
void CallJudges::before() {
    m_fp_before = CaptureFpState();
    // Last: counts the module's call alone.
    if (m_count_calls) m_window.emplace();
}

// With counting off, m_window is empty, so the traffic is zeroed and no heap or blocking finding
// can follow; the window is closed before the FP capture, so that capture is not counted either.
void CallJudges::measure() {
    m_traffic = m_window ? m_window->traffic() : AudioPathTraffic{};
    m_window.reset();
    m_fp_after = CaptureFpState();
}

// The FP state is restored to the one the module was handed, so the change is reported for this
// call only and not again after every later call; heap and blocking judgements follow from the
// same m_traffic.
void CallJudges::judge(const host::ModuleCall& call, const std::string& where) {
    if (m_fp_after != m_fp_before) {
        m_log.add(CheckId::kFloatingPoint,
                  where + ": the FP control state went from " + Describe(m_fp_before) + " to " + Describe(m_fp_after));
        RestoreFpState(m_fp_before);
    }
    judgeHeap(call, where);
    judgeBlocking(call, where);
}

// Only processing calls, events and DISPATCH_RESTART dispatches may not block; opens, closes and
// the other dispatches may lock, sleep or do I/O freely.
void CallJudges::judgeBlocking(const host::ModuleCall& call, const std::string& where) {
    if (m_traffic.blockingTotal() == 0) return;
    const bool audio_path = call.kind == host::CallKind::kProcessing || call.kind == host::CallKind::kEvent ||
                            (call.kind == host::CallKind::kDispatch && call.opcode == DISPATCH_RESTART);
    if (audio_path) m_log.add(CheckId::kAudioPathCalls, where + ": " + DescribeBlocking(m_traffic));
}

// Restarts report only a total, e.g. "3 allocation(s) or release(s)", not DescribeHeap's
// breakdown; opens, kNone and the other dispatches never give a heap finding.
void CallJudges::judgeHeap(const host::ModuleCall& call, const std::string& where) {
    const bool counted = m_traffic.heapTotal() > 0;
    switch (call.kind) {
        case host::CallKind::kProcessing:
            if (counted) m_log.add(CheckId::kMemory, where + ": " + DescribeHeap(m_traffic));
            return;
        case host::CallKind::kEvent:
            judgeEventHeap(*call.event, where);
            return;
        case host::CallKind::kDispatch:
            if (call.opcode == DISPATCH_RESTART && counted)
                m_log.add(CheckId::kMemory, where + ": " + std::to_string(m_traffic.heapTotal()) + " allocation(s) or release(s)");
            return;
        case host::CallKind::kOpen:
        case host::CallKind::kNone:
            return;
    }
}

// Example: memory_switch_pin 3 has host value 1, a status event comes for pin 5 within pins(),
// with 2 allocations, 0 releases and m_memory_taken false; first_taking holds, so no finding is
// logged and m_memory_taken becomes true, and the next such allocating event is logged.
void CallJudges::judgeEventHeap(const SEHostEvent& event, const std::string& where) {
    // The module may take memory where it documents so (and only there).
    const int32_t pin = event.event_type == EV_PIN_STATUS ? event.target : -1;
    const bool allowed_pin = pin >= 0 && Contains(m_traits.allocating_pins, pin);
    const int32_t switch_pin = m_traits.memory_switch_pin;
    const bool switched_on = switch_pin >= 0 && m_driver.hostValue(switch_pin) != 0;
    // A status event on a pin outside the driver's pin list is never a first taking and never
    // changes m_memory_taken, though allowed_pin can still excuse its traffic.
    const bool status_event =
        event.event_type == EV_PIN_STATUS && pin >= 0 && static_cast<size_t>(pin) < m_driver.pins().size();
    if (m_traffic.heapTotal() > 0) {
        const bool first_taking = status_event && switched_on && !m_memory_taken && m_traffic.releases() == 0;
        if (!allowed_pin && !first_taking) m_log.add(CheckId::kMemory, where + ": " + DescribeHeap(m_traffic));
    }
    if (!status_event) return;
    // An allowed pin that allocates while the switch is off sets m_memory_taken to false, not
    // true.
    if ((allowed_pin || switched_on) && m_traffic.allocations() > 0) m_memory_taken = switched_on;
    if (pin == switch_pin && m_driver.hostValue(switch_pin) == 0) m_memory_taken = false;
}

// Opens and closes carry no clock; other results end in " at clock N", e.g. "restart with index 2
// at clock 512".
std::string DescribeCall(const std::vector<host::PinInfo>& pins, const host::ModuleCall& call) {
    const std::string at = " at clock " + std::to_string(call.clock);
    switch (call.kind) {
        case host::CallKind::kOpen: return "open";
        case host::CallKind::kEvent: {
            const SEHostEvent& event = *call.event;
            if (event.event_type == EV_PIN_STATUS)
                return "event " + PinName(pins, event.target) + " status " + std::to_string(event.value) + at;
            return "event of type " + std::to_string(event.event_type) + " for target " + std::to_string(event.target) + at;
        }
        case host::CallKind::kProcessing:
            return "call [" + std::to_string(call.start) + ", " + std::to_string(call.start + call.count) + ")" + at;
        case host::CallKind::kDispatch:
            switch (call.opcode) {
                case DISPATCH_CLOSE: return "close";
                case DISPATCH_SET_SAMPLE_RATE: return "sample rate after the open" + at;
                case DISPATCH_SET_BLOCK_SIZE: return "block size after the open" + at;
                case DISPATCH_RESTART: return "restart with index " + std::to_string(call.index) + at;
                case DISPATCH_QUERY_PROCESS: return "process query" + at;
                default: return "dispatcher opcode " + std::to_string(call.opcode) + at;
            }
        case host::CallKind::kNone: break;
    }
    return "?";
}

}  // namespace validation
