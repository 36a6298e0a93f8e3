/*
 * Builds the input rings the benchmark streams into its subjects: sine sweeps between two bounds,
 * seeded pseudo-random noise and bursts, constants and scaled copies. Each is a shared vector of
 * exactly the requested number of samples.
 */
#include "signals.h"

#include <cmath>

namespace bench {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// xorshift32: a fixed, portable sequence, identical on every target.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Uniform in [-1, 1).
double UniformSigned(uint32_t& state) { return static_cast<double>(NextRandom(state)) / 2147483648.0 - 1.0; }
}  // namespace

Ring Sweep(float low, float high, int cycles, int32_t samples) {
    auto ring = std::make_shared<std::vector<float>>(static_cast<size_t>(samples));
    const double middle = 0.5 * (static_cast<double>(low) + high);
    const double swing = 0.5 * (static_cast<double>(high) - low);
    for (int32_t i = 0; i < samples; ++i) {
        // Whole cycles fit across the ring, so index `samples` would fall at a whole number of
        // turns, matching index 0. With low 0 and high 1, middle and swing are both 0.5, and the
        // values span [0, 1].
        const double angle = kTwoPi * cycles * static_cast<double>(i) / samples;
        (*ring)[static_cast<size_t>(i)] = static_cast<float>(middle + swing * std::sin(angle));
    }
    return ring;
}

Ring Noise(float amplitude, uint32_t seed, int32_t samples) {
    auto ring = std::make_shared<std::vector<float>>(static_cast<size_t>(samples));
    // A zero seed is replaced by 1, because xorshift maps zero to zero and would emit only
    // silence.
    uint32_t state = seed != 0 ? seed : 1u;
    for (float& sample : *ring) sample = static_cast<float>(amplitude * UniformSigned(state));
    return ring;
}

Ring Burst(float amplitude, int32_t burst_samples, uint32_t seed, int32_t samples) {
    auto ring = std::make_shared<std::vector<float>>(static_cast<size_t>(samples), 0.0f);
    uint32_t state = seed != 0 ? seed : 1u;
    // Only the first burst_samples, clamped to the ring's length, are noise; the rest stay zero.
    for (int32_t i = 0; i < burst_samples && i < samples; ++i)
        (*ring)[static_cast<size_t>(i)] = static_cast<float>(amplitude * UniformSigned(state));
    return ring;
}

Ring Constant(float value, int32_t samples) {
    return std::make_shared<std::vector<float>>(static_cast<size_t>(samples), value);
}

Ring Scaled(const Ring& ring, double factor) {
    // Builds a new ring and leaves the source unchanged.
    auto scaled = std::make_shared<std::vector<float>>(ring->size());
    for (size_t i = 0; i < ring->size(); ++i) (*scaled)[i] = static_cast<float>((*ring)[i] * factor);
    return scaled;
}

}  // namespace bench
