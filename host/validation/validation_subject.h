// The module library under validation, with what every check needs of it.
#ifndef HOST_VALIDATION_VALIDATION_SUBJECT_H
#define HOST_VALIDATION_VALIDATION_SUBJECT_H

#include <vector>

#include "audio_path_counter.h"
#include "instance.h"
#include "module_library.h"
#include "module_traits.h"

namespace validation {

struct Subject {
    const host::ModuleLibrary& library;
    std::vector<host::PinInfo> pins;  // as the host reads them at load
    const ModuleTraits& traits;
    Countable countable;               // what of the audio-path calls can be counted
    bool counting = false;             // any of them can: instances count them
    const void* wavetable = nullptr;   // the set a wavetable link carries, or null
};

}  // namespace validation

#endif
