/*
 * Probes a filter module for the coefficients of one declared filter section, then computes that
 * section's frequency response. ProbeSection builds a throwaway Instance at the request's sample
 * rate, reads the section declared beside the library, applies the declared settings and then the
 * request's overrides, runs one 16-sample block and reads the last sample of five coefficient
 * outputs. ResponseAt evaluates the second-order transfer function of those coefficients at one
 * frequency, and FrequencyResponse samples it on a logarithmic grid. Failures throw
 * std::runtime_error naming the library or the declaration's path.
 */
#include "section_response.h"

#include <cmath>
#include <complex>
#include <stdexcept>

#include "filter_section_view.h"
#include "instance.h"

namespace host {

namespace {
constexpr double kPi = 3.14159265358979323846;

// The entry `text` of list control `pin`, or a fault naming the entries.
int32_t Entry(const Instance& instance, int32_t pin, const std::string& text) {
    const PinInfo& info = instance.pin(pin);
    // An unknown entry text throws, quoting the pin's raw value list.
    if (const std::optional<int32_t> value = ChoiceByText(info.value_list, text)) return *value;
    throw std::runtime_error("'" + info.name + "' has no entry '" + text + "' (entries: " + info.value_list + ")");
}

std::string EntryText(const Instance& instance, int32_t pin, int32_t value) {
    for (const ChoiceEntry& entry : ParseChoiceList(instance.pin(pin).value_list))
        if (entry.value == value) return entry.text;
    // A value with no entry falls back to its decimal digits.
    return std::to_string(value);
}

FilterSectionView DeclaredSection(const ModuleLibrary& library, const std::vector<PinInfo>& pins) {
    std::string path, error;
    // On failure the path names the declaration looked for; an empty error means it was simply
    // absent, and the message is built from that path.
    const std::optional<Json> declaration = DeclarationBeside(library, &path, &error);
    if (!declaration)
        throw std::runtime_error(error.empty() ? library.path() + " declares no filter section: no " + path : error);
    try {
        return ReadFilterSection(*declaration, pins);
    } catch (const DeclarationFault& fault) {
        // Declaration faults are rethrown with the declaration's path and the key at fault.
        throw std::runtime_error(path + ": \"" + fault.key + "\": " + fault.what());
    }
}
}  // namespace

ProbedSection ProbeSection(const ModuleLibrary& library, const SectionRequest& request) {
    InstanceOptions options;
    options.sample_rate = request.sample_rate;
    options.block_size = 16;
    Instance instance(library, options);
    if (!instance.valid()) throw std::runtime_error(library.path() + " made no module");
    const FilterSectionView section = DeclaredSection(library, instance.pins());

    // -1 marks a pin whose list value is not set here, so the report below falls back to the pin's
    // default.
    std::vector<int32_t> choices(instance.pins().size(), -1);  // the list values in effect, for the report
    for (const DeclaredValue& setting : section.settings) {
        if (setting.is_choice) {
            instance.setChoice(setting.pin, setting.choice);
            choices[static_cast<size_t>(setting.pin)] = setting.choice;
        } else {
            instance.setVolts(setting.pin, setting.volts);
        }
    }
    auto control = [&](int32_t pin, const char* what) {
        // A control the declaration lacks has a negative pin; requesting it throws rather than
        // setting pin -1.
        if (pin < 0) throw std::runtime_error(library.path() + " declares no " + what + " control");
        return pin;
    };
    if (request.type) {
        const int32_t pin = control(section.type, "type");
        // The assignment records the chosen value for the report and hands the same value to
        // setChoice.
        instance.setChoice(pin, choices[static_cast<size_t>(pin)] = Entry(instance, pin, *request.type));
    }
    if (request.mode) {
        const int32_t pin = control(section.mode, "frequency mode");
        instance.setChoice(pin, choices[static_cast<size_t>(pin)] = Entry(instance, pin, *request.mode));
    }
    if (request.pitch_volts) instance.setVolts(control(section.pitch, "pitch"), *request.pitch_volts);
    if (request.res_volts) instance.setVolts(control(section.res, "resonance"), *request.res_volts);
    if (request.gain_volts) instance.setVolts(control(section.gain, "gain"), *request.gain_volts);
    // Every declared setting and override is applied before open(), and open() before the single
    // processed block.
    instance.open();
    instance.process(options.block_size);

    // Each coefficient is the last sample its output produced in that block, in the declaration's
    // order.
    auto last = [&](size_t i) { return static_cast<double>(instance.output(section.coefficients[i]).back()); };
    ProbedSection probed;
    probed.coefficients = {last(0), last(1), last(2), last(3), last(4)};
    // A text for the report: empty with no such control, else the value set here, else the default
    // parsed as a number, else the default's raw text.
    auto entry_in_effect = [&](int32_t pin) -> std::string {
        if (pin < 0) return "";
        const int32_t value = choices[static_cast<size_t>(pin)];
        if (value >= 0) return EntryText(instance, pin, value);
        const std::optional<int32_t> fallback = ParseInteger(instance.pin(pin).default_value);
        return fallback ? EntryText(instance, pin, *fallback) : instance.pin(pin).default_value;
    };
    probed.type = entry_in_effect(section.type);
    probed.mode = entry_in_effect(section.mode);
    return probed;
}

ResponsePoint ResponseAt(const SectionCoefficients& c, double frequency_hz, double sample_rate) {
    // Radians per sample; at a quarter of the sample rate w is pi/2, so z1 is -j and z2 is -1.
    const double w = 2.0 * kPi * frequency_hz / sample_rate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    // H = (a0 + a1·z⁻¹ + a2·z⁻²) / (1 + b1·z⁻¹ + b2·z⁻²), with z⁻¹ = e^(-jw).
    const std::complex<double> h = (c.a0 + c.a1 * z1 + c.a2 * z2) / (1.0 + c.b1 * z1 + c.b2 * z2);
    // The magnitude is floored at 1e-30, so a zero gain reads -600 dB instead of minus infinity;
    // the phase is in degrees, in (-180, 180].
    return {frequency_hz, 20.0 * std::log10(std::max(std::abs(h), 1e-30)), std::arg(h) * 180.0 / kPi};
}

std::vector<ResponsePoint> FrequencyResponse(const SectionCoefficients& c, double sample_rate, int points) {
    std::vector<ResponsePoint> response;
    // From 10 Hz to just under half the sample rate: 22045.59 Hz at 44100.
    const double low = 10.0, high = 0.4999 * sample_rate;
    for (int i = 0; i < points; ++i) {
        // Evenly spaced on a log scale: 3 points at 44100 give about 10, 469.5 and 22045.6 Hz; a
        // single point gives 10 Hz alone, and zero or fewer give an empty list.
        const double f = low * std::pow(high / low, points > 1 ? static_cast<double>(i) / (points - 1) : 0.0);
        response.push_back(ResponseAt(c, f, sample_rate));
    }
    return response;
}

}  // namespace host
