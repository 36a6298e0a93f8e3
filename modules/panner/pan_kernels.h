// The panner's two inner loops. Each reads Audio_In at every sample and
// rounds each output sample to float once, when storing it.
#ifndef PANNER_PAN_KERNELS_H
#define PANNER_PAN_KERNELS_H

#include <stdint.h>

#include "pan_laws.h"

namespace panner {

// Pan or Volume streams: gains follow the control samples one by one.
template <class PanLaw, class VolumeLaw>
inline void PanEverySample(const float* audio, const float* volume, const float* pan, float* left, float* right,
                           int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double scaled = static_cast<double>(audio[i]) * VolumeLaw::Factor(volume[i]);
        const StereoGains gains = PanLaw::Gains(pan[i]);
        left[i] = static_cast<float>(scaled * gains.left);
        right[i] = static_cast<float>(scaled * gains.right);
    }
}

// Law gain times volume factor, for a block whose controls hold still.
template <class PanLaw, class VolumeLaw>
inline StereoGains TotalGains(float pan, float volume) {
    const double factor = VolumeLaw::Factor(volume);
    const StereoGains gains = PanLaw::Gains(pan);
    return {gains.left * factor, gains.right * factor};
}

// Neither control streams: one multiplication per output sample.
inline void ApplyGains(const float* audio, StereoGains gains, float* left, float* right, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double sample = static_cast<double>(audio[i]);
        left[i] = static_cast<float>(sample * gains.left);
        right[i] = static_cast<float>(sample * gains.right);
    }
}

}  // namespace panner

#endif
