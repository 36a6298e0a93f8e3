/*
 * Turns a comma-separated list of typed names into the hostile classes left to run: SplitNameList
 * cuts the list into names, and HostileClassesWithout clears each named class's bit from the full
 * set.
 */
#include "hostile_class_names.h"

#include <sstream>

namespace validation {

std::optional<HostileClasses> HostileClassesWithout(const std::vector<std::string>& names, std::string* unknown) {
    HostileClasses classes = kEveryHostileClass;
    for (const std::string& name : names) {
        bool known = false;
        for (unsigned c = 0; c < static_cast<unsigned>(HostileClass::kCount); ++c) {
            const auto hostile = static_cast<HostileClass>(c);
            if (name != NameOf(hostile)) continue;
            classes &= ~ClassBit(hostile);
            known = true;
        }
        if (!known) {
            if (unknown != nullptr) *unknown = name;
            return std::nullopt;
        }
    }
    return classes;
}

std::vector<std::string> SplitNameList(const std::string& list) {
    std::vector<std::string> names;
    std::stringstream stream(list);
    // Empty pieces, as from "rates,,pin counts" or a trailing comma, are dropped; spaces are not
    // trimmed, so " rates" matches no class.
    for (std::string name; std::getline(stream, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

}  // namespace validation
