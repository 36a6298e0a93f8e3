#include "call_judges.h"

#include "pin_list.h"

namespace validation {

namespace {

std::string HeapText(const HeapTraffic& traffic) {
    return std::to_string(traffic.allocations) + " allocation(s) and " + std::to_string(traffic.releases) +
           " release(s)";
}

}  // namespace

void CallJudges::before() {
    m_fp_before = CaptureFpState();
    m_heap_window.emplace();  // last: counts the module's call alone
}

void CallJudges::measure() {
    m_traffic = m_heap_window->traffic();
    m_heap_window.reset();
    m_fp_after = CaptureFpState();
}

void CallJudges::judge(const host::ModuleCall& call, const std::string& where) {
    if (m_fp_after != m_fp_before) {
        m_log.add(CheckId::kFloatingPoint,
                  where + ": the FP control state went from " + Describe(m_fp_before) + " to " + Describe(m_fp_after));
        RestoreFpState(m_fp_before);
    }
    judgeHeap(call, where);
}

void CallJudges::judgeHeap(const host::ModuleCall& call, const std::string& where) {
    const bool counted = m_count_allocations && m_traffic.total() > 0;
    switch (call.kind) {
        case host::CallKind::kProcessing:
            if (counted) m_log.add(CheckId::kMemory, where + ": " + HeapText(m_traffic));
            return;
        case host::CallKind::kEvent:
            judgeEventHeap(*call.event, where);
            return;
        case host::CallKind::kDispatch:
            if (call.opcode == DISPATCH_RESTART && counted)
                m_log.add(CheckId::kMemory, where + ": " + std::to_string(m_traffic.total()) + " allocation(s) or release(s)");
            return;
        case host::CallKind::kOpen:
        case host::CallKind::kNone:
            return;
    }
}

void CallJudges::judgeEventHeap(const SEHostEvent& event, const std::string& where) {
    // The module may take memory where it documents so (and only there).
    const int32_t pin = event.event_type == EV_PIN_STATUS ? event.target : -1;
    const bool allowed_pin = pin >= 0 && Contains(m_traits.allocating_pins, pin);
    const int32_t switch_pin = m_traits.memory_switch_pin;
    const bool switched_on = switch_pin >= 0 && m_driver.hostValue(switch_pin) != 0;
    const bool status_event =
        event.event_type == EV_PIN_STATUS && pin >= 0 && static_cast<size_t>(pin) < m_driver.pins().size();
    if (m_count_allocations && m_traffic.total() > 0) {
        const bool first_taking = status_event && switched_on && !m_memory_taken && m_traffic.releases == 0;
        if (!allowed_pin && !first_taking) m_log.add(CheckId::kMemory, where + ": " + HeapText(m_traffic));
    }
    if (!status_event) return;
    if ((allowed_pin || switched_on) && m_traffic.allocations > 0) m_memory_taken = switched_on;
    if (pin == switch_pin && m_driver.hostValue(switch_pin) == 0) m_memory_taken = false;
}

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
