// The reader against the table of patches the schema test shares
// (patch_cases.json): every bad patch refused, the error pointing at the line,
// column and JSON Pointer the table gives and saying what it says; every good
// one read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "module_fixture.h"
#include "patch_file.h"
#include "source_path.h"

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace patch_cases_test {
namespace {

using Json = nlohmann::json;

Json Cases() {
    std::ifstream file(SourcePath(SE_PATCH_CASES));
    EXPECT_TRUE(file.is_open()) << SE_PATCH_CASES;
    std::stringstream text;
    text << file.rdbuf();
    return Json::parse(text.str());
}

std::string PatchText(const Json& lines) {
    std::string text;
    for (const Json& line : lines) text += line.get<std::string>() + "\n";
    return text;
}

host::Patch Load(const std::string& text) {
    host::PatchLoadOptions options;
    options.module_directory = host::ExecutableDirectory();
    return host::LoadPatchText(text, "test.json", options);
}

}  // namespace

TEST(PatchCases, BadPatchesAreRefusedWhereTheFaultStands) {
    const Json cases = Cases();
    ASSERT_GT(cases["bad"].size(), 0u);
    for (const Json& c : cases["bad"]) {
        const std::string what = c["what"].get<std::string>();
        std::string error = "(no error)";
        try {
            Load(PatchText(c["patch"]));
        } catch (const host::PatchError& fault) {
            error = fault.what();
        }
        const std::string pointer = c["pointer"].get<std::string>();
        const std::string place = "test.json:" + std::to_string(c["at"][0].get<int>()) + ":" +
                                  std::to_string(c["at"][1].get<int>()) + ": " + (pointer.empty() ? "" : pointer + ": ");
        EXPECT_EQ(error.rfind(place, 0), 0u) << what << ": " << error << "\n expected to begin: " << place;
        for (const Json& said : c["says"])
            EXPECT_NE(error.find(said.get<std::string>()), std::string::npos)
                << what << ": " << error << "\n expected: " << said.get<std::string>();
    }
}

TEST(PatchCases, GoodPatchesAreRead) {
    const Json cases = Cases();
    for (const Json& c : cases["good"]) {
        try {
            host::Patch patch = Load(PatchText(c["patch"]));
            EXPECT_FALSE(patch.output_names.empty());
        } catch (const host::PatchError& fault) {
            ADD_FAILURE() << c["what"].get<std::string>() << ": " << fault.what();
        }
    }
}

}  // namespace patch_cases_test
