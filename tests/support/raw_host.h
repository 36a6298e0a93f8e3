// A host at the bare record level, for tests of what a module does when its
// host breaks a promise: a pin count of the host's own choosing (and other
// answers when asked again), or no callback at all. Every other question gets
// a plain answer: clock 0, buffers that start at clock 0, every pin connected.
#ifndef TESTS_SUPPORT_RAW_HOST_H
#define TESTS_SUPPORT_RAW_HOST_H

#include <cstdint>
#include <functional>
#include <vector>

#include "module_library.h"
#include "se_abi.h"

namespace testing_support {

class RawHost {
public:
    // Makes a module of `library` that calls this host back, or nothing at all.
    explicit RawHost(const host::ModuleLibrary& library, bool with_callback = true);
    ~RawHost();  // closes the module unless a test already did
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;

    SEModuleRecord* record() const { return m_record; }

    int32_t pin_count = 0;              // the answer to HOST_PIN_COUNT
    std::vector<int32_t> later_counts;  // the answers to later HOST_PIN_COUNT questions, in turn
    std::vector<int32_t> opcodes;       // every question the module asked, in order
    std::vector<int32_t> reported_pins;  // the pin of each HOST_SET_PIN_STATUS

    // Asks for descriptions 0 to `described` - 1 and writes each variable as
    // a host does: a buffer of `block` samples filled with `fill(pin)` for a
    // sample pin, `choice(pin)` for a list, `address` for an address pin.
    struct Values {
        std::function<float(int32_t pin)> fill = [](int32_t) { return 0.0f; };
        std::function<int16_t(int32_t pin)> choice = [](int32_t) { return int16_t{0}; };
        const void* address = nullptr;
    };
    void describeAndBind(int32_t described, int32_t block, const Values& values);
    float* buffer(int32_t pin) { return m_buffers.at(static_cast<size_t>(pin)).data(); }
    int16_t* choice(int32_t pin) { return m_choices.at(static_cast<size_t>(pin)); }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* pointer = nullptr,
                      float float_value = 0.0f);
    void open() { dispatch(DISPATCH_OPEN); }
    void sendStatus(int32_t pin, int32_t status);  // stamped clock 0
    void process(int32_t start, int32_t count) { m_record->process_entry(m_record->owner, start, count); }
    intptr_t close();
    bool asked(int32_t opcode) const;

private:
    static intptr_t SE_CALL Callback(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                     void* pointer, float float_value);

    SEModuleRecord* m_record = nullptr;
    std::vector<std::vector<float>> m_buffers;
    std::vector<int16_t*> m_choices;
};

}  // namespace testing_support

#endif
