// A small gain module that keeps every rule the validator checks, built once
// clean and once per fault (VALIDATE_FAULT), so that each check is seen to
// catch the fault it is there for.
#include <cmath>
#include <cstdlib>
#include <vector>
#include <xmmintrin.h>

#include "se_library.h"

#ifndef VALIDATE_FAULT
#define VALIDATE_FAULT 0
#endif

namespace {
// The faults, one per library.
enum Fault {
    kNoFault = 0,
    kWritesBeforeStart = 1,    // a sample before the call's range
    kAllocatesInProcess = 2,   // heap traffic on the audio thread
    kLeavesFlushToZero = 3,    // changes the MXCSR
    kNanFromSaneInput = 4,     // NaN out of a gain inside its range
    kSleepsWhileStreaming = 5, // HOST_SLEEP with streaming outputs
    kStatusOnInput = 6,        // a status report on an input pin
    kSilentRoutineChange = 7,  // process_entry rewritten without telling the host
    kGainReadPerCall = 8,      // a streaming gain read once per call
    kAlwaysSettled = 9,        // PIN_ONE_OFF while the output keeps changing
    kDescribesNegative = 10,   // DescribePin(-1) answers true
    kKeepsMemoryPerOpen = 11,  // every open takes memory that close never gives back
    kBadBufferQuestion = 12,   // HOST_PIN_BUFFER for a pin that does not exist
    kLibraryWideState = 13,    // instances share an accumulator
    kRateIntoSharedState = 14, // an open at a rate of 0, NaN or infinity spoils every instance
    kReadsPastEmptyCall = 15,  // reads its input at the start of a call of no samples
    kTrustsPinCount = 16,      // reports on its output whether or not the host gave it that pin
    kSharesCallCounter = 17,   // every instance counts its calls in one plain counter: a race across threads
};
constexpr int kFault = VALIDATE_FAULT;

// Memory kept for the library's lifetime (kKeepsMemoryPerOpen): not a leak
// at exit, but more allocations than releases across open and close.
struct KeptMemory {
    std::vector<void*> blocks;
    ~KeptMemory() {
        for (void* block : blocks) std::free(block);
    }
} s_kept;
float s_shared_offset = 0.0f;
float s_rate_unit = 1.0f;  // kRateIntoSharedState: the rate over itself, from the last open
}  // namespace

// kSharesCallCounter: outside the anonymous namespace, so that the compiler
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
        if (kFault == kDescribesNegative && index == -1) index = 0;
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
                return false;
        }
    }

    void Open() override {
        SEModule_base::Open();
        m_sleep_reload = BlockSize();
        if (kFault == kRateIntoSharedState) s_rate_unit = SampleRate() / SampleRate();
        if (kFault == kKeepsMemoryPerOpen) s_kept.blocks.push_back(std::malloc(16));
        if (kFault == kBadBufferQuestion) HostCall(HOST_PIN_BUFFER, 99, 0, nullptr, 0.0f);
    }

    void PinStatusChanged(SEPin* pin) override {
        const bool streaming = pin->m_status == PIN_STREAMING;
        switch (pin->m_index) {
            case kAudioIn:
                m_audio_streaming = streaming;
                break;
            case kGain:
                m_gain_streaming = streaming;
                break;
            case kMode:
                if (kFault == kSilentRoutineChange)
                    m_record.process_entry = Routine().entry;
                else
                    SetProcessFunction(Routine());
                break;
            default:
                break;
        }
        const bool changing = m_audio_streaming || m_gain_streaming;
        const int32_t status = changing && kFault != kAlwaysSettled ? PIN_STREAMING : PIN_ONE_OFF;
        // Only a pin the host gave the module can carry a report.
        SEPin* reported = kFault == kTrustsPinCount ? PinAt(kOut) : BuiltPin(kStatusOnInput == kFault ? kAudioIn : kOut);
        if (reported != nullptr) reported->TransmitStatus(SampleClock(), status);
        m_sleep_armed = status == PIN_ONE_OFF;
        m_sleep_countdown = m_sleep_reload;
    }

    template <class Law>
    void ProcessGain(int32_t start, int32_t count) {
        if (kFault == kReadsPastEmptyCall && count == 0) {
            volatile float probe = m_audio_in[start];
            (void)probe;
        }
        if (count <= 0) return;  // a call of no samples reads and writes nothing
        if (kFault == kSharesCallCounter) ++s_calls_counted;
        if (m_sleep_armed || kFault == kSleepsWhileStreaming) {
            m_sleep_countdown = m_sleep_countdown > count ? m_sleep_countdown - count : 0;
            if (m_sleep_countdown <= 0 || kFault == kSleepsWhileStreaming) HostCall(HOST_SLEEP, 0, 0, nullptr, 0.0f);
        }
        const float first_gain = m_gain[start];
        for (int32_t i = start; i < start + count; ++i) {
            const float gain = kFault == kGainReadPerCall ? first_gain : m_gain[i];
            float value = Law::apply(m_audio_in[i], gain);
            if (kFault == kNanFromSaneInput && gain > 0.9f) value = std::nanf("");
            if (kFault == kLibraryWideState) value += (s_shared_offset += 1e-3f);
            if (kFault == kRateIntoSharedState) value *= s_rate_unit;
            m_out[i] = value;
        }
        if (kFault == kWritesBeforeStart && start > 0) m_out[start - 1] = 0.5f;
        if (kFault == kAllocatesInProcess) {
            void* (*volatile allocate)(size_t) = &std::malloc;
            std::free(allocate(16));
        }
        if (kFault == kLeavesFlushToZero) _mm_setcsr(_mm_getcsr() | 0x8040u);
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
};

SE_MODULE_LIBRARY(Module)

const SEModuleTexts kModuleTexts = {"VALIDATE_Gain", "Validator Gain", "Gain\nVer:1.00\nValidator tests only"};
