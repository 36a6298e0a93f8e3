/*
 * Turns a JSON patch into a runnable Patch. It checks the sample rate, block size and length,
 * loads each module library once per path, adds the instances to a graph, connects and links them,
 * gives them their pin values, opens the graph, applies automation and adds taps for the outputs.
 * PatchBuilder runs these steps in that fixed order: pin values are set before the graph's open
 * and automation after it. Every error raises PatchError with the file name in front, and JSON
 * library errors raised while building are rewrapped the same way.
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
#include "wavetable_provider.h"

namespace host {

namespace {

using Json = nlohmann::json;

// Holds a reference to the load options, so it is used only within one load call.
class PatchBuilder {
public:
    PatchBuilder(const std::string& file, const PatchLoadOptions& options) : m_file(file), m_options(options) {}

    Patch Build(const Json& root) {
        if (!root.is_object()) Fail("the patch is not a JSON object");
        const double rate = Number(root, "sample_rate", 44100.0);
        // The negated comparison also rejects NaN. A valid rate is a whole number from 1 to
        // 2147483647.
        if (!(rate >= 1.0) || rate != std::floor(rate) || rate > 2147483647.0)
            Fail("sample_rate must be a whole positive number of hertz, not " + root["sample_rate"].dump());
        m_patch.sample_rate = static_cast<float>(rate);
        const double block = Number(root, "block_size", 256.0);
        if (!(block >= 1.0) || block != std::floor(block) || block > kLargestBlockSize)
            Fail("block_size must be a whole number from 1 to " + std::to_string(kLargestBlockSize) + ", not " +
                 root["block_size"].dump());
        GraphOptions graph_options;
        graph_options.sample_rate = m_patch.sample_rate;
        graph_options.block_size = static_cast<int32_t>(block);
        graph_options.keep_taps = m_options.keep_taps;
        // A length given in the options overrides the patch's seconds, and its errors then name it
        // as the length asked for.
        double seconds = m_options.seconds ? *m_options.seconds : Number(root, "seconds", 1.0);
        const std::string length_item = m_options.seconds ? "the length asked for" : "seconds";
        if (!(seconds > 0.0) || seconds > kLongestPatchSeconds)
            Fail(length_item + " must be a positive number of seconds up to " + std::to_string(static_cast<int>(kLongestPatchSeconds)) +
                 ", not " + (m_options.seconds ? std::to_string(seconds) : root["seconds"].dump()));
        // Example: 1.5 seconds at 44100 Hz gives 66150 samples; a length that rounds below one
        // sample fails.
        m_patch.length_samples = static_cast<int64_t>(std::llround(seconds * rate));
        if (m_patch.length_samples < 1) Fail(length_item + " is shorter than one sample at the sample rate");
        m_patch.graph = std::make_unique<PatchGraph>(graph_options);

        if (!root.contains("modules") || !root["modules"].is_object() || root["modules"].empty())
            Fail("the patch names no modules");
        // nlohmann::json keeps object keys sorted, so instances are added in name order, not file
        // order.
        for (const auto& [name, settings] : root["modules"].items()) AddModule(name, settings);
        if (root.contains("connections"))
            for (const Json& pair : root["connections"]) Connect(pair);
        PatchGraph& graph = *m_patch.graph;
        // Links run for every node after the connections and before the pin values.
        for (size_t id = 0; id < graph.size(); ++id) LinkPins(static_cast<int>(id));
        for (const auto& [name, settings] : root["modules"].items())
            if (settings.contains("pins")) SetPins(name, settings["pins"]);
        graph.open();
        if (root.contains("automation"))
            for (const Json& change : root["automation"]) Automate(change);
        if (root.contains("outputs")) {
            if (!root["outputs"].is_array()) Fail("outputs is a list of \"instance.output\" names");
            for (const Json& output : root["outputs"]) {
                if (!output.is_string()) Fail("an output is an \"instance.output\" name, not " + output.dump());
                auto [node, pin] = Resolve(output.get<std::string>());
                if (!graph.node(node).pin(pin).isOutput() || !graph.node(node).pin(pin).isSamples())
                    Fail("instance '" + graph.nodeName(node) + "': pin '" + graph.node(node).pin(pin).name +
                         "' is not a sample output");
                graph.addTap(node, pin);
                m_patch.output_names.push_back(output.get<std::string>());
            }
        }
        if (m_patch.output_names.empty()) Fail("the patch lists no outputs");
        // The patch is moved out, so a builder builds once.
        return std::move(m_patch);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw PatchError(m_file + ": " + what); }

    // A number the patch may leave out; anything but a number is an error naming the item.
    double Number(const Json& object, const char* key, double fallback) const {
        // A missing key gives the fallback. A present key that is not a number fails, null
        // included.
        if (!object.contains(key)) return fallback;
        const Json& value = object[key];
        if (!value.is_number()) Fail(std::string(key) + " must be a number, not " + value.dump());
        return value.get<double>();
    }

    const ModuleLibrary& Library(const std::string& instance, const std::string& name) {
        if (name == "builtin:filter_engine") return FilterEngineLibrary();
        if (name == "builtin:mixer") return MixerLibrary();
        // A name containing a slash or backslash is used as a file path; any other name is
        // resolved in the module directory.
        const bool is_path = name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
        const std::string path = is_path ? name : ModuleLibraryPath(m_options.module_directory, name);
        auto found = m_loaded.find(path);
        // Libraries are cached by resolved path, so instances of one library share a single load.
        // Builtin names bypass the cache.
        if (found != m_loaded.end()) return *found->second;
        std::string error;
        auto library = ModuleLibrary::Load(path, &error);
        if (!library) Fail("instance '" + instance + "': library '" + name + "': " + error);
        const ModuleLibrary* raw = library.get();
        // The patch owns the library, and the map keeps a raw pointer that stays valid as long as
        // the patch does.
        m_patch.libraries.push_back(std::move(library));
        m_loaded[path] = raw;
        return *raw;
    }

    void AddModule(const std::string& name, const Json& settings) {
        if (!settings.is_object() || !settings.contains("library") || !settings["library"].is_string())
            Fail("instance '" + name + "' names no library");
        const ModuleLibrary& library = Library(name, settings["library"].get<std::string>());
        // A negative node index means the library made no module.
        if (m_patch.graph->addNode(name, library) < 0)
            Fail("instance '" + name + "': library '" + settings["library"].get<std::string>() + "' made no module");
    }

    std::pair<int, int> Resolve(const std::string& reference) const {
        // Splits at the first dot, so "a.b.c" is instance "a" with pin "b.c".
        const size_t dot = reference.find('.');
        if (dot == std::string::npos) Fail("'" + reference + "' is not of the form instance.pin");
        const std::string instance = reference.substr(0, dot);
        const std::string pin_name = reference.substr(dot + 1);
        const int node = m_patch.graph->nodeIndex(instance);
        if (node < 0) Fail("no instance named '" + instance + "'");
        const int pin = m_patch.graph->node(node).pinIndex(pin_name);
        if (pin < 0) Fail("instance '" + instance + "': no pin named '" + pin_name + "'");
        return {node, pin};
    }

    void Connect(const Json& pair) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            Fail("a connection is a pair [\"instance.output\", \"instance.input\"]");
        auto [from_node, from_pin] = Resolve(pair[0].get<std::string>());
        auto [to_node, to_pin] = Resolve(pair[1].get<std::string>());
        // An empty reason means the connection was made.
        const std::string why = m_patch.graph->connect(from_node, from_pin, to_node, to_pin);
        if (!why.empty())
            Fail("cannot connect '" + pair[0].get<std::string>() + "' to '" + pair[1].get<std::string>() + "': " + why);
    }

    // The oscillator's link pin takes the host's wavetable set.
    static const void* DefaultLink(const std::string& pin_name) {
        return pin_name == "TZ_Osc_Link_2k" ? WavetableProvider::Shared().set() : nullptr;
    }

    void LinkPins(int node) {
        Instance& instance = m_patch.graph->node(node);
        for (const PinInfo& pin : instance.pins()) {
            if (pin.datatype != DT_ADDRESS || !pin.isInput()) continue;
            // A link_provider in the options replaces the default for every address input. A null
            // address leaves the pin unlinked.
            const void* address = m_options.link_provider ? m_options.link_provider(pin.name) : DefaultLink(pin.name);
            if (address != nullptr) m_patch.graph->link(node, pin.index, address);
        }
    }

    // A pin value as the instance takes it: volts for samples (or a signal),
    // an entry for choices.
    struct Value {
        bool choice;
        float sample;
        int32_t entry;
        Signal signal;
    };

    // {"ramp": [from_volts, to_volts]} over the patch's length, or
    // {"sine": {"hz": f, "volts": amplitude, "offset": volts}}.
    Signal ParseSignal(const std::string& where, const Json& settings) const {
        if (settings.contains("ramp")) {
            const Json& ramp = settings["ramp"];
            if (!ramp.is_array() || ramp.size() != 2 || !ramp[0].is_number() || !ramp[1].is_number())
                Fail(where + ": a ramp is [from_volts, to_volts]");
            // Volts become units by dividing by kVoltsPerUnit. The ramp spans clock 0 to the patch
            // length even when set by automation at a later time.
            return Signal::Ramp(ramp[0].get<double>() / kVoltsPerUnit, ramp[1].get<double>() / kVoltsPerUnit, 0,
                                m_patch.length_samples);
        }
        if (settings.contains("sine")) {
            const Json& sine = settings["sine"];
            if (!sine.is_object()) Fail(where + ": a sine is {\"hz\": f, \"volts\": amplitude, \"offset\": volts}");
            // Defaults: 1 Hz, an amplitude of 5 volts, an offset of 0.
            const double hz = Number(sine, "hz", 1.0), amplitude = Number(sine, "volts", 5.0) / kVoltsPerUnit;
            const double offset = Number(sine, "offset", 0.0) / kVoltsPerUnit;
            return Signal::Sine(hz, amplitude, offset, m_patch.sample_rate);
        }
        // Fail never returns, so nothing follows it.
        Fail(where + " takes a number of volts, {\"ramp\": [from, to]} or {\"sine\": {...}}");
    }
    Value Parse(int node, int pin, const Json& value) const {
        const PinInfo& info = m_patch.graph->node(node).pin(pin);
        const std::string where = "instance '" + m_patch.graph->nodeName(node) + "': pin '" + info.name + "'";
        if (!info.isInput()) Fail(where + " is an output and takes no value");
        if (info.datatype == DT_FSAMPLE) {
            // On a sample pin, an object is a signal and a number is volts.
            if (value.is_object()) return {false, 0.0f, 0, ParseSignal(where, value)};
            if (!value.is_number()) Fail(where + " takes a number of volts");
            return {false, static_cast<float>(value.get<double>() / kVoltsPerUnit), 0, nullptr};
        }
        if (info.datatype == DT_CHOICE) {
            // An integer is taken as the entry's value directly, without being looked up in the
            // list.
            if (value.is_number_integer()) return {true, 0.0f, value.get<int32_t>(), nullptr};
            if (value.is_string()) {
                // Text is matched against the parsed list entries, and the first match wins.
                for (const ChoiceEntry& entry : ParseChoiceList(info.value_list))
                    if (entry.text == value.get<std::string>()) return {true, 0.0f, entry.value, nullptr};
                Fail(where + " has no entry '" + value.get<std::string>() + "' (entries: " + info.value_list + ")");
            }
            Fail(where + " takes an entry of its list, by text or number");
        }
        // Pins of any other datatype, such as address pins, cannot be set from a patch.
        Fail(where + " cannot be set from a patch");
    }

    void SetPins(const std::string& name, const Json& pins) {
        const int node = m_patch.graph->nodeIndex(name);
        if (!pins.is_object()) Fail("instance '" + name + "': pins must be an object of name: value");
        Instance& instance = m_patch.graph->node(node);
        for (const auto& [pin_name, value] : pins.items()) {
            const int pin = instance.pinIndex(pin_name);
            if (pin < 0) Fail("instance '" + name + "': no pin named '" + pin_name + "'");
            const Value v = Parse(node, pin, value);
            // A choice wins first, then a non-null signal; otherwise the constant is set.
            if (v.choice) {
                instance.setChoice(pin, v.entry);
            } else if (v.signal) {
                instance.setSignal(pin, v.signal);
            } else {
                instance.setValue(pin, v.sample);
            }
        }
    }

    void Automate(const Json& change) {
        if (!change.is_object() || !change.contains("time") || !change.contains("pin") || !change.contains("value"))
            Fail("an automation entry is {\"time\": seconds, \"pin\": \"instance.pin\", \"value\": ...}");
        if (!change["pin"].is_string()) Fail("an automation entry names its pin as \"instance.pin\", not " + change["pin"].dump());
        auto [node, pin] = Resolve(change["pin"].get<std::string>());
        if (!change["time"].is_number())
            Fail("automation of '" + change["pin"].get<std::string>() + "': time must be a number of seconds, not " +
                 change["time"].dump());
        const double time = change["time"].get<double>();
        // The negated test also rejects NaN.
        if (!(time >= 0.0)) Fail("automation of '" + change["pin"].get<std::string>() + "' at a negative time");
        // Example: 0.25 seconds at 48000 Hz gives clock 12000.
        const auto clock = static_cast<int64_t>(std::llround(time * m_patch.sample_rate));
        const Value v = Parse(node, pin, change["value"]);
        Instance& instance = m_patch.graph->node(node);
        if (v.choice) {
            instance.setChoiceAt(clock, pin, v.entry);
        } else if (v.signal) {
            instance.setSignalAt(clock, pin, v.signal);
        } else {
            instance.setValueAt(clock, pin, v.sample);
        }
    }

    std::string m_file;
    const PatchLoadOptions& m_options;
    Patch m_patch;
    // Maps each resolved library path to the library already loaded for it.
    std::map<std::string, const ModuleLibrary*> m_loaded;
};

}  // namespace

Patch LoadPatchText(const std::string& text, const std::string& file_name, const PatchLoadOptions& options) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& error) {
        // Text that does not parse as JSON gets its own message, ahead of any building.
        throw PatchError(file_name + ": not valid JSON: " + error.what());
    }
    try {
        return PatchBuilder(file_name, options).Build(root);
    } catch (const Json::exception& error) {
        throw PatchError(file_name + ": " + error.what());
    }
}

Patch LoadPatch(const std::string& path, const PatchLoadOptions& options) {
    std::ifstream file(path);
    // A file that cannot be opened raises PatchError. Otherwise the whole file is read into memory
    // and parsed as text.
    if (!file) throw PatchError(path + ": cannot open the file");
    std::stringstream text;
    text << file.rdbuf();
    return LoadPatchText(text.str(), path, options);
}

}  // namespace host
