// A two-input mixer, built into the host like the filter engine, so a patch
// can add a dry signal to the delay line's echoes.
#ifndef HOST_RENDER_MIXER_H
#define HOST_RENDER_MIXER_H

#include "module_library.h"

namespace host {

// Pins: 0 "In 1", 1 "In 2", 2 "Level 1", 3 "Level 2" (10 V is unity), 4 "Out".
const ModuleLibrary& MixerLibrary();

}  // namespace host

#endif
