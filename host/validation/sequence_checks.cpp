/*
 * Runs the three checks that play sequences. The random check plays one sequence per seed with
 * every driver check. The splitting check plays each sequence twice, once with cuts skipped and
 * once with them, and compares the outputs. The interleaving check plays two sequences alone and
 * then stepped in turn, and compares the results. Each check loops over `count` seeds starting at
 * `settings.seed`, gets each sequence from SequenceForSeed, and reports to the CheckTally every
 * played instance's findings plus, for the comparing checks, the first output difference. Progress
 * is reported after each seed unless that seed's module could not be made.
 */
#include "sequence_checks.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "sequence_player.h"

namespace validation {

namespace {

// Each kind of run draws its own stream from a sequence's seed.
uint64_t Salted(uint64_t seed, SequenceStyle style) {
    // The +1 keeps the style term nonzero for a style whose value is 0. As a result, one seed
    // yields different streams for different styles.
    return seed * 0x2545F4914F6CDD1Dull + 0x9E37u * (static_cast<uint64_t>(style) + 1);
}

}  // namespace

// Every player for a subject carries the subject's allocation counting and wavetable, so players
// that are compared differ at most in skip_cuts.
PlayOptions OptionsFor(const Subject& subject, bool skip_cuts) {
    PlayOptions options;
    options.skip_cuts = skip_cuts;
    options.count_allocations = subject.counting;
    options.wavetable = subject.wavetable;
    return options;
}

namespace {

// Any two NaNs agree, whatever their bits. With zero tolerance the bit patterns must match, so
// 0.0f and -0.0f differ. Otherwise the tolerance is relative to |a| but never below an absolute
// floor: with tolerance 1e-4, 1000 and 1000.05 agree (0.05 ≤ 0.1), while 0.1 and 0.1002 do not
// (0.0002 > 0.0001). An infinity agrees only with itself.
bool Agree(float a, float b, float tolerance) {
    if (std::isnan(a) && std::isnan(b)) return true;
    if (tolerance == 0.0f) return std::memcmp(&a, &b, sizeof a) == 0;
    if (a == b) return true;
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    return std::fabs(static_cast<double>(a) - b) <= tolerance * std::fmax(1.0, std::fabs(static_cast<double>(a)));
}

}  // namespace

std::string FirstDifference(const Subject& subject, const CheckedInstance& expected, const CheckedInstance& actual,
                            float tolerance, int64_t until) {
    // Only sample outputs are compared, in the order of subject.pins, and the first pin that
    // differs ends the search.
    for (const host::PinInfo& pin : subject.pins) {
        if (!pin.isOutput() || !pin.isSamples()) continue;
        const auto& a = expected.recorded(pin.index);
        const auto& b = actual.recorded(pin.index);
        // A length mismatch is reported before any sample comparison and regardless of `until`.
        if (a.size() != b.size())
            return "pin " + std::to_string(pin.index) + " '" + pin.name + "': " + std::to_string(a.size()) +
                   " against " + std::to_string(b.size()) + " samples";
        // `until` bounds the sample index, which is reported as the clock counted from the
        // sequence's first sample.
        for (size_t k = 0; k < a.size() && static_cast<int64_t>(k) < until; ++k) {
            if (Agree(a[k], b[k], tolerance)) continue;
            return "pin " + std::to_string(pin.index) + " '" + pin.name + "' at clock " + std::to_string(k) + ": " +
                   DescribeValue(a[k]) + " against " + DescribeValue(b[k]);
        }
    }
    return "";
}

namespace {
std::vector<Finding> Collect(const CheckedInstance& instance) { return instance.findings(); }
}  // namespace

// The generator receives the salted seed, but the sequence stores the unsalted one, so its
// description and any replay name the seed the caller used.
Sequence SequenceForSeed(const Subject& subject, uint64_t seed, SequenceStyle style, bool strict,
                         HostileClasses hostile_classes) {
    RandomEntropy entropy(Salted(seed, style));
    GeneratorSettings settings;
    settings.style = style;
    settings.strict = strict;
    settings.hostile_classes = hostile_classes;
    settings.wavetable_available = subject.wavetable != nullptr;
    Sequence sequence = GenerateSequence(entropy, subject.pins, subject.traits, settings);
    sequence.seed = seed;
    return sequence;
}

std::vector<Finding> PlaySequence(const Subject& subject, const Sequence& sequence) {
    SequencePlayer player(subject, sequence, OptionsFor(subject));
    // If no module can be made, the result is a single finding under kSequences and nothing is
    // played.
    if (!player.valid()) return {{CheckId::kSequences, "makeModule made no module"}};
    player.run();
    return Collect(player.instance());
}

void RunRandomSequences(const Subject& subject, const SequenceCheckSettings& settings, CheckTally& tally) {
    for (int i = 0; i < settings.count; ++i) {
        const uint64_t seed = settings.seed + static_cast<uint64_t>(i);
        const Sequence sequence =
            SequenceForSeed(subject, seed, SequenceStyle::kAnything, settings.strict, settings.hostile_classes);
        const std::vector<Finding> findings = PlaySequence(subject, sequence);
        // The seed counts as run even when no module was made, because PlaySequence then returns
        // its one finding.
        tally.ran(CheckId::kSequences);
        tally.addSequence(findings, seed, sequence.describe());
        if (settings.progress) settings.progress(i + 1, settings.count);
    }
}

void RunSplitting(const Subject& subject, const SequenceCheckSettings& settings, CheckTally& tally) {
    for (int i = 0; i < settings.count; ++i) {
        const uint64_t seed = settings.seed + static_cast<uint64_t>(i);
        // The sequence is not strict, so there is no hostile setup and no odd actions. The
        // splittable style also leaves out block ends and honouring sleep.
        const Sequence sequence = SequenceForSeed(subject, seed, SequenceStyle::kSplittable, false);
        // Both players get the same sequence; only `whole` skips the kCut actions. Any output
        // difference therefore comes from where the calls end.
        SequencePlayer whole(subject, sequence, OptionsFor(subject, true));
        SequencePlayer split(subject, sequence, OptionsFor(subject));
        // Both players are built before either runs. If either fails, the seed is failed, is not
        // counted as run, and reports no progress.
        if (!whole.valid() || !split.valid()) {
            tally.failedWithSeed(CheckId::kSplitting, "makeModule made no module", seed);
            continue;
        }
        whole.run();
        split.run();
        tally.ran(CheckId::kSplitting);
        // The findings of both instances are recorded under the same seed and description.
        tally.addSequence(Collect(whole.instance()), seed, sequence.describe());
        tally.addSequence(Collect(split.instance()), seed, sequence.describe());
        // Where agreement is only up to the rounding of a phase, it is
        // checked while the inputs are sane: a NaN or huge tuning leaves no
        // phase to round.
        const float tolerance = subject.traits.splitting_tolerance;
        // With zero tolerance the entire output is compared bit for bit.
        const int64_t until = tolerance > 0.0f ? whole.saneUntil() : INT64_MAX;
        const std::string difference = FirstDifference(subject, whole.instance(), split.instance(), tolerance, until);
        if (!difference.empty())
            tally.failedWithSeed(CheckId::kSplitting,
                                 "whole blocks against random splits differ on " + difference + " (" +
                                     sequence.describe() + ")",
                                 seed);
        if (settings.progress) settings.progress(i + 1, settings.count);
    }
}

void RunInterleaving(const Subject& subject, const SequenceCheckSettings& settings, CheckTally& tally) {
    for (int i = 0; i < settings.count; ++i) {
        const uint64_t seed = settings.seed + static_cast<uint64_t>(i);
        const Sequence first = SequenceForSeed(subject, seed, SequenceStyle::kComparable, false);
        // The second sequence comes from a different seed derived from the first, so the two
        // instances receive different actions.
        Sequence second = SequenceForSeed(subject, seed ^ 0x5DEECE66Dull, SequenceStyle::kComparable, false);
        // One rate for both: another rate at the second open would rewrite
        // the library-wide rate data that the first instance uses.
        second.sample_rate = first.sample_rate;

        // Each sequence is first played alone in its own player, which gives the reference output
        // for the interleaved run.
        SequencePlayer first_alone(subject, first, OptionsFor(subject));
        SequencePlayer second_alone(subject, second, OptionsFor(subject));
        if (!first_alone.valid() || !second_alone.valid()) {
            tally.failedWithSeed(CheckId::kInterleaving, "makeModule made no module", seed);
            continue;
        }
        first_alone.run();
        second_alone.run();

        // New players for the same two sequences are opened, then advanced one step each in turn.
        // When one finishes it stops being stepped while the other runs to its end, and only then
        // are both closed.
        SequencePlayer a(subject, first, OptionsFor(subject));
        SequencePlayer b(subject, second, OptionsFor(subject));
        a.open();
        b.open();
        bool a_running = true;
        bool b_running = true;
        while (a_running || b_running) {
            if (a_running) a_running = a.step();
            if (b_running) b_running = b.step();
        }
        a.close();
        b.close();
        tally.ran(CheckId::kInterleaving);
        tally.addSequence(Collect(a.instance()), seed, first.describe());
        tally.addSequence(Collect(b.instance()), seed, second.describe());
        // Interleaving may not change a single bit. The second instance is compared only if the
        // first agrees, so at most one difference is reported.
        std::string difference = FirstDifference(subject, first_alone.instance(), a.instance(), 0.0f);
        if (difference.empty()) difference = FirstDifference(subject, second_alone.instance(), b.instance(), 0.0f);
        if (!difference.empty())
            tally.failedWithSeed(CheckId::kInterleaving,
                                 "interleaved against alone differ on " + difference + " (" + first.describe() + ")",
                                 seed);
        if (settings.progress) settings.progress(i + 1, settings.count);
    }
}

}  // namespace validation
