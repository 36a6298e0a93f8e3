#include "validate_denormals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "module_library.h"
#include "module_traits.h"
#include "pin_text.h"
#include "sequence_player.h"
#include "wavetable_provider.h"

namespace modhost {

namespace {

using validation::PinData;
using validation::Sequence;
using validation::SignalKind;

constexpr double kCostLimit = 1.3;  // low-level cost per block / normal cost per block
constexpr float kRate = 44100.0f;
constexpr int32_t kBlock = 256;

struct Setting {
    int32_t pin;
    PinData data;
};

PinData Constant(float value) {
    PinData data;
    data.constant = value;
    return data;
}
PinData Choice(int32_t value) {
    PinData data;
    data.kind = PinData::kChoice;
    data.choice = value;
    return data;
}
PinData Noise(float low, float high) {
    PinData data;
    data.kind = PinData::kStream;
    data.stream.kind = SignalKind::kNoise;
    data.stream.low = low;
    data.stream.high = high;
    data.stream.seed = 4242;
    return data;
}

// How each module is brought to low levels. "Decay": one instance sounds,
// its input stops, and the late blocks are compared with the early ones.
// Otherwise two instances run alike but for the levels.
struct Scenario {
    const char* identifier;
    const char* description;
    bool decay;
    std::vector<Setting> common;
    std::vector<Setting> normal;
    std::vector<Setting> low;
};

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios = {
        {"TZ_Delay_Damp",
         "delay 0.1 s, feedback 9 V, damping 5 V, left to decay after a 0.05 s burst",
         true,
         {{5, Choice(1)}, {4, Choice(0)}, {7, Choice(2)}, {8, Choice(0)}, {9, Choice(0)}, {1, Constant(0.01f)},
          {2, Constant(0.9f)}, {3, Constant(0.5f)}},
         {{0, Noise(-1.0f, 1.0f)}},
         {{0, Constant(0.0f)}}},
        {"TZ_BiQuad_Filter_Coeff_V2",
         "Parametric, Realtime, streaming Pitch/Freq; normal controls against denormal ones",
         false,
         {{3, Choice(16)}, {4, Choice(0)}, {5, Choice(1)}, {12, Choice(0)}},
         {{0, Noise(0.2f, 0.8f)}, {1, Constant(0.5f)}, {2, Constant(0.5f)}},
         {{0, Noise(1e-39f, 1e-38f)}, {1, Constant(1e-40f)}, {2, Constant(1e-40f)}}},
        {"TZ_Multi_Osc2_V2_4_2k",
         "four Saw waves at 440 Hz; levels of 5 V against denormal levels",
         false,
         {{35, Choice(1)}, {27, Choice(4)}, {7, Choice(1)}, {8, Choice(1)}, {9, Choice(1)}, {10, Choice(1)},
          {0, Constant(0.5f)}, {2, Constant(0.0f)}},
         {{15, Constant(0.5f)}, {16, Constant(0.5f)}, {17, Constant(0.5f)}, {18, Constant(0.5f)}},
         {{15, Constant(1e-39f)}, {16, Constant(1e-39f)}, {17, Constant(1e-39f)}, {18, Constant(1e-39f)}}},
        {"TZ_Durove2",
         "streaming Audio_In and Pan; input at 10 V against a denormal input",
         false,
         {{5, Choice(1)}, {6, Choice(1)}, {1, Constant(1.0f)}, {2, Noise(-0.5f, 0.5f)}},
         {{0, Noise(-1.0f, 1.0f)}},
         {{0, Noise(-1e-39f, 1e-39f)}}},
    };
    return scenarios;
}

Sequence BaseSequence(const std::vector<host::PinInfo>& pins, int64_t length) {
    Sequence sequence;
    sequence.sample_rate = kRate;
    sequence.block_size = kBlock;
    sequence.length = length;
    sequence.honour_sleep = false;
    sequence.initial.resize(pins.size());
    sequence.initial_status.assign(pins.size(), PIN_ONE_OFF);
    for (const host::PinInfo& pin : pins) {
        if (!pin.isInput()) continue;
        PinData& data = sequence.initial[pin.index];
        if (pin.isSamples()) {
            data = Constant(host::ParseVolts(pin.default_value).value_or(0.0f));
        } else if (pin.datatype == DT_ADDRESS) {
            data.kind = PinData::kAddress;
            data.wavetable = true;
        } else {
            data = Choice(host::ParseInteger(pin.default_value).value_or(0));
        }
    }
    return sequence;
}

void Apply(Sequence& sequence, const std::vector<Setting>& settings) {
    for (const Setting& setting : settings) {
        sequence.initial.at(static_cast<size_t>(setting.pin)) = setting.data;
        sequence.initial_status[setting.pin] = setting.data.kind == PinData::kStream ? PIN_STREAMING : PIN_ONE_OFF;
    }
}

struct Run {
    std::vector<double> block_seconds;  // one per host block
    float early_peak = 0.0f;           // largest output magnitude before the late blocks
    float late_peak = 0.0f;            // largest output magnitude in the measured late blocks
};

Run Play(const host::ModuleLibrary& library, const std::vector<host::PinInfo>& pins,
         const validation::ModuleTraits& traits, const Sequence& sequence, int64_t late_from) {
    validation::PlayOptions options;
    if (traits.wavetable_pin >= 0) options.wavetable = host::WavetableProvider::Shared().set();
    validation::SequencePlayer player(library, pins, traits, sequence, options);
    Run run;
    player.open();
    double block = 0.0;
    bool more = true;
    while (more) {
        more = player.step();
        block += player.instance().lastCallSeconds();
        if (player.instance().blockPosition() >= player.instance().blockLength() || !more) {
            run.block_seconds.push_back(block);
            block = 0.0;
        }
    }
    for (const host::PinInfo& pin : pins) {
        if (!pin.isOutput() || !pin.isSamples()) continue;
        const auto& samples = player.instance().recorded(pin.index);
        for (size_t k = 0; k < samples.size(); ++k) {
            float& peak = static_cast<int64_t>(k) < late_from ? run.early_peak : run.late_peak;
            peak = std::max(peak, std::fabs(samples[k]));
        }
    }
    player.close();
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

int RunDenormalBenchmark(const std::string& path, std::ostream& out) {
    std::string error;
    auto library = host::ModuleLibrary::Load(path, &error);
    if (!library) {
        out << "FAIL  " << path << "  denormals: " << error << "\n";
        return 1;
    }
    const std::string identifier = library->identity().identifier;
    const auto scenario = std::find_if(Scenarios().begin(), Scenarios().end(),
                                       [&](const Scenario& s) { return identifier == s.identifier; });
    if (scenario == Scenarios().end()) {
        out << "SKIP  " << identifier << "  denormals: no scenario for this module\n";
        return 0;
    }
    auto* record = static_cast<SEModuleRecord*>(library->makeModule()(0, MODULE_KIND_AUDIO, nullptr, 0));
    const std::vector<host::PinInfo> pins = host::DescribePins(record);
    record->dispatcher(record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f);
    const validation::ModuleTraits& traits = validation::TraitsFor(identifier);

    std::vector<double> normal, low;
    float late_peak = 0.0f;
    float normal_peak = 0.0f;
    const int64_t block = kBlock;
    if (scenario->decay) {
        // 0.05 s of input, then 150 s of decay; early: the 2 s after the
        // burst; late: the last 10 s.
        const int64_t burst = static_cast<int64_t>(0.05 * kRate) / block * block;
        const int64_t length = static_cast<int64_t>(150.0 * kRate) / block * block;
        Sequence sequence = BaseSequence(pins, length);
        Apply(sequence, scenario->common);
        Apply(sequence, scenario->normal);
        for (const Setting& setting : scenario->low) {
            validation::Action action;
            action.clock = burst;
            action.kind = validation::ActionKind::kPinEvent;
            action.pin = setting.pin;
            action.status = PIN_ONE_OFF;
            action.data = setting.data;
            sequence.actions.push_back(action);
        }
        const int64_t late_from = length - static_cast<int64_t>(10.0 * kRate);
        const Run run = Play(*library, pins, traits, sequence, late_from);
        normal_peak = run.early_peak;
        const size_t first = static_cast<size_t>(burst / block);
        const size_t early_end = first + static_cast<size_t>(2.0 * kRate / block);
        const size_t late_begin = static_cast<size_t>(late_from / block);
        for (size_t i = first; i < early_end && i < run.block_seconds.size(); ++i) normal.push_back(run.block_seconds[i]);
        for (size_t i = late_begin; i < run.block_seconds.size(); ++i) low.push_back(run.block_seconds[i]);
        late_peak = run.late_peak;
    } else {
        const int64_t length = static_cast<int64_t>(5.0 * kRate) / block * block;
        for (int repeat = 0; repeat < 3; ++repeat) {  // alternate, so that both see the same machine load
            Sequence loud = BaseSequence(pins, length);
            Apply(loud, scenario->common);
            Apply(loud, scenario->normal);
            Sequence quiet = BaseSequence(pins, length);
            Apply(quiet, scenario->common);
            Apply(quiet, scenario->low);
            const Run a = Play(*library, pins, traits, loud, length);
            normal_peak = std::max(normal_peak, a.early_peak);
            const Run b = Play(*library, pins, traits, quiet, 0);
            normal.insert(normal.end(), a.block_seconds.begin() + 1, a.block_seconds.end());
            low.insert(low.end(), b.block_seconds.begin() + 1, b.block_seconds.end());
            late_peak = std::max(late_peak, b.late_peak);
        }
    }
    const double normal_cost = Median(normal);
    const double low_cost = Median(low);
    const double ratio = normal_cost > 0.0 ? low_cost / normal_cost : 0.0;
    const bool passed = normal_cost > 0.0 && ratio <= kCostLimit;
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s  %s  denormals: %s\n"
                  "      normal levels: %.3f us per block of %d (median of %zu blocks, output peak %g)\n"
                  "      low levels:    %.3f us per block (median of %zu blocks, output peak %g)\n"
                  "      ratio %.3f (limit %.1f)\n",
                  passed ? "PASS" : "FAIL", identifier.c_str(), scenario->description, normal_cost * 1e6,
                  static_cast<int>(kBlock), normal.size(), static_cast<double>(normal_peak), low_cost * 1e6, low.size(), static_cast<double>(late_peak),
                  ratio, kCostLimit);
    out << line << std::flush;
    return passed ? 0 : 1;
}

}  // namespace modhost
