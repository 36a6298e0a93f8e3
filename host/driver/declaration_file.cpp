/*
 * Finds, reads and parses the JSON declaration kept beside a module library, and resolves its
 * wavetable pin. A file that is absent yields nothing and no error, while a file that is present
 * but unreadable or not a JSON object yields nothing plus an error naming its path.
 */
#include "declaration_file.h"

#include <fstream>
#include <sstream>

#include "module_library.h"

namespace host {

std::string DeclarationPathBeside(const std::string& library_path) {
    const size_t folder_end = library_path.find_last_of("/\\");
    const size_t name_start = folder_end == std::string::npos ? 0 : folder_end + 1;
    const size_t dot = library_path.find_last_of('.');
    // A dot before the file name's start belongs to a folder: "dir.v2/lib" keeps its whole path
    // and gives "dir.v2/lib.validation.json".
    const size_t stem_end = dot == std::string::npos || dot < name_start ? library_path.size() : dot;
    return library_path.substr(0, stem_end) + ".validation.json";
}

std::optional<std::string> ReadDeclarationText(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        if (error != nullptr) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<Json> DeclarationBeside(const ModuleLibrary& library, std::string* path, std::string* error) {
    *path = DeclarationPathBeside(library.path());
    // Probing first keeps a missing file silent; ReadDeclarationText would report it as an error.
    if (!std::ifstream(*path).is_open()) return std::nullopt;
    const std::optional<std::string> text = ReadDeclarationText(*path, error);
    if (!text) return std::nullopt;
    // Parsing with exceptions off turns malformed text into a discarded value, caught by the check
    // below.
    Json root = Json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error != nullptr) *error = *path + ": not a JSON object";
        return std::nullopt;
    }
    return root;
}

int32_t DeclaredWavetablePin(const Json& declaration, const std::vector<PinInfo>& pins) {
    if (!declaration.is_object() || !declaration.contains("wavetable_pin")) return -1;
    // Only "why" and "pin" are accepted; the lookup insists on an address input and names faults
    // by "wavetable_pin.pin".
    const DeclarationObject entry(declaration.at("wavetable_pin"), "wavetable_pin", {"why", "pin"});
    return DeclaredPins(pins).find(entry.text("pin"), PinUse::kAddressInput, entry.keyOf("pin")).index;
}

}  // namespace host
