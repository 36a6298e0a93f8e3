// One host buffer of 32-bit float samples, lent to a module for one pin.
//
// Each buffer is an allocation of its own: `length` samples between two guard
// zones that hold a NaN with a payload no module computes. Under
// AddressSanitizer the guard zones are poisoned as well, so a module that
// reads past either end of its buffer is caught at the read, and a read or
// write past the guards leaves the allocation altogether.
#ifndef HOST_DRIVER_SAMPLE_BUFFER_H
#define HOST_DRIVER_SAMPLE_BUFFER_H

#include <cstdint>
#include <memory>

namespace host {

class SampleBuffer {
public:
    static constexpr int32_t kDefaultGuardSamples = 16;

    SampleBuffer(int32_t length, int32_t guard_samples);
    ~SampleBuffer();
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    float* data() { return m_data; }
    const float* data() const { return m_data; }
    int32_t length() const { return m_length; }

    // True while both guard zones still hold the guard pattern. A zone found
    // written is put back, so the next call is judged on its own.
    bool checkAndRestoreGuards();

private:
    void poisonGuards(bool poisoned);

    std::unique_ptr<float[]> m_storage;  // [guard | length | guard]
    float* m_data;
    int32_t m_length;
    int32_t m_guard;
};

}  // namespace host

#endif
