// modhost response LIB --type NAME ...: the magnitude and phase of the
// filter section a module computes, over frequency, as CSV.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "section_response.h"
#include "commands.h"

namespace modhost {

// Each failure is reported on standard error with exit status 1, and both the library and the
// probe are checked before the output file is opened, so a failed load or probe creates no file.
int Response(const ResponseOptions& options) {
    std::string error;
    auto library = host::ModuleLibrary::Load(options.library, &error);
    if (!library) {
        std::cerr << "modhost response: " << error << "\n";
        return 1;
    }
    host::ProbedSection probed;
    try {
        // ProbeSection reports failure by throwing, and the exception's text becomes the error
        // line.
        probed = host::ProbeSection(*library, options.request);
    } catch (const std::exception& failure) {
        std::cerr << "modhost response: " << failure.what() << "\n";
        return 1;
    }
    std::ofstream out(options.output);
    if (!out) {
        std::cerr << "modhost response: cannot write " << options.output << "\n";
        return 1;
    }
    const host::SectionRequest& request = options.request;
    const host::SectionCoefficients& c = probed.coefficients;
    // The three voltages are dereferenced here, so the request must hold a value for each of them
    // by this point.
    out << "# " << probed.type << ", " << probed.mode << " " << *request.pitch_volts << " V, Res " << *request.res_volts
        << " V, Gain " << *request.gain_volts << " V, " << request.sample_rate << " Hz\n";
    out << "# a0=" << c.a0 << " a1=" << c.a1 << " a2=" << c.a2 << " b1=" << c.b1 << " b2=" << c.b2 << "\n";
    out << "frequency_hz,magnitude_db,phase_degrees\n";
    for (const host::ResponsePoint& p : host::FrequencyResponse(c, request.sample_rate, options.points)) {
        char line[128];
        // Four decimals of frequency and six of magnitude and phase; snprintf truncates a row that
        // would exceed the 128-byte buffer.
        std::snprintf(line, sizeof line, "%.4f,%.6f,%.6f\n", p.frequency_hz, p.magnitude_db, p.phase_degrees);
        out << line;
    }
    return 0;
}
}  // namespace modhost
