/*
 * Checks the pin names in a module's declaration against the pins the module describes, and turns
 * list values into numbers. Any mismatch throws a DeclarationFault carrying the entry's key. find
 * looks at every described pin and skips repeated copies, so a name has to match exactly one pin;
 * Fits then checks that pin's direction and type against the PinUse. The two choice overloads test
 * a number or a text against the pin's value_list, and on failure their message lists the whole
 * list.
 */
#include "declared_pins.h"

#include "pin_text.h"

namespace host {

namespace {

// kList and kSamples accept either direction; every other use also needs the pin to be an input,
// or an output for kSampleOutput.
bool Fits(const PinInfo& pin, PinUse use) {
    switch (use) {
        case PinUse::kInput: return pin.isInput();
        case PinUse::kSampleInput: return pin.isInput() && pin.isSamples();
        case PinUse::kListInput: return pin.isInput() && pin.datatype == DT_CHOICE;
        case PinUse::kAddressInput: return pin.isInput() && pin.datatype == DT_ADDRESS;
        case PinUse::kSampleOutput: return pin.isOutput() && pin.isSamples();
        case PinUse::kList: return pin.datatype == DT_CHOICE;
        case PinUse::kSamples: return pin.isSamples();
    }
    // Reached only for a PinUse value outside the enumerators.
    return false;
}

const char* Wanted(PinUse use) {
    switch (use) {
        case PinUse::kInput: return "an input";
        case PinUse::kSampleInput: return "an input of samples";
        case PinUse::kListInput: return "an input with a list";
        case PinUse::kAddressInput: return "an address input";
        case PinUse::kSampleOutput: return "an output of samples";
        case PinUse::kList: return "a pin with a list";
        case PinUse::kSamples: return "a pin of samples";
    }
    return "";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The entries joined as "text=value" with ", " between them; entries ("Low", 0) and ("High", 1)
// give "Low=0, High=1".
std::string ListText(const std::vector<ChoiceEntry>& entries) {
    std::string text;
    for (const ChoiceEntry& entry : entries)
        text += (text.empty() ? "" : ", ") + entry.text + "=" + std::to_string(entry.value);
    return text;
}

}  // namespace

const PinInfo& DeclaredPins::find(const std::string& name, PinUse use, const std::string& key) const {
    const PinInfo* found = nullptr;
    for (const PinInfo& pin : m_pins) {
        // Repeated pins are copies of the last pin and carry its name, so without this skip every
        // repeatable pin would count as named twice.
        if (pin.repeated || pin.name != name) continue;
        // The scan goes on after the first match so that a second pin with the same name is found
        // and refused.
        if (found != nullptr)
            throw DeclarationFault(key, "the module describes more than one pin named " + Quoted(name));
        found = &pin;
    }
    if (found == nullptr) throw DeclarationFault(key, "the module describes no pin named " + Quoted(name));
    if (!Fits(*found, use))
        throw DeclarationFault(key, "pin " + std::to_string(found->index) + " " + Quoted(name) + " is not " +
                                        Wanted(use));
    return *found;
}

int32_t DeclaredPins::choice(const PinInfo& pin, int64_t number, const std::string& key) const {
    // The list is parsed again on each call; the returned value always equals `number` when one is
    // found.
    const std::vector<ChoiceEntry> entries = ParseChoiceList(pin.value_list);
    for (const ChoiceEntry& entry : entries)
        if (entry.value == number) return entry.value;
    throw DeclarationFault(key, std::to_string(number) + " is no value on the list of " + Quoted(pin.name) + " (" +
                                    ListText(entries) + ")");
}

int32_t DeclaredPins::choice(const PinInfo& pin, const std::string& text, const std::string& key) const {
    // ChoiceByText yields no value when no entry has this text; the list is parsed only to build
    // the message.
    if (const std::optional<int32_t> value = ChoiceByText(pin.value_list, text)) return *value;
    throw DeclarationFault(key, Quoted(text) + " is no entry on the list of " + Quoted(pin.name) + " (" +
                                    ListText(ParseChoiceList(pin.value_list)) + ")");
}

}  // namespace host
