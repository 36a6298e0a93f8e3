// Loading a module library built beside the test program.
#ifndef TESTS_SUPPORT_MODULE_FIXTURE_H
#define TESTS_SUPPORT_MODULE_FIXTURE_H

#include <memory>
#include <string>

#include "instance.h"
#include "module_library.h"

namespace testing_support {

// Loads the deliverable `name` from the test program's folder; fails the
// test (and returns null) when it cannot.
std::unique_ptr<host::ModuleLibrary> LoadModule(const std::string& name);

// A float of 1.0 is 10 V.
constexpr float Volts(double volts) { return static_cast<float>(volts / 10.0); }

}  // namespace testing_support

#endif
