/*
 * Parses a module's JSON declaration into a ModuleDeclaration. DeclarationReader walks the top
 * object one section at a time. Each section is a DeclarationObject built with the keys it may
 * hold, and pin names are turned into indices of the caller's pin list through DeclaredPins, each
 * with a required use. Faults are thrown as DeclarationFault or Json exceptions.
 * ParseModuleDeclaration turns any of them into one error line and returns nothing, so a
 * declaration is either read whole or not at all. ReadModuleDeclaration reads the file text before
 * parsing it.
 */
#include "module_declaration.h"

#include "declaration_file.h"
#include "filter_section_view.h"
#include "pin_text.h"

namespace validation {

namespace {

using host::DeclarationFault;
using host::DeclarationObject;
using host::DeclaredPins;
using host::ItemKey;
using host::Json;
using host::NumberAt;
using host::PinUse;
using host::TextAt;
using host::Volts;

// m_pin_list refers to the caller's vector, so that vector must outlive the reader;
// ParseModuleDeclaration builds and discards the reader within one call.
class DeclarationReader {
public:
    // m_pin_list is declared before m_pins, so both initialise in the order written, each from the
    // same `pins`.
    explicit DeclarationReader(const std::vector<host::PinInfo>& pins) : m_pin_list(pins), m_pins(pins) {}

    // Sections are read in a fixed order and each one is optional. A section that is absent leaves
    // its ModuleTraits fields at the general-rule defaults, and leaves `denormals` empty, so the
    // benchmark skips the module.
    ModuleDeclaration read(const Json& root, const std::string& identifier) {
        // These are the only keys the top object may carry; a new section needs its key added here
        // as well as a branch below.
        const DeclarationObject top(root, "", {"$schema", "identifier", "comment", "scratch_pins", "first_sample_outputs",
                                               "memory", "wavetable_pin", "filter_section", "comparable", "splitting", "sane_ranges",
                                               "denormals"});
        const std::string declared = top.text("identifier");
        // A file written for another module is rejected outright, with both identifiers in the
        // message, rather than applying its exceptions to the wrong module.
        if (declared != identifier)
            throw DeclarationFault("identifier", "declares \"" + declared + "\", the library's module is \"" +
                                                     identifier + "\"");
        // The values of "comment" and "$schema" are discarded; they are only put through the same
        // text reading as the other keys.
        if (top.has("comment")) top.text("comment");
        if (top.has("$schema")) top.text("$schema");  // docs/schema/declaration.schema.json, for an editor
        ModuleDeclaration declaration;
        ModuleTraits& traits = declaration.traits;
        traits.identifier = identifier;
        if (top.has("scratch_pins")) {
            const DeclarationObject entry(top.at("scratch_pins"), top.keyOf("scratch_pins"), {"why", "pins"});
            // Every section except "denormals" must give its "why"; that section checks it only
            // when present.
            entry.requireWhy();
            // Scratch pins must resolve as sample pins; the order of the list is kept as written.
            traits.scratch_pins = pinList(entry, "pins", PinUse::kSamples);
        }
        if (top.has("first_sample_outputs")) readFirstSample(top, traits);
        if (top.has("memory")) {
            const DeclarationObject entry(top.at("memory"), top.keyOf("memory"), {"why", "allocating_pins", "switch"});
            entry.requireWhy();
            traits.allocating_pins = pinList(entry, "allocating_pins", PinUse::kInput);
            // Only the switch's index is kept, and it must be a list input; without "switch" the
            // index stays at -1.
            if (entry.has("switch")) traits.memory_switch_pin = pin(entry, "switch", PinUse::kListInput).index;
        }
        if (top.has("wavetable_pin")) {
            const DeclarationObject entry(top.at("wavetable_pin"), top.keyOf("wavetable_pin"), {"why", "pin"});
            entry.requireWhy();
            // The object built here only checks the section's keys and its "why". The pin itself
            // is resolved by DeclaredWavetablePin from the whole root and the pin list.
            traits.wavetable_pin = host::DeclaredWavetablePin(root, m_pin_list);
        }
        // The result is dropped: the section is read so that a fault in it still fails the whole
        // declaration.
        if (top.has("filter_section")) host::ReadFilterSection(root, m_pin_list);  // modhost response reads it
        if (top.has("comparable")) {
            const DeclarationObject entry(top.at("comparable"), top.keyOf("comparable"), {"why", "hold"});
            entry.requireWhy();
            traits.comparable_rules = rules(entry, "hold");
        }
        if (top.has("splitting")) readSplitting(top, traits);
        if (top.has("sane_ranges")) readSaneRanges(top, traits);
        if (top.has("denormals")) declaration.denormals = readDenormals(top);
        return declaration;
    }

private:
    // Resolves the pin named under `name` with the required use, passing the key path so that a
    // fault names exactly this entry.
    const host::PinInfo& pin(const DeclarationObject& object, const char* name, PinUse use) const {
        return m_pins.find(object.text(name), use, object.keyOf(name));
    }

