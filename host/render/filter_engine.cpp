/*
 * Provides a built-in audio module that runs one biquad section over Audio In, with the five
 * coefficients taken from sample streams either at every sample or once per block. DescribePin
 * binds each sample pin to a slot of m_buffers and the two choice pins to m_function and m_reads.
 * PinStatusChanged then uses those two choices to install one process method, which fills Audio
 * Out for each block range it is given. EngineProperties and MakeEngine are the two entry points
 * that FilterEngineLibrary passes to ModuleLibrary::FromEntries.
 */
#include "filter_engine.h"

#include <cstring>

#include "SEModule_base.h"

namespace host {

namespace {

// The order of the enumerators is the pin index order; kPinCount sizes both m_buffers and the name
// table, so a new pin must go before kPinCount.
enum EnginePin : int32_t { kAudioIn, kA0, kA1, kA2, kB1, kB2, kFunction, kReads, kAudioOut, kPinCount };
// The values follow the entry order of the "Filter Function" list, so a stored entry of 3 selects
// IIR(a0:a1:b1).
enum Function : int16_t { kOff, kBypass, kIirAll, kIirFirstOrder };

struct Coefficients {
    double a0, a1, a2, b1, b2;
};

// Transposed direct form II in double precision: quiet and stable enough for
// swept coefficients in a development host.
struct Section {
    double s1 = 0.0, s2 = 0.0;
    // Computes y = a0*x + s1, then shifts the states, with b1 and b2 subtracted. With a0 = 1 and
    // the rest 0 from zero state, y equals x and both states stay 0. The sum is kept in double and
    // narrowed only on return.
    float Step(const Coefficients& c, float in) {
        const double x = in;
        const double y = c.a0 * x + s1;
        s1 = c.a1 * x - c.b1 * y + s2;
        s2 = c.a2 * x - c.b2 * y;
        return static_cast<float>(y);
    }
};

class Engine : public SEModule_base {
public:
    Engine(HostCallback callback, intptr_t host_value) : SEModule_base(callback, host_value) {}

    bool DescribePin(int32_t index, SEPinProperties* p) override {
        static const char* const kNames[kPinCount] = {"Audio In", "a0", "a1", "a2", "b1", "b2",
                                                      "Filter Function", "Coefficient Reads", "Audio Out"};
        if (index < 0 || index >= kPinCount) return false;
        p->name = kNames[index];
        // Audio Out is the only output and Coefficient Reads is a setting; every other pin is an
        // input.
        p->direction = index == kAudioOut ? DR_OUT : index == kReads ? DR_SETTING : DR_IN;
        p->datatype = (index == kFunction || index == kReads) ? DT_CHOICE : DT_FSAMPLE;
        if (index == kFunction) {
            p->variable_address = &m_function;
            p->default_value = "2";
            p->value_list = "Off,Bypass,IIR(all),IIR(a0:a1:b1)";
        } else if (index == kReads) {
            p->variable_address = &m_reads;
            p->default_value = "0";
            p->value_list = "Every Sample,First Sample of Block";
        } else {
            // Only the sample pins bind here, so the m_buffers slots for the two choice pins stay
            // null. Audio Out gets no default.
            p->variable_address = &m_buffers[index];
            p->default_value = index == kA0 ? "10" : index == kAudioOut ? nullptr : "0";
        }
        return true;
    }

    void PinStatusChanged(SEPin*) override {
        // Any value other than Off, Bypass or IIR(a0:a1:b1) falls to the full biquad. A nonzero
        // m_reads selects the once-per-block variants.
        switch (m_function) {
            case kOff: SetProcessFunction(ProcessRef<Engine, &Engine::ProcessOff>()); break;
            case kBypass: SetProcessFunction(ProcessRef<Engine, &Engine::ProcessBypass>()); break;
            case kIirFirstOrder:
                SetProcessFunction(m_reads ? ProcessRef<Engine, &Engine::ProcessIir<true, true>>()
                                           : ProcessRef<Engine, &Engine::ProcessIir<false, true>>());
                break;
            default:
                SetProcessFunction(m_reads ? ProcessRef<Engine, &Engine::ProcessIir<true, false>>()
                                           : ProcessRef<Engine, &Engine::ProcessIir<false, false>>());
                break;
        }
        PinAt(kAudioOut)->TransmitStatus(SampleClock(), PIN_STREAMING);
    }

    void ProcessOff(int32_t start, int32_t count) {
        std::memset(m_buffers[kAudioOut] + start, 0, sizeof(float) * static_cast<size_t>(count));
        // Off clears the filter state, so a later switch back to IIR starts from silence. Bypass
        // leaves the state as it was.
        m_section = Section{};
    }
    void ProcessBypass(int32_t start, int32_t count) {
        std::memcpy(m_buffers[kAudioOut] + start, m_buffers[kAudioIn] + start, sizeof(float) * static_cast<size_t>(count));
    }
    template <bool kFirstSampleOnly, bool kFirstOrder>
    void ProcessIir(int32_t start, int32_t count) {
        const float* in = m_buffers[kAudioIn];
        float* out = m_buffers[kAudioOut];
        // In the once-per-block variant the coefficients come from index 0 even when start is not
        // 0, because that generator mode writes only sample 0.
        Coefficients c = Read(kFirstSampleOnly ? 0 : start, kFirstOrder);
        for (int32_t i = start; i < start + count; ++i) {
            // kFirstSampleOnly is a template constant, so each instantiation keeps this per-sample
            // read or drops it.
            if (!kFirstSampleOnly) c = Read(i, kFirstOrder);
            out[i] = m_section.Step(c, in[i]);
        }
    }

private:
    Coefficients Read(int32_t i, bool first_order) const {
        // First order forces a2 and b2 to zero and reads neither buffer, leaving a0, a1 and b1 as
        // the list label names them.
        return {m_buffers[kA0][i], m_buffers[kA1][i], first_order ? 0.0 : m_buffers[kA2][i], m_buffers[kB1][i],
                first_order ? 0.0 : m_buffers[kB2][i]};
    }

    float* m_buffers[kPinCount] = {};
    int16_t m_function = kIirAll;
    int16_t m_reads = 0;
    // Holds the section state across blocks and across switches between the IIR variants.
    Section m_section;
};

const char* const kAbout = "BiQuad Engine (development host)\nVer:1.00\nApplies a0,a1,a2,b1,b2 to Audio In";

int32_t SE_CALL EngineProperties(int32_t index, SEModuleDescriptor* descriptor) {
    // Only index 0 describes a module; returning 0 for any other index tells the caller that there
    // are no more.
    if (index != 0) return 0;
    descriptor->identifier = kFilterEngineIdentifier;
    descriptor->name = "Host BiQuad Engine";
    descriptor->about_text = kAbout;
    descriptor->sdk_version = kSdkVersion;
    return 1;
}

void* SE_CALL MakeEngine(int32_t index, int32_t kind, HostCallback callback, intptr_t host_value) {
    // Only index 0 and the audio kind produce an engine. Any other request gets null.
    if (index != 0 || kind != MODULE_KIND_AUDIO) return nullptr;
    return (new Engine(callback, host_value))->Record();
}

}  // namespace

const ModuleLibrary& FilterEngineLibrary() {
    // The function-local static is built on the first call, and every call after that returns the
    // same library.
    static const std::unique_ptr<ModuleLibrary> library =
        ModuleLibrary::FromEntries("(built in)", &EngineProperties, &MakeEngine);
    return *library;
}

}  // namespace host
