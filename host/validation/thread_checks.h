// The concurrency check: a host that spreads a patch over cores runs several
// instances of one library at once, each on a thread of its own. Every
// instance must behave as it does alone on one thread: every process query
// names its own routine, and every driver check holds for it.
#ifndef HOST_VALIDATION_THREAD_CHECKS_H
#define HOST_VALIDATION_THREAD_CHECKS_H

#include <cstdint>

#include "check_catalogue.h"
#include "validation_subject.h"

namespace validation {

struct ThreadCheckSettings {
    uint64_t seed = 1;  // the instance on thread t of round r plays seed + r x threads + t
    int threads = 2;
    int rounds = 1;
};

// Each round: the rate of the round put in force by one open on this thread,
// then one thread per instance that creates it, opens it (at that rate, all
// at once), waits until every instance is open, plays a conforming random
// sequence on it and closes it. Findings go to the threads check, named by
// the driver check that made them.
void RunThreads(const Subject& subject, const ThreadCheckSettings& settings, CheckTally& tally);

}  // namespace validation

#endif
