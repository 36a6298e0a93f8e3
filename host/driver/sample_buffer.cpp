/*
 * Allocates a sample buffer framed by two guard zones that are filled with a fixed bit pattern
 * and, under AddressSanitizer, also poisoned. checkAndRestoreGuards unpoisons the zones, compares
 * them and refills any that were written, then poisons them again. The destructor unpoisons the
 * zones before the storage is freed.
 */
#include "sample_buffer.h"

#include <algorithm>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// GCC marks AddressSanitizer builds with this macro, Clang through __has_feature.
#define HOST_POISONS_GUARDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_POISONS_GUARDS 1
#endif
#endif
#ifdef HOST_POISONS_GUARDS
extern "C" void __asan_poison_memory_region(void const volatile* address, size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* address, size_t size);
#endif

namespace host {

namespace {
constexpr uint32_t kGuardBits = 0x7FC0DEADu;

float GuardValue() {
    float value;
    // memcpy carries the exact bits into a float without breaking aliasing rules.
    std::memcpy(&value, &kGuardBits, sizeof value);
    return value;
}

bool HoldsGuard(const float* first, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t bits;
        // Bits are compared, not floats: the guard is a NaN, and a NaN never compares equal to
        // itself.
        std::memcpy(&bits, first + i, sizeof bits);
        if (bits != kGuardBits) return false;
    }
    return true;
}
}  // namespace

SampleBuffer::SampleBuffer(int32_t length, int32_t guard_samples)
    : m_length(std::max<int32_t>(0, length)), m_guard(std::max<int32_t>(0, guard_samples)) {
    const size_t total = static_cast<size_t>(m_length) + 2 * static_cast<size_t>(m_guard);
    // At least one float is allocated, so a zero-length buffer without guards still has storage
    // for m_data to point into.
    m_storage.reset(new float[std::max<size_t>(total, 1)]);
    m_data = m_storage.get() + m_guard;
    std::fill_n(m_storage.get(), m_guard, GuardValue());
    std::fill_n(m_data, m_length, 0.0f);
    std::fill_n(m_data + m_length, m_guard, GuardValue());
    poisonGuards(true);
}

SampleBuffer::~SampleBuffer() { poisonGuards(false); }

bool SampleBuffer::checkAndRestoreGuards() {
    // The zones are unpoisoned first, or AddressSanitizer would report the host's own reads of the
    // guards.
    poisonGuards(false);
    float* before = m_storage.get();
    float* after = m_data + m_length;
    const bool intact = HoldsGuard(before, m_guard) && HoldsGuard(after, m_guard);
    if (!intact) {
        std::fill_n(before, m_guard, GuardValue());
        std::fill_n(after, m_guard, GuardValue());
    }
    poisonGuards(true);
    return intact;
}

void SampleBuffer::poisonGuards(bool poisoned) {
#ifdef HOST_POISONS_GUARDS
    const size_t bytes = static_cast<size_t>(m_guard) * sizeof(float);
    float* zones[] = {m_storage.get(), m_data + m_length};
    for (float* zone : zones) {
        if (poisoned)
            __asan_poison_memory_region(zone, bytes);
        else
            __asan_unpoison_memory_region(zone, bytes);
    }
#else
    (void)poisoned;
#endif
}

}  // namespace host
