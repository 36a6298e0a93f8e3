// A small gain module that keeps every rule the validator checks, and breaks
// the one its library's fault names (gain_fault.cpp), so that each check is
// seen to catch the fault it is there for. This code is compiled once and
// linked into every gain library.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include <xmmintrin.h>

#include "gain_faults.h"
#include "se_library.h"

// After the framework: the system's headers define `cdecl`, which the
// framework's calling convention attribute spells.
#ifdef _WIN32
#include <windows.h>
#endif

// The fault of the library this code is linked into (gain_faults.h says what
// each does wrong and which check catches it).
using gain::Fault;
using gain::kFault;

namespace {
// Memory kept for the library's lifetime (Fault::keeps_memory_per_open): not
// a leak at exit, but more allocations than releases across open and close.
struct KeptMemory {
    std::vector<void*> blocks;
    ~KeptMemory() {
        for (void* block : blocks) std::free(block);
    }
} s_kept;
float s_shared_offset = 0.0f;
float s_rate_unit = 1.0f;  // Fault::rate_into_shared_state: the rate over itself, from the last open

// Fault::locks_in_process: a lock shared by every instance. MinGW's static
// winpthread takes an uncontended std::mutex with an atomic exchange and no
// call at all, so the Windows build takes what MSVC's std::mutex takes, an
// SRW lock.
#ifdef _WIN32
SRWLOCK s_lock = SRWLOCK_INIT;
void LockAndUnlock() {
    AcquireSRWLockExclusive(&s_lock);
    ReleaseSRWLockExclusive(&s_lock);
}
#else
std::mutex s_lock;
void LockAndUnlock() { std::lock_guard<std::mutex> hold(s_lock); }
#endif

// Fault::writes_file_in_process: a log line to the null device, so that
// nothing is left behind.
void WriteLogLine() {
#ifdef _WIN32
    const char* path = "NUL";
#else
    const char* path = "/dev/null";
#endif
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs("processing\n", file);
        std::fclose(file);
    }
}

// Fault::spins_now_and_then: a wait no stand-in sees, on the clock alone,
// once per instance, in the third call after an event (the first call after
// an event may do what the event asked). 20 ms is ten times the least excess
// the time-budget check counts, and a run plays it once per instance made.
void Spin(std::chrono::microseconds length) {
    const auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {
    }
}
}  // namespace

// Fault::shares_call_counter: outside the anonymous namespace, so that the compiler
// keeps the increments although nothing reads the count.
int32_t s_calls_counted = 0;

namespace {

// Pin indices are stored in users' patches: never reorder.
enum Pin { kAudioIn = 0, kGain = 1, kOut = 2, kMode = 3, kPinCount = 4 };

// Plain: out = in x gain. Doubled: out = 2 x in x gain.
struct Plain {
    static float apply(float in, float gain) { return in * gain; }
};
struct Doubled {
    static float apply(float in, float gain) { return 2.0f * in * gain; }
};
}  // namespace

class Module : public SEModule_base {
public:
    Module(HostCallback callback, intptr_t host_value) : SEModule_base(callback, host_value) {}

    bool DescribePin(int32_t index, SEPinProperties* properties) override {
        if (kFault == Fault::describes_negative && index == -1) index = 0;
        switch (index) {
            case kAudioIn:
                *properties = {&m_audio_in, DR_IN, DT_FSAMPLE, "Audio_In", "0", nullptr, IO_SIGNAL_INPUT, 0};
                return true;
            case kGain:
                *properties = {&m_gain, DR_IN, DT_FSAMPLE, "Gain", "10", "10,-10,10,-10", 0, 0};
                return true;
            case kOut:
                *properties = {&m_out, DR_OUT, DT_FSAMPLE, "Out", nullptr, nullptr, 0, 0};
                return true;
            case kMode:
                *properties = {&m_mode, DR_IN, DT_CHOICE, "Mode", "0", "Plain,Doubled", 0, 0};
                return true;
            default:
                if (kFault == Fault::clears_record_beyond_table) std::memset(properties, 0, sizeof *properties);
                return false;
        }
    }

    void Open() override {
        SEModule_base::Open();
        m_sleep_reload = BlockSize();
        if (kFault == Fault::rate_into_shared_state) s_rate_unit = SampleRate() / SampleRate();
        if (kFault == Fault::keeps_memory_per_open) s_kept.blocks.push_back(std::malloc(16));
        if (kFault == Fault::bad_buffer_question) HostCall(HOST_PIN_BUFFER, 99, 0, nullptr, 0.0f);
    }

