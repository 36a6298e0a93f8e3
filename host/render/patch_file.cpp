/*
 * Turns a JSON patch text into a Patch: a graph of module instances, the libraries they come from,
 * their connections, pin values, automation and output taps. LoadPatchText parses the text, checks
 * its shape and hands it to PatchBuilder, turning JSON library exceptions into PatchError prefixed
 * with the file name. Build works in a fixed order: the global numbers, then modules, connections,
 * wavetable linking, pin settings, opening the graph, automation and outputs. Each failure goes to
 * PatchPlaces with the JSON Pointer of the value at fault.
 */
#include "patch_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "filter_engine.h"
#include "mixer.h"
#include "nearest_name.h"
#include "patch_shape.h"
#include "wavetable_provider.h"

namespace host {

namespace {

using Json = nlohmann::json;

// Builds a patch whose shape CheckPatchShape has passed: what is left to
// refuse are values out of range and names the modules do not know.
class PatchBuilder {
public:
    PatchBuilder(const PatchPlaces& places, const PatchLoadOptions& options) : m_places(places), m_options(options) {}

    Patch Build(const Json& root) {
        const double rate = Number(root, "sample_rate", 44100.0);
        // The negated comparison also refuses NaN. A rate such as 44100.5 fails the floor test,
        // and the upper bound keeps the rate within int32 range.
        if (!(rate >= 1.0) || rate != std::floor(rate) || rate > 2147483647.0)
            FailAt("/sample_rate", "sample_rate must be a whole positive number of hertz, not " + root["sample_rate"].dump());
        m_patch.sample_rate = static_cast<float>(rate);
        const double block = Number(root, "block_size", 256.0);
        if (!(block >= 1.0) || block != std::floor(block) || block > kLargestBlockSize)
            FailAt("/block_size", "block_size must be a whole number from 1 to " + std::to_string(kLargestBlockSize) +
                                      ", not " + root["block_size"].dump());
        GraphOptions graph_options;
        graph_options.sample_rate = m_patch.sample_rate;
        graph_options.block_size = static_cast<int32_t>(block);
        graph_options.keep_taps = m_options.keep_taps;
        // A length passed in the options overrides the patch's own "seconds".
        const double seconds = m_options.seconds ? *m_options.seconds : Number(root, "seconds", 1.0);
        if (!(seconds > 0.0) || seconds > kLongestPatchSeconds) {
            const std::string limit = " must be a positive number of seconds up to " +
                                      std::to_string(static_cast<int>(kLongestPatchSeconds)) + ", not ";
            // A length from the options has no place in the file, so its error carries no pointer.
            if (m_options.seconds) Fail("the length asked for" + limit + std::to_string(seconds));
            FailAt("/seconds", "seconds" + limit + root["seconds"].dump());
        }
        // For example, 0.5 s at 44100 Hz gives 22050 samples. Very short lengths can round to 0,
        // which is checked next.
        m_patch.length_samples = static_cast<int64_t>(std::llround(seconds * rate));
        if (m_patch.length_samples < 1) {
            const std::string why = " is shorter than one sample at the sample rate";
            // When the file has no "seconds", the length did not come from the file, so no pointer
            // is given.
            if (m_options.seconds || !root.contains("seconds")) Fail("the length asked for" + why);
            FailAt("/seconds", "seconds" + why);
        }
        m_patch.graph = std::make_unique<PatchGraph>(graph_options);

        // Object members are walked in the JSON library's key order. m_node_libraries gets one
        // entry per addNode in that same order.
        for (const auto& [name, settings] : root["modules"].items()) AddModule(name, settings);
        if (root.contains("connections")) {
            const Json& connections = root["connections"];
            for (size_t i = 0; i < connections.size(); ++i) Connect(connections[i], PointerTo("/connections", i));
        }
        PatchGraph& graph = *m_patch.graph;
        // This indexes m_node_libraries by node number, so it relies on nodes being numbered in
        // the order they were added.
        for (size_t id = 0; id < graph.size(); ++id) LinkPins(static_cast<int>(id), *m_node_libraries[id]);
        // Pin values are set only after every module exists and the wavetable links are made.
        for (const auto& [name, settings] : root["modules"].items())
            if (settings.contains("pins")) SetPins(name, settings["pins"]);
        graph.open();
        if (root.contains("automation")) {
            const Json& automation = root["automation"];
            for (size_t i = 0; i < automation.size(); ++i) Automate(automation[i], PointerTo("/automation", i));
        }
        const Json& outputs = root["outputs"];
        for (size_t i = 0; i < outputs.size(); ++i) {
            const std::string pointer = PointerTo("/outputs", i);
            const std::string output = outputs[i].get<std::string>();
            auto [node, pin] = Resolve(output, pointer);
            // Only sample outputs can be tapped; a choice pin or an input is refused here.
            if (!graph.node(node).pin(pin).isOutput() || !graph.node(node).pin(pin).isSamples())
                FailAt(pointer, "instance '" + graph.nodeName(node) + "': pin '" + graph.node(node).pin(pin).name +
                                    "' is not a sample output");
            graph.addTap(node, pin);
            m_patch.output_names.push_back(output);
        }
        // Moves the patch out, so a builder is used for one Build only.
        return std::move(m_patch);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { m_places.failInFile(what); }
    [[noreturn]] void FailAt(const std::string& pointer, const std::string& what) const { m_places.fail(pointer, what); }

    // A number the patch may leave out (its type is checked already).
    static double Number(const Json& object, const char* key, double fallback) {
        // get<double> also accepts integers.
        return object.contains(key) ? object[key].get<double>() : fallback;
    }

    const ModuleLibrary& Library(const std::string& instance, const std::string& name) {
        if (name == "builtin:filter_engine") return FilterEngineLibrary();
        if (name == "builtin:mixer") return MixerLibrary();
        // A name with a slash or backslash is used as a path. Any other name is looked up in the
        // module directory.
        const bool is_path = name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
        const std::string path = is_path ? name : ModuleLibraryPath(m_options.module_directory, name);
        // Each path is loaded only once, and instances of the same library share it.
        // m_patch.libraries owns the loaded libraries.
        auto found = m_loaded.find(path);
        if (found != m_loaded.end()) return *found->second;
        std::string error;
        auto library = ModuleLibrary::Load(path, &error);
        if (!library) FailAt(LibraryPointer(instance), "instance '" + instance + "': library '" + name + "': " + error);
        const ModuleLibrary* raw = library.get();
        m_patch.libraries.push_back(std::move(library));
        m_loaded[path] = raw;
        return *raw;
    }

    static std::string LibraryPointer(const std::string& instance) {
        // For example, instance "osc" gives "/modules/osc/library", with '~' and '/' in the name
        // escaped.
        return PointerTo(PointerTo("/modules", instance), "library");
    }

    void AddModule(const std::string& name, const Json& settings) {
        const std::string library_name = settings["library"].get<std::string>();
        const ModuleLibrary& library = Library(name, library_name);
        // A negative node number means the library produced no module.
        if (m_patch.graph->addNode(name, library) < 0)
            FailAt(LibraryPointer(name), "instance '" + name + "': library '" + library_name + "' made no module");
        m_node_libraries.push_back(&library);
    }

    // "instance.pin" at `pointer` as node and pin.
    std::pair<int, int> Resolve(const std::string& reference, const std::string& pointer) const {
        // The reference splits at the first dot, so "a.b.c" names pin "b.c" of instance "a".
        const size_t dot = reference.find('.');
        if (dot == std::string::npos) FailAt(pointer, "'" + reference + "' is not of the form instance.pin");
        const std::string instance = reference.substr(0, dot);
        const std::string pin_name = reference.substr(dot + 1);
        const int node = m_patch.graph->nodeIndex(instance);
        if (node < 0) FailAt(pointer, "no instance named '" + instance + "'" + Suggestion(instance, InstanceNames()));
        return {node, PinOf(node, pin_name, pointer)};
    }

    // The pin named at `pointer`: a reference's value, or a pin's key in "pins" (at_key).
    int PinOf(int node, const std::string& pin_name, const std::string& pointer, bool at_key = false) const {
        const Instance& instance = m_patch.graph->node(node);
        const int pin = instance.pinIndex(pin_name);
        if (pin < 0) {
            std::vector<std::string> names;
            for (const PinInfo& info : instance.pins()) names.push_back(info.name);
            const std::string what = "instance '" + m_patch.graph->nodeName(node) + "': no pin named '" + pin_name +
                                     "'" + Suggestion(pin_name, names);
            // A bad key in "pins" is reported at the key's name rather than at its value.
            if (at_key) m_places.failAtName(pointer, what);
            FailAt(pointer, what);
        }
        return pin;
    }

    std::vector<std::string> InstanceNames() const {
        std::vector<std::string> names;
        for (size_t id = 0; id < m_patch.graph->size(); ++id) names.push_back(m_patch.graph->nodeName(static_cast<int>(id)));
        return names;
    }

    static std::string Suggestion(const std::string& name, const std::vector<std::string>& known) {
        const std::string nearest = NearestName(name, known);
        // An empty result from NearestName adds no hint.
        return nearest.empty() ? "" : "; did you mean '" + nearest + "'?";
    }

    void Connect(const Json& pair, const std::string& pointer) {
        // Element 0 is the source and element 1 the destination. Their errors point at
        // "/connections/i/0" and "/connections/i/1".
        const std::string from = pair[0].get<std::string>(), to = pair[1].get<std::string>();
        auto [from_node, from_pin] = Resolve(from, PointerTo(pointer, 0));
        auto [to_node, to_pin] = Resolve(to, PointerTo(pointer, 1));
        // An empty string means the connection was made; otherwise it holds the reason for
        // refusing it.
        const std::string why = m_patch.graph->connect(from_node, from_pin, to_node, to_pin);
        if (!why.empty()) FailAt(pointer, "cannot connect '" + from + "' to '" + to + "': " + why);
    }

    // The link pin a module declares takes the host's wavetable set.
    void LinkPins(int node, const ModuleLibrary& library) {
        std::string error;
        if (!LinkDeclaredWavetables(m_patch.graph->node(node), library, &error)) {
            const std::string instance = m_patch.graph->nodeName(node);
            FailAt(LibraryPointer(instance), "instance '" + instance + "': " + error);
        }
    }

    // A pin value as the instance takes it: volts for samples (or a signal),
    // an entry for choices.
    struct Value {
        // When choice is set, entry is used. Otherwise a set signal wins over sample.
        bool choice;
        float sample;
        int32_t entry;
        Signal signal;
    };

    // {"ramp": [from_volts, to_volts]} over the patch's length, or
    // {"sine": {"hz": f, "volts": amplitude, "offset": volts}}.
    Signal ParseSignal(const Json& settings) const {
        if (settings.contains("ramp")) {
            const Json& ramp = settings["ramp"];
            // Both ends are converted from volts by kVoltsPerUnit, and the ramp runs from sample 0
            // to the patch's length.
            return Signal::Ramp(ramp[0].get<double>() / kVoltsPerUnit, ramp[1].get<double>() / kVoltsPerUnit, 0,
                                m_patch.length_samples);
        }
        const Json& sine = settings["sine"];
        // If left out, the defaults are 1 Hz, 5 V amplitude and 0 V offset.
        const double hz = Number(sine, "hz", 1.0), amplitude = Number(sine, "volts", 5.0) / kVoltsPerUnit;
        const double offset = Number(sine, "offset", 0.0) / kVoltsPerUnit;
        return Signal::Sine(hz, amplitude, offset, m_patch.sample_rate);
    }

    Value Parse(int node, int pin, const Json& value, const std::string& pointer) const {
        const PinInfo& info = m_patch.graph->node(node).pin(pin);
        const std::string where = "instance '" + m_patch.graph->nodeName(node) + "': pin '" + info.name + "'";
        if (!info.isInput()) FailAt(pointer, where + " is an output and takes no value");
        if (info.datatype == DT_FSAMPLE) {
            // An object gives a signal, and the sample field is then unused.
            if (value.is_object()) return {false, 0.0f, 0, ParseSignal(value)};
            if (!value.is_number()) FailAt(pointer, where + " takes a number of volts, not " + value.dump());
            return {false, Volts(value.get<double>()), 0, nullptr};
        }
        if (info.datatype == DT_CHOICE) {
            // An integer is taken as an entry number without being checked against the list here.
            if (value.is_number_integer()) return {true, 0.0f, value.get<int32_t>(), nullptr};
            if (value.is_string()) {
                if (const std::optional<int32_t> entry = ChoiceByText(info.value_list, value.get<std::string>()))
                    return {true, 0.0f, *entry, nullptr};
                FailAt(pointer,
                       where + " has no entry '" + value.get<std::string>() + "' (entries: " + info.value_list + ")");
            }
            FailAt(pointer, where + " takes an entry of its list, by text or number, not " + value.dump());
        }
        // Pins of any other data type cannot be given a value.
        FailAt(pointer, where + " cannot be set from a patch");
    }

    void SetPins(const std::string& name, const Json& pins) {
        const int node = m_patch.graph->nodeIndex(name);
        const std::string pins_pointer = PointerTo(PointerTo("/modules", name), "pins");
        Instance& instance = m_patch.graph->node(node);
        for (const auto& [pin_name, value] : pins.items()) {
            const std::string pointer = PointerTo(pins_pointer, pin_name);
            const int pin = PinOf(node, pin_name, pointer, true);
            const Value v = Parse(node, pin, value, pointer);
            // The same order of precedence as in Automate: choice, then signal, then a fixed
            // value.
            if (v.choice) {
                instance.setChoice(pin, v.entry);
            } else if (v.signal) {
                instance.setSignal(pin, v.signal);
            } else {
                instance.setValue(pin, v.sample);
            }
        }
    }

    void Automate(const Json& change, const std::string& pointer) {
        const std::string pin_reference = change["pin"].get<std::string>();
        auto [node, pin] = Resolve(pin_reference, PointerTo(pointer, "pin"));
        const double time = change["time"].get<double>();
        // The negated comparison also refuses NaN. A time past the patch's length is not refused
        // here.
        if (!(time >= 0.0)) FailAt(PointerTo(pointer, "time"), "automation of '" + pin_reference + "' at a negative time");
        // For example, 0.5 s at 44100 Hz changes the pin at sample 22050.
        const auto clock = static_cast<int64_t>(std::llround(time * m_patch.sample_rate));
        const Value v = Parse(node, pin, change["value"], PointerTo(pointer, "value"));
        Instance& instance = m_patch.graph->node(node);
        if (v.choice) {
            instance.setChoiceAt(clock, pin, v.entry);
        } else if (v.signal) {
            instance.setSignalAt(clock, pin, v.signal);
        } else {
            instance.setValueAt(clock, pin, v.sample);
        }
    }

    const PatchPlaces& m_places;
    const PatchLoadOptions& m_options;
    Patch m_patch;
    std::map<std::string, const ModuleLibrary*> m_loaded;
    // Filled in step with addNode; LinkPins reads it by node number.
    std::vector<const ModuleLibrary*> m_node_libraries;  // by node number
};

}  // namespace

Patch LoadPatchText(const std::string& text, const std::string& file_name, const PatchLoadOptions& options) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& error) {
        // Parse errors are reported before PatchPlaces is built, so they carry the library's own
        // message.
        throw PatchError(file_name + ": not valid JSON: " + error.what());
    }
    const PatchPlaces places(file_name, text);
    try {
        CheckPatchShape(root, places);
        return PatchBuilder(places, options).Build(root);
    } catch (const Json::exception& error) {
        throw PatchError(file_name + ": " + error.what());
    }
}

Patch LoadPatch(const std::string& path, const PatchLoadOptions& options) {
    // Binary mode keeps the bytes as they are, so line endings reach the parser and its positions
    // without translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw PatchError(path + ": cannot open the file");
    std::stringstream text;
    text << file.rdbuf();
    return LoadPatchText(text.str(), path, options);
}

}  // namespace host