    // Each item gets its own key, made from the list's key and its position, so a bad third name
    // is reported at that item. Duplicates are kept as given.
    std::vector<int32_t> pinList(const DeclarationObject& object, const char* name, PinUse use) const {
        const Json& names = object.array(name);
        std::vector<int32_t> indices;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string key = ItemKey(object.keyOf(name), i);
            indices.push_back(m_pins.find(TextAt(names[i], key), use, key).index);
        }
        return indices;
    }

    // A list value by its number or by its text on the pin's list.
    int32_t choice(const host::PinInfo& pin, const DeclarationObject& object, const char* name) const {
        // An integer is taken as the value's number and a string as its text on the list. Anything
        // else, such as 2.5 or true, is a fault.
        const Json& value = object.at(name);
        const std::string key = object.keyOf(name);
        if (value.is_number_integer()) return m_pins.choice(pin, value.get<int64_t>(), key);
        if (value.is_string()) return m_pins.choice(pin, value.get<std::string>(), key);
        throw DeclarationFault(key, "a list value, its number or its text, is wanted here");
    }

    std::pair<float, float> voltsRange(const DeclarationObject& object, const char* name) const {
        const Json& pair = object.array(name);
        const std::string key = object.keyOf(name);
        if (pair.size() != 2) throw DeclarationFault(key, "two numbers [low, high] in volts are wanted here");
        const double low = NumberAt(pair[0], ItemKey(key, 0)), high = NumberAt(pair[1], ItemKey(key, 1));
        // The negated test also rejects equal ends such as [5, 5] and a NaN at either end.
        if (!(low < high)) throw DeclarationFault(key, "the low end must lie below the high end");
        return {Volts(low), Volts(high)};
    }

    // Inputs a comparison holds fixed ("volts" or "choice") or keeps off a
    // list value ("avoid").
    std::vector<PinRule> rules(const DeclarationObject& parent, const char* name) const {
        // Each item must carry exactly one kind. A "volts" rule needs a sample input and keeps the
        // converted value. "choice" and "avoid" need a list input and keep the resolved list
        // value, with the value field left at 0.
        const Json& items = parent.array(name);
        std::vector<PinRule> result;
        for (size_t i = 0; i < items.size(); ++i) {
            const DeclarationObject item(items[i], ItemKey(parent.keyOf(name), i), {"pin", "volts", "choice", "avoid"});
            // Each bool counts as 0 or 1, so both none and two kinds give a sum other than 1.
            const int kinds = item.has("volts") + item.has("choice") + item.has("avoid");
            if (kinds != 1) throw DeclarationFault(item.keyOf("pin"), "give one of \"volts\", \"choice\" or \"avoid\"");
            if (item.has("volts")) {
                const host::PinInfo& input = pin(item, "pin", PinUse::kSampleInput);
                result.push_back({input.index, PinRule::kFixedValue, Volts(item.number("volts")), 0});
            } else {
                const host::PinInfo& input = pin(item, "pin", PinUse::kListInput);
                const char* which = item.has("choice") ? "choice" : "avoid";
                const PinRule::Kind kind = item.has("choice") ? PinRule::kFixedChoice : PinRule::kAvoidChoice;
                result.push_back({input.index, kind, 0.0f, choice(input, item, which)});
            }
        }
        return result;
    }

