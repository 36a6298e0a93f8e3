/*
 * Checks the parsed JSON of a patch against fixed tables of allowed and required keys and value
 * types, and turns the first mismatch into a PatchError at a file position. PatchPlaces maps a
 * JSON pointer to a line and column through JsonLocations and formats the message. ShapeChecker
 * walks the document from patch() down through modules, pins, signals, connections, automation and
 * outputs. Every check throws at once instead of collecting faults, so a run reports one error,
 * and pin, instance and library names are left for the builder.
 */
#include "patch_shape.h"

#include <algorithm>
#include <vector>

#include "nearest_name.h"
#include "patch_file.h"

namespace host {

using Json = nlohmann::json;

// The locations come from the same text the JSON was parsed from, so a pointer maps back to that
// text's lines.
PatchPlaces::PatchPlaces(std::string file, const std::string& text) : m_file(std::move(file)), m_locations(text) {}

// Points at the value under the pointer; failAtName points at the member's name, used for unknown
// keys.
void PatchPlaces::fail(const std::string& pointer, const std::string& what) const {
    failAt(m_locations.value(pointer), pointer, what);
}

void PatchPlaces::failAtName(const std::string& pointer, const std::string& what) const {
    failAt(m_locations.name(pointer), pointer, what);
}

void PatchPlaces::failInFile(const std::string& what) const { throw PatchError(m_file + ": " + what); }

void PatchPlaces::failAt(TextPosition position, const std::string& pointer, const std::string& what) const {
    std::string where = m_file;
    // A line of 0 means no place was found, and the message carries the file name only.
    if (position.line > 0) where += ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
    // An empty pointer (the root) leaves out its part, e.g. "p.json: a patch needs its
    // \"modules\"" against "p.json:3:5: /modules/osc: an instance needs its \"library\"".
    throw PatchError(where + ": " + (pointer.empty() ? "" : pointer + ": ") + what);
}

namespace {

// What each object of a patch may hold.
struct ObjectShape {
    // Used verbatim in errors, as in "an instance needs its \"library\"".
    const char* what;  // "an instance", named in errors
    // Listed in the order the error text gives them after "takes".
    std::vector<std::string> keys;
    std::vector<std::string> required;
};

// Only "modules" and "outputs" are required; the other keys may be left out.
const ObjectShape kPatch{"a patch",
                         {"$schema", "description", "comment", "sample_rate", "block_size", "seconds", "modules",
                          "connections", "automation", "outputs"},
                         {"modules", "outputs"}};
const ObjectShape kInstance{"an instance", {"library", "pins", "comment"}, {"library"}};
// Neither key is required by the table, but pinValue demands exactly one of them.
const ObjectShape kSignal{"a signal", {"ramp", "sine"}, {}};
// Any subset of the three may appear; none is required.
const ObjectShape kSine{"a sine", {"hz", "volts", "offset"}, {}};
const ObjectShape kChange{"an automation entry", {"time", "pin", "value", "comment"}, {"time", "pin", "value"}};

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    // Joins with ", " and no trailing separator; an empty list gives an empty text.
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

class ShapeChecker {
public:
    explicit ShapeChecker(const PatchPlaces& places) : m_places(places) {}

    void patch(const Json& root) {
        // Runs first so the root is an object with "modules" and "outputs" present before they are
        // read with operator[] below; the order of these calls decides which fault is reported
        // when several exist.
        object(root, "", kPatch);
        for (const char* key : {"$schema", "description", "comment"}) optional(root, "", key, &ShapeChecker::text);
        for (const char* key : {"sample_rate", "block_size", "seconds"})
            optional(root, "", key, &ShapeChecker::number);
        modules(root["modules"], "/modules");
        optional(root, "", "connections", &ShapeChecker::connections);
        optional(root, "", "automation", &ShapeChecker::automation);
        outputs(root["outputs"], "/outputs");
    }

private:
    using Check = void (ShapeChecker::*)(const Json&, const std::string&);

    [[noreturn]] void wrongType(const Json& value, const std::string& pointer, const std::string& wanted) const {
        // The message shows the offending value as dumped JSON.
        m_places.fail(pointer, wanted + " is wanted here, not " + value.dump());
    }

    void optional(const Json& parent, const std::string& pointer, const char* key, Check check) {
        // An absent key is skipped; a present one is checked with its pointer built from the
        // parent's.
        if (parent.contains(key)) (this->*check)(parent[key], PointerTo(pointer, key));
    }

