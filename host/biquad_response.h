// The coefficient generator probed through the host, and the frequency
// response of the section its five coefficients describe:
// H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2).
#ifndef HOST_BIQUAD_RESPONSE_H
#define HOST_BIQUAD_RESPONSE_H

#include <string>
#include <vector>

#include "module_library.h"

namespace host {

struct BiquadCoefficients {
    double a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
};

struct CoefficientRequest {
    std::string filter_type = "LPF A";  // an entry of "Filter Type"
    std::string mode = "Oct";           // an entry of "Pitch/Freq Mode"
    double pitch_volts = 5.0;           // Pitch/Freq in volts
    double res_volts = 2.0;             // Res/Q in volts
    double gain_volts = 5.0;            // Gain in volts
    float sample_rate = 44100.0f;
};

// Runs one block of the generator and reads the five coefficients. Throws
// std::runtime_error for an unknown type or mode.
BiquadCoefficients ProbeCoefficients(const ModuleLibrary& generator, const CoefficientRequest& request);

struct ResponsePoint {
    double frequency_hz;
    double magnitude_db;
    double phase_degrees;
};

ResponsePoint ResponseAt(const BiquadCoefficients& c, double frequency_hz, double sample_rate);
// `points` frequencies spaced evenly in octaves from 10 Hz to just below Nyquist.
std::vector<ResponsePoint> FrequencyResponse(const BiquadCoefficients& c, double sample_rate, int points);

}  // namespace host

#endif
