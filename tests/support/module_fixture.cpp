/*
 * Loads a module library from the test program's folder, reporting the loader's error as a test
 * failure.
 */
#include "module_fixture.h"

#include <gtest/gtest.h>

namespace testing_support {

std::unique_ptr<host::ModuleLibrary> LoadModule(const std::string& name) {
    std::string error;
    auto library = host::ModuleLibrary::Load(host::ModuleLibraryPath(host::ExecutableDirectory(), name), &error);
    EXPECT_TRUE(library) << error;
    return library;
}

}  // namespace testing_support
