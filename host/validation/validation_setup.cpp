/*
 * Loads a module library, makes one audio module through its factory only to read its pins, closes
 * it again, then finds a declaration and resolves it against those pins. Each failure returns at
 * once with its reason in error, leaving later fields empty; SubjectOf then wraps a ready set-up
 * for the checks.
 */
#include "validation_setup.h"

#include <fstream>

#include "audio_path_counter.h"
#include "declaration_file.h"
#include "instance.h"
#include "wavetable_provider.h"

namespace validation {

namespace {

bool FileExists(const std::string& path) { return std::ifstream(path).is_open(); }

}  // namespace

ValidationSetup SetUpValidation(const std::string& library_path, const std::string& declaration_path) {
    ValidationSetup setup;
    setup.library = host::ModuleLibrary::Load(library_path, &setup.error);
    if (!setup.library) return setup;
    // The module made here is closed right after its pins are read, so no instance outlives
    // set-up.
    auto* record = static_cast<SEModuleRecord*>(setup.library->makeModule()(0, MODULE_KIND_AUDIO, nullptr, 0));
    if (record == nullptr) {
        setup.error = "makeModule made no module";
        return setup;
    }
    setup.pins = host::DescribePins(record);
    record->dispatcher(record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f);

    setup.declaration_path = declaration_path;
    // With no path given, the declaration beside the library is used only if that file opens;
    // otherwise the default declaration stays.
    if (setup.declaration_path.empty()) {
        const std::string beside = host::DeclarationPathBeside(library_path);
        if (FileExists(beside)) setup.declaration_path = beside;
    }
    if (setup.declaration_path.empty()) return setup;
    auto declaration = ReadModuleDeclaration(setup.declaration_path, setup.library->identity().identifier,
                                             setup.pins, &setup.error);
    if (declaration) setup.declaration = std::move(*declaration);
    return setup;
}

Subject SubjectOf(const ValidationSetup& setup) {
    Subject subject{*setup.library, setup.pins, setup.declaration.traits, {}};
    subject.countable = EnableAudioPathCounting(*setup.library);
    // Instances count audio-path calls when either heap or blocking calls can be counted in this
    // build.
    subject.counting = subject.countable.heap || subject.countable.blocking;
    if (setup.declaration.traits.wavetable_pin >= 0) subject.wavetable = host::WavetableProvider::Shared().set();
    return subject;
}

}  // namespace validation
