// What a module's declaration (declaration_file.h) tells the validator: what
// it allows that one module beyond the general rules, and how its denormal
// benchmark drives it. Without a declaration a module is held to the general
// rules, strictest of all. The validator reads the whole file and checks
// every section, the other rooms' too.
#ifndef HOST_VALIDATION_MODULE_DECLARATION_H
#define HOST_VALIDATION_MODULE_DECLARATION_H

#include <optional>
#include <string>
#include <vector>

#include "denormal_scenario.h"
#include "instance.h"
#include "module_traits.h"

namespace validation {

struct ModuleDeclaration {
    ModuleTraits traits;                        // the general rules where nothing is declared
    std::optional<DenormalScenario> denormals;  // none: the benchmark skips the module
};

// The declaration in `text` (read from `source`, named in errors) for the
// module `identifier` with these pins. Any fault, bad JSON, an unknown or
// missing key, a pin the module does not describe or of the wrong direction
// or type, a value off a pin's list, gives nothing, and `error` names the
// source, the key and the fault: a declaration half applied would let the
// validator pass what its author never allowed, or miss what they did.
std::optional<ModuleDeclaration> ParseModuleDeclaration(const std::string& text, const std::string& source,
                                                        const std::string& identifier,
                                                        const std::vector<host::PinInfo>& pins, std::string* error);

// The same from the file at `path`; a file that cannot be read is a fault.
std::optional<ModuleDeclaration> ReadModuleDeclaration(const std::string& path, const std::string& identifier,
                                                       const std::vector<host::PinInfo>& pins, std::string* error);

}  // namespace validation

#endif
