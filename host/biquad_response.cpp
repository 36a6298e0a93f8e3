/*
 * Turns a coefficient-generating module into a frequency response in two stages. ProbeCoefficients
 * builds a 16-sample instance and looks up its pins by name, throwing std::runtime_error for a
 * missing pin or choice entry before anything is processed. It then sets the filter type, the mode
 * and three control voltages, opens the instance, runs one block and reads five coefficient
 * outputs. ResponseAt evaluates the section's transfer function at one frequency, and
 * FrequencyResponse calls it at log-spaced frequencies.
 */
#include "biquad_response.h"

#include <cmath>
#include <complex>
#include <stdexcept>

#include "instance.h"

namespace host {

namespace {
constexpr double kPi = 3.14159265358979323846;

// The first entry whose text matches exactly gives the value; the error lists every entry so a
// misspelt request can be corrected.
int32_t EntryValue(const PinInfo& pin, const std::string& text) {
    for (const ChoiceEntry& entry : ParseChoiceList(pin.value_list))
        if (entry.text == text) return entry.value;
    throw std::runtime_error("'" + pin.name + "' has no entry '" + text + "' (entries: " + pin.value_list + ")");
}
}  // namespace

BiquadCoefficients ProbeCoefficients(const ModuleLibrary& generator, const CoefficientRequest& request) {
    InstanceOptions options;
    options.sample_rate = request.sample_rate;
    options.block_size = 16;
    Instance instance(generator, options);
    if (!instance.valid()) throw std::runtime_error(generator.path() + " made no module");
    auto pin = [&](const char* name) {
        const int index = instance.pinIndex(name);
        if (index < 0) throw std::runtime_error(generator.path() + " has no pin '" + std::string(name) + "'");
        return index;
    };
    const int type = pin("Filter Type");
    const int mode = pin("Pitch/Freq Mode");
    instance.setChoice(type, EntryValue(instance.pin(type), request.filter_type));
    instance.setChoice(mode, EntryValue(instance.pin(mode), request.mode));
    instance.setChoice(pin("Quality"), 0);  // Realtime: every sample written
    instance.setChoice(pin("Active"), 1);
    instance.setVolts(pin("Pitch/Freq"), request.pitch_volts);
    instance.setVolts(pin("Res/Q 0:10"), request.res_volts);
    instance.setVolts(pin("Gain 0:10"), request.gain_volts);
    // Opened only after every choice and voltage is set, and processed for one whole block, so the
    // outputs read next were produced under the requested settings.
    instance.open();
    instance.process(options.block_size);
    // back() takes the block's last sample, the latest value each coefficient output wrote.
    auto last = [&](const char* name) { return static_cast<double>(instance.output(pin(name)).back()); };
    return {last("(*) a0"), last("a1"), last("a2"), last("b1"), last("b2")};
}

ResponsePoint ResponseAt(const BiquadCoefficients& c, double frequency_hz, double sample_rate) {
    // Radians per sample: 11025 Hz at 44100 Hz gives pi/2, so z1 = e^(-i pi/2) = -i.
    const double w = 2.0 * kPi * frequency_hz / sample_rate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h = (c.a0 + c.a1 * z1 + c.a2 * z2) / (1.0 + c.b1 * z1 + c.b2 * z2);
    // The floor keeps an exact zero of the magnitude at -600 dB instead of minus infinity.
    return {frequency_hz, 20.0 * std::log10(std::max(std::abs(h), 1e-30)), std::arg(h) * 180.0 / kPi};
}

std::vector<ResponsePoint> FrequencyResponse(const BiquadCoefficients& c, double sample_rate, int points) {
    std::vector<ResponsePoint> response;
    const double low = 10.0, high = 0.4999 * sample_rate;
    for (int i = 0; i < points; ++i) {
        // With 3 points at 44100 Hz, i = 1 gives sqrt(10 * 22049.6), about 469.6 Hz; a single
        // point gives 10 Hz alone, and zero or fewer points give an empty vector.
        const double f = low * std::pow(high / low, points > 1 ? static_cast<double>(i) / (points - 1) : 0.0);
        response.push_back(ResponseAt(c, f, sample_rate));
    }
    return response;
}

}  // namespace host
