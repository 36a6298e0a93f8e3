// The pins a module's declaration names, looked up among the pins the module
// describes: by name, with the direction and type the entry needs, and list
// values by number or by their text on the pin's list.
#ifndef HOST_DRIVER_DECLARED_PINS_H
#define HOST_DRIVER_DECLARED_PINS_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "instance.h"

namespace host {

// A fault in a declaration: the key (as "splitting.hold[1].pin") and what is
// wrong there. Thrown inside the reader only, which turns it into its error.
struct DeclarationFault : std::runtime_error {
    DeclarationFault(const std::string& key, const std::string& what) : std::runtime_error(what), key(key) {}
    std::string key;
};

// What an entry may name.
enum class PinUse {
    kInput,          // an input or setting of any type
    kSampleInput,    // an input or setting of samples
    kListInput,      // an input or setting with a list
    kAddressInput,   // an address input or setting
    kSampleOutput,   // an output of samples
    kList,           // a list pin of either direction
    kSamples,        // a sample pin of any direction
};

class DeclaredPins {
public:
    explicit DeclaredPins(const std::vector<PinInfo>& pins) : m_pins(pins) {}

    // The one described pin called `name`, fit for `use`.
    const PinInfo& find(const std::string& name, PinUse use, const std::string& key) const;

    // A list value of `pin`: a number the list holds, or an entry's text.
    int32_t choice(const PinInfo& pin, int64_t number, const std::string& key) const;
    int32_t choice(const PinInfo& pin, const std::string& text, const std::string& key) const;

private:
    const std::vector<PinInfo>& m_pins;
};

}  // namespace host

#endif
