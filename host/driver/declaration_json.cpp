/*
 * Strict accessors over one object of a declaration. The constructor rejects a non-object, and any
 * key outside the known list, suggesting the nearest known name. Each accessor throws
 * DeclarationFault carrying the dotted key path when its key is missing or holds the wrong JSON
 * type. The object keeps only a reference to its Json, so that value must outlive it.
 */
#include "declaration_json.h"

#include <algorithm>
#include <vector>

#include "declared_pins.h"
#include "nearest_name.h"

namespace host {

DeclarationObject::DeclarationObject(const Json& value, std::string key, std::initializer_list<const char*> known)
    : m_value(value), m_key(std::move(key)) {
    if (!m_value.is_object()) throw DeclarationFault(m_key, "an object {...} is wanted here");
    const std::vector<std::string> names(known.begin(), known.end());
    for (const auto& item : m_value.items()) {
        if (std::find(names.begin(), names.end(), item.key()) != names.end()) continue;
        // An empty nearest name leaves the message without a suggestion; the first unknown key met
        // stops the construction.
        const std::string nearest = host::NearestName(item.key(), names);
        throw DeclarationFault(keyOf(item.key().c_str()),
                               "no such key here" + (nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?"));
    }
}

// At the root (empty key) the path is the bare name; under "memory", "why" becomes "memory.why".
std::string DeclarationObject::keyOf(const char* name) const { return m_key.empty() ? name : m_key + "." + name; }

const Json& DeclarationObject::at(const char* name) const {
    if (!has(name)) throw DeclarationFault(keyOf(name), "missing");
    return m_value.at(name);
}

std::string DeclarationObject::text(const char* name) const { return TextAt(at(name), keyOf(name)); }
// Any JSON number, integers included, is accepted and returned as a double.
double DeclarationObject::number(const char* name) const { return NumberAt(at(name), keyOf(name)); }

bool DeclarationObject::flag(const char* name) const {
    const Json& value = at(name);
    if (!value.is_boolean()) throw DeclarationFault(keyOf(name), "true or false is wanted here");
    return value.get<bool>();
}

const Json& DeclarationObject::array(const char* name) const {
    const Json& value = at(name);
    if (!value.is_array()) throw DeclarationFault(keyOf(name), "a list [...] is wanted here");
    return value;
}

void DeclarationObject::requireWhy() const {
    // A missing "why" fails as missing, a non-text one as the wrong type, and an empty text with
    // this message.
    if (text("why").empty()) throw DeclarationFault(keyOf("why"), "say why the module needs this");
}

// ItemKey("memory.allocating_pins", 1) gives "memory.allocating_pins[1]".
std::string ItemKey(const std::string& array_key, size_t index) {
    return array_key + "[" + std::to_string(index) + "]";
}

std::string TextAt(const Json& value, const std::string& key) {
    if (!value.is_string()) throw DeclarationFault(key, "a text \"...\" is wanted here");
    return value.get<std::string>();
}

double NumberAt(const Json& value, const std::string& key) {
    if (!value.is_number()) throw DeclarationFault(key, "a number is wanted here");
    return value.get<double>();
}

}  // namespace host
