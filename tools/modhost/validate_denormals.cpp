/*
 * Measures how much time a module spends per block when driven at normal levels and when driven at
 * low levels, using the scenario in its declaration, and prints both medians with their ratio as
 * PASS or FAIL. A decay scenario plays one long sequence: it starts with the normal settings,
 * switches to the low settings after a short burst, and compares the first two seconds after the
 * switch with the last ten. Any other scenario alternates three 5-second loud runs with three
 * quiet ones. Play drives a SequencePlayer, sums call times into host blocks and records the
 * output peaks before and after a sample index.
 */
#include "validate_denormals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "module_library.h"
#include "pin_text.h"
#include "sequence_player.h"
#include "validation_setup.h"
#include "wavetable_provider.h"

namespace modhost {

namespace {

using validation::PinData;
using validation::PinSetting;
using validation::Sequence;

constexpr double kCostLimit = 1.3;  // low-level cost per block / normal cost per block
constexpr float kRate = 44100.0f;
constexpr int32_t kBlock = 256;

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

// Sample pins get their default parsed as volts, address pins get a wavetable, and any other input
// gets its default parsed as an integer choice. A default that does not parse becomes 0.
Sequence BaseSequence(const std::vector<host::PinInfo>& pins, int64_t length) {
    Sequence sequence;
    sequence.sample_rate = kRate;
    sequence.block_size = kBlock;
    sequence.length = length;
    sequence.honour_sleep = false;
    // Indexed by pin.index below, so each pin's index must be less than the number of pins.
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

void Apply(Sequence& sequence, const std::vector<PinSetting>& settings) {
    for (const PinSetting& setting : settings) {
        // at() throws on a pin outside the table, and initial_status is indexed only after that
        // check. Stream data marks the pin streaming; every other kind is one-off.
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
    // One step() may cover only part of a block, so call times accumulate until the block position
    // reaches the block length. The last, possibly partial, block is pushed when play ends.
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
            // Samples before late_from count toward the early peak and the rest toward the late
            // peak. A late_from of 0 makes every sample late, and the full length makes every
            // sample early.
            float& peak = static_cast<int64_t>(k) < late_from ? run.early_peak : run.late_peak;
            peak = std::max(peak, std::fabs(samples[k]));
        }
    }
    player.close();
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    // Sorts a copy only around the middle. With an even count it takes the upper of the two middle
    // values: for {1,2,3,4} it returns 3.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

int RunDenormalBenchmark(const std::string& path, const std::string& declaration, std::ostream& out) {
    const validation::ValidationSetup setup = validation::SetUpValidation(path, declaration);
    if (!setup.ready()) {
        out << "FAIL  " << path << "  denormals: " << setup.error << "\n";
        return 1;
    }
    const std::string identifier = setup.library->identity().identifier;
    const auto& scenario = setup.declaration.denormals;
    if (!scenario) {
        out << "SKIP  " << identifier << "  denormals: no scenario for this module\n";
        return 0;
    }
    const host::ModuleLibrary& library = *setup.library;
    const std::vector<host::PinInfo>& pins = setup.pins;
    const validation::ModuleTraits& traits = setup.declaration.traits;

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
        for (const PinSetting& setting : scenario->low) {
            validation::Action action;
            // The low settings arrive as one-off events at the burst clock, which is
            // block-aligned, so the switch falls on a block boundary.
            action.clock = burst;
            action.kind = validation::ActionKind::kPinEvent;
            action.pin = setting.pin;
            action.status = PIN_ONE_OFF;
            action.data = setting.data;
            sequence.actions.push_back(action);
        }
        // 6614784 minus 441000 gives 6173784. Dividing by 256 rounds down to block 24116, so the
        // late range starts with the block that contains late_from.
        const int64_t late_from = length - static_cast<int64_t>(10.0 * kRate);
        const Run run = Play(library, pins, traits, sequence, late_from);
        normal_peak = run.early_peak;
        const size_t first = static_cast<size_t>(burst / block);
        // 88200 divided by 256 truncates to 344, so with first at 8 the early range is blocks 8
        // through 351, cut short if the run has fewer blocks.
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
            // Length as late_from makes every loud sample early, and 0 makes every quiet sample
            // late, so each run fills one peak.
            const Run a = Play(library, pins, traits, loud, length);
            normal_peak = std::max(normal_peak, a.early_peak);
            const Run b = Play(library, pins, traits, quiet, 0);
            // The first timed block of every run, loud and quiet alike, is left out of both sets.
            normal.insert(normal.end(), a.block_seconds.begin() + 1, a.block_seconds.end());
            low.insert(low.end(), b.block_seconds.begin() + 1, b.block_seconds.end());
            late_peak = std::max(late_peak, b.late_peak);
        }
    }
    const double normal_cost = Median(normal);
    const double low_cost = Median(low);
    // A zero normal median yields ratio 0 and fails, so an unmeasured module never passes.
    const double ratio = normal_cost > 0.0 ? low_cost / normal_cost : 0.0;
    // With a normal median of 10 us, 12 us gives 1.2 and passes, while 14 us gives 1.4 and fails.
    const bool passed = normal_cost > 0.0 && ratio <= kCostLimit;
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s  %s  denormals: %s\n"
                  "      normal levels: %.3f us per block of %d (median of %zu blocks, output peak %g)\n"
                  "      low levels:    %.3f us per block (median of %zu blocks, output peak %g)\n"
                  "      ratio %.3f (limit %.1f)\n",
                  passed ? "PASS" : "FAIL", identifier.c_str(), scenario->description.c_str(), normal_cost * 1e6,
                  static_cast<int>(kBlock), normal.size(), static_cast<double>(normal_peak), low_cost * 1e6, low.size(), static_cast<double>(late_peak),
                  ratio, kCostLimit);
    out << line << std::flush;
    return passed ? 0 : 1;
}

}  // namespace modhost
