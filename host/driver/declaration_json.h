// Reading a declaration's JSON strictly: every value of the type its key
// wants, no key the reader does not know, each fault named by its key path
// ("memory.allocating_pins[1]") in a DeclarationFault.
#ifndef HOST_DRIVER_DECLARATION_JSON_H
#define HOST_DRIVER_DECLARATION_JSON_H

#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace host {

using Json = nlohmann::json;

// One object of the declaration at `key`.
class DeclarationObject {
public:
    // Fails unless `value` is an object whose keys are all among `known`.
    DeclarationObject(const Json& value, std::string key, std::initializer_list<const char*> known);

    bool has(const char* name) const { return m_value.contains(name); }
    std::string keyOf(const char* name) const;
    const Json& at(const char* name) const;  // fails when missing

    std::string text(const char* name) const;
    double number(const char* name) const;
    bool flag(const char* name) const;
    const Json& array(const char* name) const;
    // A "why": the reason the module needs the entry, which must be given.
    void requireWhy() const;

private:
    const Json& m_value;
    std::string m_key;
};

std::string ItemKey(const std::string& array_key, size_t index);
std::string TextAt(const Json& value, const std::string& key);
double NumberAt(const Json& value, const std::string& key);

}  // namespace host

#endif
