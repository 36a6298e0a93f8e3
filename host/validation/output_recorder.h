// Every output sample since the open, as the host received it, and the
// judges of what came out: finite while every input is sane, unchanged
// while the module says the output is settled. Outputs the host holds for
// a sleeping module record the held value; outputs the module writes only
// at the buffer's first sample record that sample for the whole call.
#ifndef HOST_VALIDATION_OUTPUT_RECORDER_H
#define HOST_VALIDATION_OUTPUT_RECORDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "finding_log.h"
#include "instance.h"
#include "status_protocol.h"

namespace validation {

class OutputRecorder {
public:
    OutputRecorder(const host::Instance& driver, const StatusProtocol& statuses, FindingLog& log);

    // Samples at clocks from here on come from inputs that may be insane.
    void setSaneUntil(int64_t clock) { m_sane_until = clock; }
    // Whether an output is read at its buffer's first sample alone from the
    // next processing call on.
    void setFirstSampleOnly(int32_t pin, bool first_only) { m_first_only[static_cast<size_t>(pin)] = first_only; }

    void record(const host::ModuleCall& call, const std::string& where);  // after a processing call
    void hold(int32_t count);  // the host held every output over `count` samples
    void clear();              // what came before the open does not count

    const std::vector<float>& recorded(int32_t pin) const { return m_recorded.at(static_cast<size_t>(pin)); }

private:
    // The value an output reported settled had at the settled stretch's start.
    struct Held {
        int64_t report = -1;  // the report that began the stretch
        float value = 0.0f;
    };

    void judgeSettled(int32_t pin, float value, int64_t clock, const std::string& where);

    const host::Instance& m_driver;
    const StatusProtocol& m_statuses;
    FindingLog& m_log;
    int64_t m_sane_until = INT64_MAX;
    std::vector<std::vector<float>> m_recorded;
    std::vector<uint8_t> m_first_only;
    std::vector<Held> m_held;
};

}  // namespace validation

#endif
