// The panner under hosts that give it another count of pins at each open:
// it reports on the pins the open built. (That a host giving fewer pins than
// described hears no report on the others is the validator's given-pins
// check, on every module.)
#include <vector>

#include "panner_fixture.h"
#include "raw_host.h"

using namespace panner_test;
using testing_support::RawHost;

// The pins an open built are the ones reported on, whatever the host answers
// when asked again, and a later open with another count is answered by the
// pins it built.
TEST_F(PannerTest, EachOpenReportsOnThePinsItBuilt) {
    RawHost host(*m_library);
    ASSERT_NE(host.record(), nullptr);
    host.describeAndBind(7, 64, {});
    auto notify = [&] {
        host.reported_pins.clear();
        host.sendStatus(kAudioIn, PIN_ONE_OFF);
        return host.reported_pins;
    };
    struct Step {
        int32_t count;                // the answer at open
        std::vector<int32_t> later;   // answers to any question after it
        std::vector<int32_t> reported;
    } steps[] = {
        {7, {3, 0}, {kLeft, kRight}},  // built seven: Left and Right exist
        {3, {7}, {}},                  // built three: no output pins
        {7, {-1}, {kLeft, kRight}},
        {0, {7}, {}},                  // built none: the former array is not this open's
        {5, {7}, {kLeft, kRight}},
        {4, {}, {kLeft}},
    };
    for (const Step& step : steps) {
        host.pin_count = step.count;
        host.later_counts = step.later;
        host.open();
        EXPECT_EQ(notify(), step.reported) << "opened with " << step.count;
    }
    EXPECT_EQ(host.close(), 1);
}
