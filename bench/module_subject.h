// A module library driven by the development host for a benchmark.
//
// A `ModuleCase` says how to put one processing routine in place: which
// choices and values the pins start with and which inputs stream (with the
// ring each streams from). `ModuleSubject` loads the library as the modular
// host does, creates an instance with that block size at 44100 Hz, opens it
// (the host then sends one status event per input, which makes the module
// choose its routine), runs a warm-up through the host, and hands the timed
// loop the record and the streaming inputs' variables.
#ifndef BENCH_MODULE_SUBJECT_H
#define BENCH_MODULE_SUBJECT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "block_loop.h"
#include "instance.h"
#include "module_library.h"
#include "signals.h"

namespace bench {

constexpr float kSampleRateHz = 44100.0f;

class ModuleCase {
public:
    explicit ModuleCase(std::string module) : m_module(std::move(module)) {}

    ModuleCase& choice(const std::string& pin, int32_t value);
    ModuleCase& volts(const std::string& pin, double volts);
    ModuleCase& stream(const std::string& pin, Ring ring);
    // Samples run through the host before timing (rounded up to whole blocks).
    ModuleCase& warmup(int64_t samples);
    // Loads the library from `folder` (another revision's build) instead of
    // the benchmark program's own folder.
    ModuleCase& from(const std::string& folder);

    const std::string& module() const { return m_module; }
    const std::string& folder() const { return m_folder; }

    struct Setting {
        enum Kind { kChoice, kValue, kStream } kind;
        std::string pin;
        int32_t choice = 0;
        float value = 0.0f;
        Ring ring;
    };
    const std::vector<Setting>& settings() const { return m_settings; }
    int64_t warmupSamples() const { return m_warmup_samples; }

private:
    std::string m_module;
    std::string m_folder;  // empty: beside the benchmark program
    std::vector<Setting> m_settings;
    int64_t m_warmup_samples = 4 * 1024;
};

// The library of a deliverable, loaded once per process from `folder`, or
// from the folder of the benchmark program when it is empty; null (and
// `error` says why) when it cannot be.
const host::ModuleLibrary* LoadModuleLibrary(const std::string& module, const std::string& folder, std::string* error);

class ModuleSubject {
public:
    // `honour_sleep`: the host skips the module while it asks to sleep.
    ModuleSubject(const ModuleCase& module_case, int32_t block, bool honour_sleep);

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    host::Instance& instance() { return *m_instance; }
    // The module called HOST_SLEEP during the warm-up.
    bool askedToSleep() const { return m_asked_to_sleep; }

    // The timed loop over the module's current routine with the case's rings.
    BlockLoop loop();

private:
    std::string m_error;
    std::unique_ptr<host::Instance> m_instance;
    std::vector<StreamSlot> m_streams;
    int32_t m_block;
    bool m_asked_to_sleep = false;
};

}  // namespace bench

#endif
