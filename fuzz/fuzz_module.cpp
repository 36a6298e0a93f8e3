// One fuzzing program per module library: libFuzzer's bytes become a
// strict sequence of events and processing calls (the validator's own
// generator, fed by the bytes instead of a seed), or one of the hostile
// host's runs of several instances or opens, played on a checking host. Sanitizer
// reports and crashes are findings, and so is every check the host makes on
// each call; SE_FUZZ_IGNORE names checks to let pass ("sleep,settled-outputs")
// while a known finding waits for its fix.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "hostile_checks.h"
#include "hostile_class_names.h"
#include "module_library.h"
#include "sequence_checks.h"
#include "sequence_generator.h"
#include "validation_setup.h"

namespace {

struct Target {
    validation::ValidationSetup setup;
    std::unique_ptr<validation::Subject> subject;
    std::set<std::string> ignored;
    validation::HostileClasses classes = validation::kEveryHostileClass;
};
Target* g_target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_target = new Target;
    g_target->setup =
        validation::SetUpValidation(host::ModuleLibraryPath(host::ExecutableDirectory(), SE_FUZZ_MODULE));
    if (!g_target->setup.ready()) {
        std::fprintf(stderr, "fuzz: cannot set up %s: %s\n", SE_FUZZ_MODULE, g_target->setup.error.c_str());
        std::abort();
    }
    g_target->subject.reset(new validation::Subject(validation::SubjectOf(g_target->setup)));
    if (const char* ignore = std::getenv("SE_FUZZ_IGNORE")) {
        for (const std::string& name : validation::SplitNameList(ignore)) g_target->ignored.insert(name);
    }
    // Hostile classes to leave out, by name: a known fault the sanitizers
    // stop at cannot be let pass any other way.
    if (const char* hold_back = std::getenv("SE_FUZZ_HOLD_BACK")) {
        std::string unknown;
        const auto classes = validation::HostileClassesWithout(validation::SplitNameList(hold_back), &unknown);
        if (!classes) {
            std::fprintf(stderr, "fuzz: SE_FUZZ_HOLD_BACK names no hostile class '%s'\n", unknown.c_str());
            std::abort();
        }
        g_target->classes = *classes;
    }
    return 0;
}

namespace {

using validation::Sequence;

Sequence Generate(validation::Entropy& entropy, validation::SequenceStyle style, bool strict) {
    validation::GeneratorSettings settings;
    settings.style = style;
    settings.strict = strict;
    settings.max_actions = 64;
    settings.hostile_classes = g_target->classes;
    settings.wavetable_available = g_target->subject->wavetable != nullptr;
    return validation::GenerateSequence(entropy, g_target->subject->pins, g_target->subject->traits, settings);
}

// The bytes choose a run: mostly one strict sequence; sometimes an instance
// at a hostile rate opened beside a running one (which must not change),
// many instances alive at once, or many opens of one object.
std::vector<validation::Finding> PlayFromBytes(validation::Entropy& entropy, std::vector<Sequence>& played,
                                               std::string* difference) {
    const validation::Subject& subject = *g_target->subject;
    const uint32_t scenario = entropy.below(100);
    const bool rates = (g_target->classes & validation::ClassBit(validation::HostileClass::kRates)) != 0;
    const bool lifecycle = (g_target->classes & validation::ClassBit(validation::HostileClass::kLifecycle)) != 0;
    if (scenario < 88 || (scenario < 94 && !rates) || (scenario >= 94 && !lifecycle)) {
        played.push_back(Generate(entropy, validation::SequenceStyle::kAnything, true));
        return validation::PlaySequence(subject, played.back());
    }
    if (scenario < 94) {
        played.push_back(Generate(entropy, validation::SequenceStyle::kComparable, false));
        played.push_back(Generate(entropy, validation::SequenceStyle::kComparable, false));
        played[0].sample_rate = 44100.0f;
        const auto& rates = validation::HostileSampleRates();
        const float rate = rates[entropy.below(static_cast<uint32_t>(rates.size()))];
        if (entropy.chance(50)) {
            played[1].sample_rate = rate;
        } else {
            played[1].sample_rate = played[0].sample_rate;
            validation::Action reopen;
            reopen.kind = validation::ActionKind::kReopen;
            reopen.number = rate;
            played[1].actions.insert(played[1].actions.begin(), reopen);
        }
        const int steps = static_cast<int>(entropy.below(8));
        return validation::PlayBesideNeighbour(subject, played[0], played[1], steps, difference);
    }
    if (scenario < 97) {
        const int count = 2 + static_cast<int>(entropy.below(199));
        for (int i = 0; i < count; ++i) {
            Sequence member = Generate(entropy, validation::SequenceStyle::kAnything, true);
            member.block_size = std::min(member.block_size, 256);
            member.length = std::min<int64_t>(member.length, 3 * member.block_size);
            played.push_back(member);
        }
        return validation::PlayLiveInstances(subject, played);
    }
    played.push_back(Generate(entropy, validation::SequenceStyle::kSane, false));
    return validation::PlayRepeatedOpens(subject, played.back(), 2 + static_cast<int>(entropy.below(999)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    validation::ByteEntropy entropy(data, size);
    std::vector<Sequence> played;
    std::string difference;
    bool failed = false;
    for (const validation::Finding& finding : PlayFromBytes(entropy, played, &difference)) {
        const char* name = validation::InfoOf(finding.check).name;
        if (g_target->ignored.count(name) != 0) continue;
        std::fprintf(stderr, "fuzz: %s: %s\n", name, finding.text.c_str());
        failed = true;
    }
    if (!difference.empty() && g_target->ignored.count("hostile-host") == 0) {
        std::fprintf(stderr, "fuzz: hostile-host: the running instance changed beside one at a hostile rate: %s\n",
                     difference.c_str());
        failed = true;
    }
    if (failed) {
        for (const Sequence& sequence : played) {
            std::fprintf(stderr, "fuzz: in the sequence %s\n", sequence.describe().c_str());
            for (const validation::Action& action : sequence.actions)
                std::fprintf(stderr, "fuzz:   clock %lld: %s\n", static_cast<long long>(action.clock),
                             action.describe().c_str());
        }
        std::abort();
    }
    return 0;
}
