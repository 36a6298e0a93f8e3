/*
 * Reads a declaration's "filter_section" into a FilterSectionView of pin indexes. It first checks
 * that the section is present and has a "why", then reads the coefficient outputs, then the
 * optional controls and the optional settings. Each pin name goes through DeclaredPins::find with
 * the PinUse its entry needs. A missing, doubled or ill-fitting pin therefore throws
 * DeclarationFault, keyed by the entry's path in the declaration.
 */
#include "filter_section_view.h"

namespace host {

FilterSectionView ReadFilterSection(const Json& declaration, const std::vector<PinInfo>& pins) {
    if (!declaration.is_object() || !declaration.contains("filter_section"))
        throw DeclarationFault("filter_section", "the module declares no filter section");
    // The braced list gives the keys the section is read with.
    const DeclarationObject section(declaration.at("filter_section"), "filter_section",
                                    {"why", "coefficients", "controls", "settings"});
    section.requireWhy();
    const DeclaredPins declared(pins);
    FilterSectionView view;

    const Json& outputs = section.array("coefficients");
    // The count must equal the view's array size, five, and position i maps to a0, a1, a2, b1, b2
    // in that order.
    if (outputs.size() != view.coefficients.size())
        throw DeclarationFault(section.keyOf("coefficients"), "five outputs are wanted: a0, a1, a2, b1, b2");
    for (size_t i = 0; i < outputs.size(); ++i) {
        const std::string key = ItemKey(section.keyOf("coefficients"), i);
        // Each coefficient must be an output of samples; the fault key names the item, as in
        // "filter_section.coefficients[2]".
        view.coefficients[i] = declared.find(TextAt(outputs[i], key), PinUse::kSampleOutput, key).index;
    }

    if (section.has("controls")) {
        const DeclarationObject controls(section.at("controls"), section.keyOf("controls"),
                                         {"type", "mode", "pitch", "res", "gain"});
        // An absent control yields -1, the same as the view's default, so later code tests for -1
        // either way.
        auto control = [&](const char* name, PinUse use) {
            return controls.has(name) ? declared.find(controls.text(name), use, controls.keyOf(name)).index : -1;
        };
        view.type = control("type", PinUse::kListInput);
        view.mode = control("mode", PinUse::kListInput);
        view.pitch = control("pitch", PinUse::kSampleInput);
        view.res = control("res", PinUse::kSampleInput);
        view.gain = control("gain", PinUse::kSampleInput);
    }

    if (section.has("settings")) {
        const Json& items = section.array("settings");
        for (size_t i = 0; i < items.size(); ++i) {
            const DeclarationObject item(items[i], ItemKey(section.keyOf("settings"), i), {"pin", "choice", "volts"});
            // Both keys present or both absent is refused, so each setting is exactly one list
            // entry or one level in volts.
            if (item.has("choice") == item.has("volts"))
                throw DeclarationFault(item.keyOf("pin"), "give one of \"choice\" or \"volts\"");
            DeclaredValue value;
            if (item.has("volts")) {
                // A level in volts needs a sample input, while a choice needs a list input.
                value.pin = declared.find(item.text("pin"), PinUse::kSampleInput, item.keyOf("pin")).index;
                value.volts = item.number("volts");
            } else {
                const PinInfo& pin = declared.find(item.text("pin"), PinUse::kListInput, item.keyOf("pin"));
                value.pin = pin.index;
                value.is_choice = true;
                const Json& entry = item.at("choice");
                // A JSON integer is looked up as a value on the list; anything else is read as an
                // entry's text.
                value.choice = entry.is_number_integer()
                                   ? declared.choice(pin, entry.get<int64_t>(), item.keyOf("choice"))
                                   : declared.choice(pin, item.text("choice"), item.keyOf("choice"));
            }
            // Settings keep their declaration order.
            view.settings.push_back(value);
        }
    }
    return view;
}

}  // namespace host
