/*
 * Records a benchmark case's pin settings through chained setters, loads each module library once
 * per process, and turns a case into a host instance that is configured, opened and warmed up for
 * timing. The ModuleSubject constructor stops at the first failure and leaves its reason in
 * m_error. ok() must be checked before instance() or loop(), which dereference the instance. A
 * streaming pin is bound to its ring twice: as a host signal, and as a StreamSlot with the pin's
 * variable address, which loop() hands on with the ring position the warm-up reached.
 */
#include "module_subject.h"

#include <algorithm>
#include <map>

#include "wavetable_provider.h"

namespace bench {

ModuleCase& ModuleCase::choice(const std::string& pin, int32_t value) {
    m_settings.push_back({Setting::kChoice, pin, value, 0.0f, nullptr});
    return *this;
}

ModuleCase& ModuleCase::volts(const std::string& pin, double volts) {
    m_settings.push_back({Setting::kValue, pin, 0, Volts(volts), nullptr});
    return *this;
}

ModuleCase& ModuleCase::stream(const std::string& pin, Ring ring) {
    m_settings.push_back({Setting::kStream, pin, 0, 0.0f, std::move(ring)});
    return *this;
}

ModuleCase& ModuleCase::warmup(int64_t samples) {
    m_warmup_samples = samples;
    return *this;
}

ModuleCase& ModuleCase::from(const std::string& folder) {
    m_folder = folder;
    return *this;
}

// Keyed by the full library path, so one module from two folders loads twice, and a failed load
// keeps its reason and is not retried.
const host::ModuleLibrary* LoadModuleLibrary(const std::string& module, const std::string& folder, std::string* error) {
    static std::map<std::string, std::unique_ptr<host::ModuleLibrary>> loaded;
    static std::map<std::string, std::string> failures;
    const std::string path = host::ModuleLibraryPath(folder.empty() ? host::ExecutableDirectory() : folder, module);
    auto found = loaded.find(path);
    if (found != loaded.end()) return found->second.get();
    auto failed = failures.find(path);
    if (failed != failures.end()) {
        *error = failed->second;
        return nullptr;
    }
    std::string why;
    auto library = host::ModuleLibrary::Load(path, &why);
    if (!library) {
        failures[path] = why;
        *error = why;
        return nullptr;
    }
    return (loaded[path] = std::move(library)).get();
}

ModuleSubject::ModuleSubject(const ModuleCase& module_case, int32_t block, bool honour_sleep) : m_block(block) {
    const host::ModuleLibrary* library = LoadModuleLibrary(module_case.module(), module_case.folder(), &m_error);
    if (library == nullptr) return;

    host::InstanceOptions options;
    options.sample_rate = kSampleRateHz;
    options.block_size = block;
    options.honour_sleep = honour_sleep;
    options.check_buffers = false;   // the guard checks copy every buffer per call
    options.record_outputs = false;  // and so would keeping every output sample
    options.record_calls = false;    // or every host service the module asks for
    m_instance = std::make_unique<host::Instance>(*library, options);
    host::Instance& instance = *m_instance;
    if (!instance.valid()) {
        m_error = module_case.module() + ": makeModule gave no module";
        return;
    }
    if (!host::LinkDeclaredWavetables(instance, *library, &m_error)) return;

    for (const ModuleCase::Setting& setting : module_case.settings()) {
        const int pin = instance.pinIndex(setting.pin);
        if (pin < 0) {
            m_error = module_case.module() + ": no pin \"" + setting.pin + "\"";
            return;
        }
        switch (setting.kind) {
            case ModuleCase::Setting::kChoice:
                instance.setChoice(pin, setting.choice);
                break;
            case ModuleCase::Setting::kValue:
                instance.setValue(pin, setting.value);
                break;
            case ModuleCase::Setting::kStream: {
                Ring ring = setting.ring;
                // Indexing by clock & mask needs the ring's size to be a power of two; with 4096
                // entries, clock 5000 reads entry 904.
                const auto mask = static_cast<int64_t>(ring->size() - 1);
                instance.setSignal(pin, [ring, mask](int64_t clock) { return (*ring)[static_cast<size_t>(clock & mask)]; });
                m_streams.push_back({static_cast<float**>(instance.pin(pin).variable_address), ring});
                // Returning here leaves every later setting of the case unapplied.
                if (m_streams.back().variable == nullptr) {
                    m_error = module_case.module() + ": pin \"" + setting.pin + "\" has no variable";
                    return;
                }
                break;
            }
        }
    }

    instance.open();
    // Taken after open but before any block runs, so an unchanged pointer after the warm-up means
    // the events chose no routine.
    const ProcessEntry before_events = instance.record()->process_entry;
    // Rounds the warm-up up to whole blocks and runs at least one: 4096 samples at block 100 give
    // 41 blocks, 4100 samples; a warm-up of 0 still runs one block.
    const int64_t blocks = (module_case.warmupSamples() + block - 1) / block;
    instance.process(std::max<int64_t>(1, blocks) * block);
    // Settled, the module asks in every block, whether the host honours it or not.
    m_asked_to_sleep = instance.asleep();
    if (instance.record()->process_entry == before_events)
        m_error = module_case.module() + ": the pin events chose no processing routine";
}

BlockLoop ModuleSubject::loop() {
    BlockLoop loop;
    loop.record = m_instance->record();
    loop.streams = m_streams;
    loop.block = m_block;
    // Go on from where the warm-up left each ring, so the streams stay continuous.
    loop.ring_offset = static_cast<uint32_t>(m_instance->clock());
    return loop;
}

}  // namespace bench
