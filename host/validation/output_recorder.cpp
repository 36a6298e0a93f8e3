/*
 * OutputRecorder appends the values of every sample output after each processing call and judges
 * them as it goes. Non-finite values at clocks before m_sane_until are reported at most once per
 * pin per call. After a settled report, each output must keep the first value seen from its
 * settled clock on. hold() pads every record with its last value, and clear() empties the records
 * while keeping the first-only flags and the settled stretches.
 */
#include "output_recorder.h"

#include "sequence_signal.h"

namespace validation {

OutputRecorder::OutputRecorder(const host::Instance& driver, const StatusProtocol& statuses, FindingLog& log)
    : m_driver(driver), m_statuses(statuses), m_log(log) {
    // An invalid driver gives zero-length tables; every vector is indexed by pin number.
    const size_t count = driver.valid() ? driver.pins().size() : 0;
    m_recorded.resize(count);
    m_first_only.assign(count, 0);
    m_held.resize(count);
}

void OutputRecorder::record(const host::ModuleCall& call, const std::string& where) {
    const auto& pins = m_driver.pins();
    for (size_t i = 0; i < pins.size(); ++i) {
        if (!pins[i].isOutput() || !pins[i].isSamples()) continue;
        const auto pin = static_cast<int32_t>(i);
        const float* buffer = m_driver.ownBuffer(pin)->data();
        auto& recorded = m_recorded[i];
        bool reported_sanity = false;
        for (int32_t k = 0; k < call.count; ++k) {
            // A first-only output repeats buffer[0] for the whole call. With count 4 and start 10,
            // buffer[0] is recorded four times instead of buffer[10..13].
            const float value = m_first_only[i] != 0 ? buffer[0] : buffer[call.start + k];
            const int64_t clock = call.clock + k;
            recorded.push_back(value);
            // Samples from possibly insane inputs are recorded but escape both the sanity judge
            // and the settled judge.
            if (clock >= m_sane_until) continue;
            // The flag limits the report to the first bad sample of this pin in this call.
            if (!reported_sanity && !IsFinite(value)) {
                m_log.add(CheckId::kOutputSanity, where + ": " + PinName(pins, pin) + " sample " +
                                                      std::to_string(call.start + k) + " is " + DescribeValue(value) +
                                                      " from sane inputs");
                reported_sanity = true;
            }
            judgeSettled(pin, value, clock, where);
        }
    }
}

void OutputRecorder::judgeSettled(int32_t pin, float value, int64_t clock, const std::string& where) {
    const OutputStatus& status = m_statuses.output(pin);
    // Judged only while the last status is PIN_ONE_OFF with a settled clock given and reached.
    if (status.last_status != PIN_ONE_OFF || status.settled_from < 0 || clock < status.settled_from) return;
    Held& held = m_held[static_cast<size_t>(pin)];
    // A new report count starts a new stretch, and the first value seen in it becomes the one to
    // keep.
    if (held.report != status.reports) {
        held = {status.reports, value};
    } else if (!SameValue(value, held.value)) {
        m_log.add(CheckId::kSettledOutputs, where + ": " + PinName(m_driver.pins(), pin) + " reported settled from clock " +
                                                std::to_string(status.settled_from) + " changed from " +
                                                DescribeValue(held.value) + " to " + DescribeValue(value) + " at clock " +
                                                std::to_string(clock));
        // Taking the new value means a single step change is reported once, not at every following
        // sample.
        held.value = value;
    }
}

void OutputRecorder::hold(int32_t count) {
    const auto& pins = m_driver.pins();
    for (size_t pin = 0; pin < pins.size(); ++pin) {
        if (!pins[pin].isOutput() || !pins[pin].isSamples()) continue;
        auto& recorded = m_recorded[pin];
        // An output with nothing recorded yet is held at 0.
        const float held = recorded.empty() ? 0.0f : recorded.back();
        recorded.insert(recorded.end(), static_cast<size_t>(count), held);
    }
}

void OutputRecorder::clear() {
    for (auto& recorded : m_recorded) recorded.clear();
}

}  // namespace validation
