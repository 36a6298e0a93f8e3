// The frequency response of a filter section that a module computes, probed
// through the host: any module whose declaration has a "filter_section"
// (filter_section_view.h) is run for one block with the controls asked for,
// and the five coefficients on its outputs give
// H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2).
#ifndef HOST_RENDER_SECTION_RESPONSE_H
#define HOST_RENDER_SECTION_RESPONSE_H

#include <optional>
#include <string>
#include <vector>

#include "module_library.h"

namespace host {

struct SectionCoefficients {
    double a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
};

// The controls to set; what is not given stays as the declaration's
// settings or the module's defaults leave it.
struct SectionRequest {
    std::optional<std::string> type;  // an entry of the type control's list
    std::optional<std::string> mode;  // an entry of the frequency mode control's list
    std::optional<double> pitch_volts, res_volts, gain_volts;
    float sample_rate = 44100.0f;
};

struct ProbedSection {
    SectionCoefficients coefficients;
    std::string type, mode;  // the entries in effect (empty where the module has no such control)
};

// Runs one block of the module beside its declaration and reads the five
// coefficients. Throws std::runtime_error for a module without a declared
// section, a control it does not declare or an entry not on its list.
ProbedSection ProbeSection(const ModuleLibrary& library, const SectionRequest& request);

struct ResponsePoint {
    double frequency_hz;
    double magnitude_db;
    double phase_degrees;
};

ResponsePoint ResponseAt(const SectionCoefficients& c, double frequency_hz, double sample_rate);
// `points` frequencies spaced evenly in octaves from 10 Hz to just below Nyquist.
std::vector<ResponsePoint> FrequencyResponse(const SectionCoefficients& c, double sample_rate, int points);

}  // namespace host

#endif
