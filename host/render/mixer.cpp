/*
 * Provides a built-in two-input mixer module whose pins are all sample streams bound to m_buffers.
 * PinStatusChanged installs ProcessMix whatever pin changed and marks Out as streaming. ProcessMix
 * then writes In 1 times Level 1 plus In 2 times Level 2 for each sample of the block range.
 */
#include "mixer.h"

#include "SEModule_base.h"

namespace host {

namespace {

enum MixerPin : int32_t { kIn1, kIn2, kLevel1, kLevel2, kOut, kPinCount };

class Mixer : public SEModule_base {
public:
    Mixer(HostCallback callback, intptr_t host_value) : SEModule_base(callback, host_value) {}

    bool DescribePin(int32_t index, SEPinProperties* p) override {
        static const char* const kNames[kPinCount] = {"In 1", "In 2", "Level 1", "Level 2", "Out"};
        // Defaults are pin default strings. Out has none, because it is an output.
        static const char* const kDefaults[kPinCount] = {"0", "0", "10", "10", nullptr};
        if (index < 0 || index >= kPinCount) return false;
        p->name = kNames[index];
        p->default_value = kDefaults[index];
        p->direction = index == kOut ? DR_OUT : DR_IN;
        p->datatype = DT_FSAMPLE;
        p->variable_address = &m_buffers[index];
        return true;
    }

    void PinStatusChanged(SEPin*) override {
        SetProcessFunction(ProcessRef<Mixer, &Mixer::ProcessMix>());
        // Announces Out as streaming at the current sample clock, whatever the inputs' status.
        PinAt(kOut)->TransmitStatus(SampleClock(), PIN_STREAMING);
    }

    void ProcessMix(int32_t start, int32_t count) {
        const float *in1 = m_buffers[kIn1], *in2 = m_buffers[kIn2];
        const float *level1 = m_buffers[kLevel1], *level2 = m_buffers[kLevel2];
        float* out = m_buffers[kOut];
        // Raw sample values are multiplied with no clipping. For example, 0.5 × 1.0 + 0.2 × 0.5
        // gives 0.6.
        for (int32_t i = start; i < start + count; ++i) out[i] = in1[i] * level1[i] + in2[i] * level2[i];
    }

private:
    float* m_buffers[kPinCount] = {};
};

int32_t SE_CALL MixerProperties(int32_t index, SEModuleDescriptor* descriptor) {
    // Only index 0 describes a module; 0 is returned for any other index.
    if (index != 0) return 0;
    descriptor->identifier = "HOST_Mixer";
    descriptor->name = "Host Mixer";
    descriptor->about_text = "Mixer (development host)\nVer:1.00\nOut = In 1 x Level 1 + In 2 x Level 2";
    descriptor->sdk_version = kSdkVersion;
    return 1;
}

void* SE_CALL MakeMixer(int32_t index, int32_t kind, HostCallback callback, intptr_t host_value) {
    // Any index other than 0, or any kind other than audio, gets null.
    if (index != 0 || kind != MODULE_KIND_AUDIO) return nullptr;
    return (new Mixer(callback, host_value))->Record();
}

}  // namespace

const ModuleLibrary& MixerLibrary() {
    // Built once on the first call and shared by every call after that.
    static const std::unique_ptr<ModuleLibrary> library =
        ModuleLibrary::FromEntries("(built in)", &MixerProperties, &MakeMixer);
    return *library;
}

}  // namespace host