    void PinStatusChanged(SEPin* pin) override {
        m_calls_since_event = 0;
        const bool streaming = pin->m_status == PIN_STREAMING;
        switch (pin->m_index) {
            case kAudioIn:
                m_audio_streaming = streaming;
                break;
            case kGain:
                m_gain_streaming = streaming;
                break;
            case kMode:
                // Fault::aborts_on_unknown_mode: an assertion that the list value is one of its own.
                if (kFault == Fault::aborts_on_unknown_mode && (m_mode < 0 || m_mode > 1)) std::abort();
                if (kFault == Fault::silent_routine_change)
                    m_record.process_entry = Routine().entry;
                else
                    SetProcessFunction(Routine());
                break;
            default:
                break;
        }
        // Fault::decays_into_subnormals: its smoother never reports the output settled.
        const bool changing = m_audio_streaming || m_gain_streaming || kFault == Fault::decays_into_subnormals;
        const int32_t status = changing && kFault != Fault::always_settled ? PIN_STREAMING : PIN_ONE_OFF;
        if (kFault == Fault::trusts_pin_count) {
            // Its own pin table trusted over the host's count: the output's
            // number reported whether or not the host gave that pin.
            HostCall(HOST_SET_PIN_STATUS, kOut, status, reinterpret_cast<void*>(static_cast<intptr_t>(SampleClock())), 0.0f);
        } else if (SEPin* reported = BuiltPin(kFault == Fault::status_on_input ? kAudioIn : kOut)) {
            // Only a pin the host gave the module can carry a report.
            reported->TransmitStatus(SampleClock(), status);
        }
        m_sleep_armed = status == PIN_ONE_OFF;
        m_sleep_countdown = m_sleep_reload;
    }

    void RestartWithValue(int32_t value) override {
        // Fault::hangs_on_restart: waits for a state that never comes, asleep,
        // as a module blocked on a lock or an event would. A spinning wait
        // would take a core from the tests beside it for the whole of the
        // validator's limit, twice a run, and under emulation that core is
        // half the machine.
        volatile bool waiting = kFault == Fault::hangs_on_restart && value > 2;
        while (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    template <class Law>
    void ProcessGain(int32_t start, int32_t count) {
        if (kFault == Fault::reads_past_empty_call && count == 0) {
            volatile float probe = m_audio_in[start];
            (void)probe;
        }
        if (count <= 0) return;  // a call of no samples reads and writes nothing
        if (kFault == Fault::shares_call_counter) ++s_calls_counted;
        if (kFault == Fault::locks_in_process) LockAndUnlock();
        // A millisecond every eighth call: MinGW's winpthread truncates a
        // sleep to whole milliseconds, and one under 1 ms makes no call there.
        if (kFault == Fault::sleeps_in_process && ++m_calls % 8 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (kFault == Fault::writes_file_in_process) WriteLogLine();
        if (kFault == Fault::spins_now_and_then && ++m_calls_since_event == 3 && !m_spun) {
            m_spun = true;
            Spin(std::chrono::milliseconds(20));
        }
        if (m_sleep_armed || kFault == Fault::sleeps_while_streaming) {
            m_sleep_countdown = m_sleep_countdown > count ? m_sleep_countdown - count : 0;
            if (m_sleep_countdown <= 0 || kFault == Fault::sleeps_while_streaming) HostCall(HOST_SLEEP, 0, 0, nullptr, 0.0f);
        }
        const float first_gain = m_gain[start];
        for (int32_t i = start; i < start + count; ++i) {
            const float gain = kFault == Fault::gain_read_per_call ? first_gain : m_gain[i];
            float value = Law::apply(m_audio_in[i], gain);
            if (kFault == Fault::nan_from_sane_input && gain > 0.9f) value = std::nanf("");
            if (kFault == Fault::crashes_when_loud && m_audio_in[i] > 9.0f) {
                float* volatile nowhere = nullptr;  // a table it never set up
                *nowhere = value;
            }
            if (kFault == Fault::library_wide_state) value += (s_shared_offset += 1e-3f);
            if (kFault == Fault::rate_into_shared_state) value *= s_rate_unit;
            if (kFault == Fault::decays_into_subnormals) {
                // A one-pole smoother with no floor: silence halves it into
                // the subnormal range before it reaches 0.
                m_smoothed = 0.5f * m_smoothed + 0.5f * value;
                value = m_smoothed;
            }
            m_out[i] = value;
        }
        if (kFault == Fault::writes_before_start && start > 0) m_out[start - 1] = 0.5f;
        if (kFault == Fault::allocates_in_process) {
            void* (*volatile allocate)(size_t) = &std::malloc;
            std::free(allocate(16));
        }
        if (kFault == Fault::leaves_flush_to_zero) _mm_setcsr(_mm_getcsr() | 0x8040u);
    }

private:
    ProcessFunctionRef Routine() const {
        return m_mode == 0 ? ProcessRef<Module, &Module::ProcessGain<Plain>>()
                           : ProcessRef<Module, &Module::ProcessGain<Doubled>>();
    }

    float* m_audio_in = nullptr;
    float* m_gain = nullptr;
    float* m_out = nullptr;
    int16_t m_mode = 0;
    bool m_audio_streaming = false;
    bool m_gain_streaming = false;
    bool m_sleep_armed = false;
    int32_t m_sleep_reload = 0;
    int32_t m_sleep_countdown = 0;
    float m_smoothed = 0.0f;
    int64_t m_calls = 0;
    int32_t m_calls_since_event = 0;
    bool m_spun = false;
};

SE_MODULE_LIBRARY(Module)
