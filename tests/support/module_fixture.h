// Loading a module library built beside the test program.
#ifndef TESTS_SUPPORT_MODULE_FIXTURE_H
#define TESTS_SUPPORT_MODULE_FIXTURE_H

#include <memory>
#include <string>

#include "instance.h"
#include "module_library.h"
#include "pin_text.h"

namespace testing_support {

// Loads the deliverable `name` from the test program's folder; fails the
// test (and returns null) when it cannot.
std::unique_ptr<host::ModuleLibrary> LoadModule(const std::string& name);

using host::Volts;  // a pin's sample value for a level in volts

}  // namespace testing_support

#endif
