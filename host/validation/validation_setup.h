// Everything the validator, the denormal benchmark and the fuzzers know of a
// module library before they drive it: the library loaded, its pins as a
// module made and closed again describes them, and its declaration read and
// resolved against those pins.
#ifndef HOST_VALIDATION_VALIDATION_SETUP_H
#define HOST_VALIDATION_VALIDATION_SETUP_H

#include <memory>
#include <string>
#include <vector>

#include "module_declaration.h"
#include "module_library.h"
#include "validation_subject.h"

namespace validation {

struct ValidationSetup {
    std::unique_ptr<host::ModuleLibrary> library;
    std::vector<host::PinInfo> pins;
    ModuleDeclaration declaration;  // the general rules when there is no declaration
    std::string declaration_path;   // the file read, or empty
    // Why the library cannot be validated: it does not load, makes no module,
    // or its declaration is faulty (named with its key). The rest may then be empty.
    std::string error;
    bool ready() const { return error.empty(); }
};

// Sets up the library at `library_path` with the declaration at
// `declaration_path`, which must exist, or without one the declaration beside
// the library where there is one.
ValidationSetup SetUpValidation(const std::string& library_path, const std::string& declaration_path = "");

// The subject the checks run on: the set-up's library, pins and traits, heap
// traffic counted where the build can, and the host's wavetable set where
// the module declares a wavetable link. `setup` must outlive it.
Subject SubjectOf(const ValidationSetup& setup);

}  // namespace validation

#endif