    void object(const Json& value, const std::string& pointer, const ObjectShape& shape) const {
        // Unknown keys are reported before missing required ones, and both only once the value is
        // known to be an object.
        if (!value.is_object()) wrongType(value, pointer, std::string(shape.what) + " {...}");
        for (const auto& item : value.items()) {
            if (std::find(shape.keys.begin(), shape.keys.end(), item.key()) != shape.keys.end()) continue;
            // An empty suggestion leaves the "did you mean" part out of the message.
            const std::string nearest = NearestName(item.key(), shape.keys);
            m_places.failAtName(PointerTo(pointer, item.key()),
                                "unknown key \"" + item.key() + "\"" +
                                    (nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?") + " (" + shape.what +
                                    " takes " + Joined(shape.keys) + ")");
        }
        for (const std::string& key : shape.required)
            if (!value.contains(key)) m_places.fail(pointer, std::string(shape.what) + " needs its \"" + key + "\"");
    }

    void text(const Json& value, const std::string& pointer) {
        if (!value.is_string()) wrongType(value, pointer, "a text \"...\"");
    }
    void number(const Json& value, const std::string& pointer) {
        if (!value.is_number()) wrongType(value, pointer, "a number");
    }

    void modules(const Json& value, const std::string& pointer) {
        if (!value.is_object()) wrongType(value, pointer, "an object of instances {\"name\": {\"library\": ...}}");
        // An empty object is refused even though it has the right type.
        if (value.empty()) m_places.fail(pointer, "the patch names no modules");
        for (const auto& item : value.items()) {
            const std::string instance = PointerTo(pointer, item.key());
            object(item.value(), instance, kInstance);
            // "library" is known present here because object() has just required it.
            text(item.value()["library"], PointerTo(instance, "library"));
            if (item.value().contains("comment")) text(item.value()["comment"], PointerTo(instance, "comment"));
            if (item.value().contains("pins")) pins(item.value()["pins"], PointerTo(instance, "pins"));
        }
    }

    // Pin names are the module's own: the builder checks them against its pins.
    void pins(const Json& value, const std::string& pointer) {
        if (!value.is_object()) wrongType(value, pointer, "an object of pin values {\"pin name\": value}");
        for (const auto& item : value.items()) pinValue(item.value(), PointerTo(pointer, item.key()));
    }

    // Volts, a list entry by text or number, or a signal.
    void pinValue(const Json& value, const std::string& pointer) {
        // Numbers and texts pass whatever the pin's kind; the builder decides between volts and a
        // list entry.
        if (value.is_number() || value.is_string()) return;
        if (!value.is_object())
            wrongType(value, pointer, "a number of volts, a list entry, {\"ramp\": [...]} or {\"sine\": {...}}");
        object(value, pointer, kSignal);
        // After object() has refused unknown keys, the size rule refuses both an empty signal and
        // one with both "ramp" and "sine".
        if (value.size() != 1) m_places.fail(pointer, "a signal is one of {\"ramp\": [...]} or {\"sine\": {...}}");
        if (value.contains("ramp")) {
            const Json& ramp = value["ramp"];
            // Exactly two numbers; a list of three, or one holding a text, is refused.
            if (!ramp.is_array() || ramp.size() != 2 || !ramp[0].is_number() || !ramp[1].is_number())
                wrongType(ramp, PointerTo(pointer, "ramp"), "a ramp [from_volts, to_volts]");
        } else {
            // With exactly one known key and it not "ramp", the key must be "sine".
            const std::string sine = PointerTo(pointer, "sine");
            object(value["sine"], sine, kSine);
            // Each member present must be a number; members left out are not required here.
            for (const auto& item : value["sine"].items()) number(item.value(), PointerTo(sine, item.key()));
        }
    }

    void connections(const Json& value, const std::string& pointer) {
        if (!value.is_array()) wrongType(value, pointer, "a list of connections [[\"a.output\", \"b.input\"], ...]");
        for (size_t i = 0; i < value.size(); ++i) {
            const Json& pair = value[i];
            // Only the form is checked: two texts; whether they name real pins is left to the
            // builder.
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                wrongType(pair, PointerTo(pointer, i), "a pair [\"instance.output\", \"instance.input\"]");
        }
    }

    void automation(const Json& value, const std::string& pointer) {
        if (!value.is_array()) wrongType(value, pointer, "a list of changes [{\"time\": ...}, ...]");
        for (size_t i = 0; i < value.size(); ++i) {
            const std::string change = PointerTo(pointer, i);
            // object() has required "time", "pin" and "value", so the reads below find them.
            object(value[i], change, kChange);
            number(value[i]["time"], PointerTo(change, "time"));
            text(value[i]["pin"], PointerTo(change, "pin"));
            // An automated value follows the same rules as a pin's value in "pins".
            pinValue(value[i]["value"], PointerTo(change, "value"));
            if (value[i].contains("comment")) text(value[i]["comment"], PointerTo(change, "comment"));
        }
    }

    void outputs(const Json& value, const std::string& pointer) {
        if (!value.is_array()) wrongType(value, pointer, "a list of \"instance.output\" names");
        // An empty list is refused, so a patch always names at least one output.
        if (value.empty()) m_places.fail(pointer, "the patch lists no outputs");
        for (size_t i = 0; i < value.size(); ++i) text(value[i], PointerTo(pointer, i));
    }

    const PatchPlaces& m_places;
};

}  // namespace

// A new checker per call; it holds no state but the places it reports through.
void CheckPatchShape(const Json& root, const PatchPlaces& places) { ShapeChecker(places).patch(root); }

}  // namespace host
