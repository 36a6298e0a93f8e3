// The countdown a module runs while its outputs are settled: once one block
// size of samples has passed it asks the host to let it sleep, and asks again
// in every call after that, since a host may go on calling a settled module.
#ifndef SE_SDK2_SLEEP_COUNTDOWN_H
#define SE_SDK2_SLEEP_COUNTDOWN_H

#include <stdint.h>

class SleepCountdown {
public:
    // A countdown that has already run out, for a module whose idle routines
    // count whenever they run: they ask at once until a restart.
    static SleepCountdown RunOut() {
        SleepCountdown countdown;
        countdown.Restart(0);
        return countdown;
    }

    // Counts `samples` from now (usually the block size at open). A length
    // of 0 or below, from a hostile host, asks at the first call.
    void Restart(int32_t samples) {
        m_samples_left = samples > 0 ? samples : 0;
        m_running = 1;
    }

    // The outputs move again: count nothing until the next restart.
    void Stop() { m_running = 0; }

    // Counts a processing call's samples; true when the host should be asked
    // to sleep. A call of no samples counts nothing, and a negative count
    // must not wind the countdown back up. It holds at 0 rather than running
    // on, so hours of settled calls cannot wrap it round to positive.
    bool Elapse(int32_t sample_count) {
        if (m_running == 0 || sample_count <= 0) return false;
        m_samples_left = m_samples_left > sample_count ? m_samples_left - sample_count : 0;
        return m_samples_left == 0;
    }

private:
    int32_t m_samples_left = 0;  // samples still to pass before asking to sleep
    int32_t m_running = 0;       // 1 while the outputs are reported settled
};

#endif