    // The outputs must be sample outputs. Each "while" condition names a list pin of either
    // direction and compares it with one value, and ModuleTraits requires all of them to hold.
    void readFirstSample(const DeclarationObject& top, ModuleTraits& traits) const {
        const DeclarationObject entry(top.at("first_sample_outputs"), top.keyOf("first_sample_outputs"),
                                      {"why", "pins", "while"});
        entry.requireWhy();
        traits.first_sample_outputs = pinList(entry, "pins", PinUse::kSampleOutput);
        if (!entry.has("while")) return;
        const Json& conditions = entry.array("while");
        for (size_t i = 0; i < conditions.size(); ++i) {
            const DeclarationObject condition(conditions[i], ItemKey(entry.keyOf("while"), i), {"pin", "is", "is_not"});
            // Equal presence catches both cases at once: neither key given, or both given.
            if (condition.has("is") == condition.has("is_not"))
                throw DeclarationFault(condition.keyOf("pin"), "give one of \"is\" or \"is_not\"");
            const host::PinInfo& list = pin(condition, "pin", PinUse::kList);
            const bool equal = condition.has("is");
            traits.first_sample_when.push_back({list.index, equal, choice(list, condition, equal ? "is" : "is_not")});
        }
    }

    // Every key is optional. Read-once pins may be any input, "hold" uses the same rules as
    // "comparable", and the tolerance replaces the default 0.
    void readSplitting(const DeclarationObject& top, ModuleTraits& traits) const {
        const DeclarationObject entry(top.at("splitting"), top.keyOf("splitting"),
                                      {"why", "read_once_per_call", "hold", "tolerance"});
        entry.requireWhy();
        if (entry.has("read_once_per_call")) traits.read_once_per_call = pinList(entry, "read_once_per_call", PinUse::kInput);
        if (entry.has("hold")) traits.splitting_rules = rules(entry, "hold");
        if (entry.has("tolerance")) {
            const double tolerance = entry.number("tolerance");
            // The accepted range is 0 up to but not including 1: 1e-5 passes, 1 fails, and NaN
            // fails because both comparisons are false.
            if (!(tolerance >= 0.0 && tolerance < 1.0))
                throw DeclarationFault(entry.keyOf("tolerance"), "a relative difference from 0 up to 1 is wanted");
            traits.splitting_tolerance = static_cast<float>(tolerance);
        }
    }

    // Each range names a sample input and a [low, high] pair checked by voltsRange, and is
    // appended in file order.
    void readSaneRanges(const DeclarationObject& top, ModuleTraits& traits) const {
        const DeclarationObject entry(top.at("sane_ranges"), top.keyOf("sane_ranges"), {"why", "ranges"});
        entry.requireWhy();
        const Json& ranges = entry.array("ranges");
        for (size_t i = 0; i < ranges.size(); ++i) {
            const DeclarationObject range(ranges[i], ItemKey(entry.keyOf("ranges"), i), {"pin", "volts"});
            const host::PinInfo& input = pin(range, "pin", PinUse::kSampleInput);
            const auto [low, high] = voltsRange(range, "volts");
            traits.sane_ranges.push_back({input.index, low, high});
        }
    }

