// One fuzzing program per module library: libFuzzer's bytes become a
// sequence of events and processing calls (the validator's own generator,
// fed by the bytes instead of a seed), played on a checking host. Sanitizer
// reports and crashes are findings, and so is every check the host makes on
// each call; SE_FUZZ_IGNORE names checks to let pass ("sleep,settled-outputs")
// while a known finding waits for its fix.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "allocation_counter.h"
#include "module_library.h"
#include "sequence_checks.h"
#include "sequence_generator.h"
#include "wavetable_provider.h"

namespace {

struct Target {
    std::unique_ptr<host::ModuleLibrary> library;
    std::unique_ptr<validation::Subject> subject;
    std::set<std::string> ignored;
};
Target* g_target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string error;
    auto library = host::ModuleLibrary::Load(host::ModuleLibraryPath(host::ExecutableDirectory(), SE_FUZZ_MODULE), &error);
    if (!library) {
        std::fprintf(stderr, "fuzz: cannot load %s: %s\n", SE_FUZZ_MODULE, error.c_str());
        std::abort();
    }
    auto* record = static_cast<SEModuleRecord*>(library->makeModule()(0, MODULE_KIND_AUDIO, nullptr, 0));
    if (record == nullptr) std::abort();
    std::vector<host::PinInfo> pins = host::DescribePins(record);
    record->dispatcher(record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f);

    g_target = new Target;
    const validation::ModuleTraits& traits = validation::TraitsFor(library->identity().identifier);
    g_target->subject.reset(new validation::Subject{*library, std::move(pins), traits});
    g_target->subject->counting = validation::EnableAllocationCounting(*library);
    if (traits.wavetable_pin >= 0) g_target->subject->wavetable = host::WavetableProvider::Shared().set();
    g_target->library = std::move(library);
    if (const char* ignore = std::getenv("SE_FUZZ_IGNORE")) {
        std::stringstream list(ignore);
        for (std::string name; std::getline(list, name, ',');) g_target->ignored.insert(name);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    validation::ByteEntropy entropy(data, size);
    validation::GeneratorSettings settings;
    settings.strict = true;
    settings.max_actions = 64;
    settings.wavetable_available = g_target->subject->wavetable != nullptr;
    const validation::Sequence sequence =
        validation::GenerateSequence(entropy, g_target->subject->pins, g_target->subject->traits, settings);
    bool failed = false;
    for (const validation::Finding& finding : validation::PlaySequence(*g_target->subject, sequence)) {
        const char* name = validation::InfoOf(finding.check).name;
        if (g_target->ignored.count(name) != 0) continue;
        std::fprintf(stderr, "fuzz: %s: %s\n", name, finding.text.c_str());
        failed = true;
    }
    if (failed) {
        std::fprintf(stderr, "fuzz: in the sequence %s\n", sequence.describe().c_str());
        for (const validation::Action& action : sequence.actions)
            std::fprintf(stderr, "fuzz:   clock %lld: %s\n", static_cast<long long>(action.clock), action.describe().c_str());
        std::abort();
    }
    return 0;
}
