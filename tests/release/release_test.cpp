// The module libraries as a user installs them: each loads through the
// development host with its own identity, passes a short run of the
// validator, and carries the version information Windows shows in the file's
// properties.
//
// The libraries are read from SE_MODULE_DIR (the unpacked release archive)
// or, without it, from beside this program (the build's own). Users install
// no declarations to the validator: each module's comes from the build,
// beside this program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "declaration_file.h"
#include "module_declaration.h"
#include "module_library.h"
#include "validator.h"

namespace {

struct Deliverable {
    std::string name;
};

// Every module library of the build (SE_RELEASE_MODULES: every folder under modules/).
std::vector<Deliverable> Deliverables() {
    std::vector<Deliverable> deliverables;
    std::stringstream list(SE_RELEASE_MODULES);
    for (std::string name; std::getline(list, name, ',');) deliverables.push_back({name});
    return deliverables;
}

// What users' projects store and show of the modules released so far: the
// identifier and the about text's first line never change.
struct Identity {
    const char* identifier;
    const char* title;
};
const std::map<std::string, Identity> kReleasedIdentities = {
    {"biquad_coeff_gen", {"TZ_BiQuad_Filter_Coeff_V2", "BiQuad Filter Coefficient Generator V2"}},
    {"multi_osc", {"TZ_Multi_Osc2_V2_4_2k", "Multi-Oscillator2_V2 with Independent Phase/Pulse Width"}},
    {"delay_damp", {"TZ_Delay_Damp", "Delay Line with Damped Feedback (lpf)"}},
    {"panner", {"TZ_Durove2", "Panner"}},
};

std::string TitleOf(const std::string& about) { return about.substr(0, about.find('\n')); }

// gtest names a failing case by this.
void PrintTo(const Deliverable& deliverable, std::ostream* out) { *out << deliverable.name; }

std::string LibraryPath(const Deliverable& deliverable) {
    const char* folder = std::getenv("SE_MODULE_DIR");
    return host::ModuleLibraryPath(folder && *folder ? folder : host::ExecutableDirectory(), deliverable.name);
}

// The build's declaration of the module, or empty where it declares nothing.
std::string DeclarationPath(const Deliverable& deliverable) {
    const std::string path =
        host::DeclarationPathBeside(host::ModuleLibraryPath(host::ExecutableDirectory(), deliverable.name));
    return std::ifstream(path).is_open() ? path : std::string();
}

// "Ver:3.02 - ..." on the about text's second line gives 3 and 2, and the
// text "3.02".
struct AboutVersion {
    std::string text;
    unsigned major = 0;
    unsigned minor = 0;
};

AboutVersion VersionOfAboutText(const std::string& about) {
    AboutVersion version;
    const size_t line = about.find('\n');
    if (line == std::string::npos || about.compare(line + 1, 4, "Ver:") != 0) return version;
    const size_t start = line + 5;
    const size_t end = about.find_first_not_of("0123456789.", start);
    version.text = about.substr(start, end - start);
    std::sscanf(version.text.c_str(), "%u.%u", &version.major, &version.minor);
    return version;
}

struct VersionResource {
    bool found = false;
    VS_FIXEDFILEINFO fixed{};
    std::string Value(const char* name) const {
        char key[96];
        std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", language, code_page, name);
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(const_cast<char*>(block.data()), key, &value, &length) || length == 0) return "(none)";
        return std::string(static_cast<const char*>(value), length - 1);  // without the closing zero
    }
    std::vector<char> block;
    unsigned language = 0;
    unsigned code_page = 0;
};

// The version information as Windows reads it from the file.
VersionResource ReadVersionResource(const std::string& path) {
    VersionResource resource;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return resource;
    resource.block.resize(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, resource.block.data())) return resource;
    void* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(resource.block.data(), "\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return resource;
    resource.fixed = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    struct Translation {
        WORD language;
        WORD code_page;
    };
    void* translation = nullptr;
    if (!VerQueryValueA(resource.block.data(), "\\VarFileInfo\\Translation", &translation, &length) ||
        length < sizeof(Translation))
        return resource;
    resource.language = static_cast<const Translation*>(translation)->language;
    resource.code_page = static_cast<const Translation*>(translation)->code_page;
    resource.found = true;
    return resource;
}

class ReleasedModule : public ::testing::TestWithParam<Deliverable> {};

TEST_P(ReleasedModule, LoadsWithItsIdentity) {
    std::string error;
    const auto library = host::ModuleLibrary::Load(LibraryPath(GetParam()), &error);
    ASSERT_TRUE(library) << error;
    EXPECT_FALSE(library->identity().identifier.empty());
    EXPECT_FALSE(TitleOf(library->identity().about_text).empty());
    const auto released = kReleasedIdentities.find(GetParam().name);
    if (released != kReleasedIdentities.end()) {
        EXPECT_EQ(library->identity().identifier, released->second.identifier);
        EXPECT_EQ(TitleOf(library->identity().about_text), released->second.title);
    }
    EXPECT_EQ(library->identity().sdk_version, 2240);
}

TEST_P(ReleasedModule, PassesAShortValidation) {
    validation::ValidationOptions options;
    options.declaration = DeclarationPath(GetParam());
    options.seed = 20261212;
    options.sequences = 40;
    options.cycles = 10;
    const validation::LibraryReport report = validation::ValidateLibrary(LibraryPath(GetParam()), options);
    ASSERT_TRUE(report.error.empty()) << report.error;
    std::string failing;
    for (const std::string& line : validation::FormatReport(report))
        if (line.rfind("PASS", 0) != 0) failing += line + "\n";
    EXPECT_TRUE(report.passed()) << failing;
}

TEST_P(ReleasedModule, CarriesItsVersionInformation) {
    std::string error;
    const auto library = host::ModuleLibrary::Load(LibraryPath(GetParam()), &error);
    ASSERT_TRUE(library) << error;
    const AboutVersion about = VersionOfAboutText(library->identity().about_text);
    ASSERT_FALSE(about.text.empty()) << "no version line in the about text";

    const VersionResource resource = ReadVersionResource(LibraryPath(GetParam()));
    ASSERT_TRUE(resource.found) << "no version information in " << LibraryPath(GetParam());
    EXPECT_EQ(resource.fixed.dwFileVersionMS, (about.major << 16) | about.minor);
    EXPECT_EQ(resource.fixed.dwFileVersionLS, 0u);
    EXPECT_EQ(resource.Value("FileVersion"), about.text);
    EXPECT_EQ(resource.Value("FileDescription"), TitleOf(library->identity().about_text));
    EXPECT_EQ(resource.Value("OriginalFilename"), GetParam().name + ".dll");

    unsigned product[3] = {};
    std::sscanf(SE_PROJECT_VERSION, "%u.%u.%u", &product[0], &product[1], &product[2]);
    EXPECT_EQ(resource.Value("ProductVersion"), SE_PROJECT_VERSION);
    EXPECT_EQ(resource.Value("ProductName"), SE_PROJECT_NAME);
    EXPECT_EQ(resource.fixed.dwProductVersionMS, (product[0] << 16) | product[1]);
    EXPECT_EQ(resource.fixed.dwProductVersionLS, product[2] << 16);
    EXPECT_EQ(resource.fixed.dwFileType, static_cast<DWORD>(VFT_DLL));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, ReleasedModule, ::testing::ValuesIn(Deliverables()),
                         [](const ::testing::TestParamInfo<Deliverable>& info) { return info.param.name; });

}  // namespace