    // Inputs set for the benchmark: "volts", "choice", or a noise stream
    // between "noise_volts" [low, high].
    std::vector<PinSetting> settings(const DeclarationObject& parent, const char* name) const {
        // Works like rules(), but for benchmark settings. Exactly one of "volts", "choice" or
        // "noise_volts" is allowed per item, and the pin's required use follows that choice.
        const Json& items = parent.array(name);
        std::vector<PinSetting> result;
        for (size_t i = 0; i < items.size(); ++i) {
            const DeclarationObject item(items[i], ItemKey(parent.keyOf(name), i), {"pin", "volts", "choice", "noise_volts"});
            const int kinds = item.has("volts") + item.has("choice") + item.has("noise_volts");
            if (kinds != 1)
                throw DeclarationFault(item.keyOf("pin"), "give one of \"volts\", \"choice\" or \"noise_volts\"");
            PinSetting setting{0, PinData{}};
            if (item.has("choice")) {
                const host::PinInfo& input = pin(item, "pin", PinUse::kListInput);
                setting.pin = input.index;
                setting.data.kind = PinData::kChoice;
                setting.data.choice = choice(input, item, "choice");
            } else if (item.has("volts")) {
                setting.pin = pin(item, "pin", PinUse::kSampleInput).index;
                setting.data.constant = Volts(item.number("volts"));
            } else {
                setting.pin = pin(item, "pin", PinUse::kSampleInput).index;
                // A noise setting becomes a stream between low and high, and every one of them is
                // given the same fixed seed.
                const auto [low, high] = voltsRange(item, "noise_volts");
                setting.data.kind = PinData::kStream;
                setting.data.stream.kind = SignalKind::kNoise;
                setting.data.stream.low = low;
                setting.data.stream.high = high;
                setting.data.stream.seed = kBenchmarkNoiseSeed;
            }
            result.push_back(setting);
        }
        return result;
    }

    // "description", "normal" and "low" are read unconditionally and are therefore required.
    // "why", "decay" and "common" are optional, so "why" is checked only when given.
    DenormalScenario readDenormals(const DeclarationObject& top) const {
        const DeclarationObject entry(top.at("denormals"), top.keyOf("denormals"),
                                      {"why", "description", "decay", "common", "normal", "low"});
        DenormalScenario scenario;
        scenario.description = entry.text("description");
        if (entry.has("why")) entry.requireWhy();
        if (entry.has("decay")) scenario.decay = entry.flag("decay");
        if (entry.has("common")) scenario.common = settings(entry, "common");
        scenario.normal = settings(entry, "normal");
        scenario.low = settings(entry, "low");
        return scenario;
    }

    static constexpr uint32_t kBenchmarkNoiseSeed = 4242;
    const std::vector<host::PinInfo>& m_pin_list;
    DeclaredPins m_pins;
};

}  // namespace

std::optional<ModuleDeclaration> ParseModuleDeclaration(const std::string& text, const std::string& source,
                                                        const std::string& identifier,
                                                        const std::vector<host::PinInfo>& pins, std::string* error) {
    try {
        // The reader is a temporary, and its reference to `pins` stays valid for the whole call.
        return DeclarationReader(pins).read(Json::parse(text), identifier);
    } catch (const Json::parse_error& fault) {
        if (error != nullptr) *error = source + ": not valid JSON: " + fault.what();
    } catch (const DeclarationFault& fault) {
        if (error != nullptr) *error = source + ": \"" + fault.key + "\": " + fault.what();
    } catch (const Json::exception& fault) {
        if (error != nullptr) *error = source + ": " + fault.what();
    }
    // Reached only after a fault. With a null `error` the fault is not reported, but the result is
    // still empty.
    return std::nullopt;
}

std::optional<ModuleDeclaration> ReadModuleDeclaration(const std::string& path, const std::string& identifier,
                                                       const std::vector<host::PinInfo>& pins, std::string* error) {
    // If the text cannot be read, nothing is returned and the error left by ReadDeclarationText
    // stands; otherwise the path serves as the source named in errors.
    const std::optional<std::string> text = host::ReadDeclarationText(path, error);
    if (!text) return std::nullopt;
    return ParseModuleDeclaration(*text, path, identifier, pins, error);
}

}  // namespace validation
