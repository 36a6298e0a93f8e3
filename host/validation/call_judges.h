// The judges around every call into the module, whatever the call: the FP
// control state must come back as it was, the heap must stay untouched but
// where the module documents that it takes memory, and no lock, wait, sleep
// or file I/O may come from processing, events or restarts. All are measured
// right around the module's own code, so the host's work never counts.
#ifndef HOST_VALIDATION_CALL_JUDGES_H
#define HOST_VALIDATION_CALL_JUDGES_H

#include <optional>
#include <string>

#include "audio_path_counter.h"
#include "finding_log.h"
#include "fp_state.h"
#include "instance.h"
#include "module_traits.h"

namespace validation {

class CallJudges {
public:
    CallJudges(const host::Instance& driver, const ModuleTraits& traits, bool count_calls, FindingLog& log)
        : m_driver(driver), m_traits(traits), m_count_calls(count_calls), m_log(log) {}

    // Right before the module runs: the last thing the host does.
    void before();
    // Right after it returns, before the host allocates anything.
    void measure();
    // Judges what `measure` saw; `where` names the call in the findings.
    void judge(const host::ModuleCall& call, const std::string& where);
    // An open gives back what the module held: the next notification that
    // finds its memory switched on may take it again.
    void forgetTakenMemory() { m_memory_taken = false; }

private:
    void judgeHeap(const host::ModuleCall& call, const std::string& where);
    void judgeEventHeap(const SEHostEvent& event, const std::string& where);
    void judgeBlocking(const host::ModuleCall& call, const std::string& where);

    const host::Instance& m_driver;
    const ModuleTraits& m_traits;
    const bool m_count_calls;  // audio-path calls, as far as this build counts them
    FindingLog& m_log;

    FpState m_fp_before;
    FpState m_fp_after;
    std::optional<AudioPathWindow> m_window;
    AudioPathTraffic m_traffic;
    bool m_memory_taken = false;
};

// A call into the module as findings name it ("call [0, 64) at clock 128").
std::string DescribeCall(const std::vector<host::PinInfo>& pins, const host::ModuleCall& call);

}  // namespace validation

#endif
