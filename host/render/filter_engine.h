// The filter engine: one biquad section that applies the coefficient streams
// of the coefficient generator to audio. It lives in the host (the modular
// host ships its own) and is driven through the same records as any module.
#ifndef HOST_RENDER_FILTER_ENGINE_H
#define HOST_RENDER_FILTER_ENGINE_H

#include "module_library.h"

namespace host {

// Pins: 0 "Audio In", 1-5 "a0" "a1" "a2" "b1" "b2", 6 "Filter Function"
// ("Off,Bypass,IIR(all),IIR(a0:a1:b1)"), 7 "Coefficient Reads" ("Every
// Sample,First Sample of Block": the second for a generator in Economy with
// "Output to TZ_Filter_Engine?" Yes, which writes only sample 0), 8 "Audio Out".
const ModuleLibrary& FilterEngineLibrary();

inline constexpr const char* kFilterEngineIdentifier = "HOST_BiQuad_Engine";

}  // namespace host

#endif
