// Shared by the panner tests: the pin numbers as a user's project stores
// them, the laws written out again from their formulas (in double, for
// checking), and a fixture that loads the library and makes instances.
#ifndef TESTS_PANNER_PANNER_FIXTURE_H
#define TESTS_PANNER_PANNER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "instance.h"
#include "module_fixture.h"

namespace panner_test {

enum Pin { kAudioIn = 0, kVolume = 1, kPan = 2, kLeft = 3, kRight = 4, kPanMode = 5, kVolumeMode = 6 };
enum PanLaw { kBalanced = 0, kAnalogue = 1, kPeak1 = 2, kPeak2 = 3, kPeak3 = 4, kEdge = 5, kPanLawCount = 6 };
enum VolumeLaw { kLinear = 0, kAnalogueVolume = 1 };

const char* PanLawName(int law);

struct Gains {
    double left;
    double right;
};

// Left and right gain of `law` for the pan sample `pan` (1.0 = 10 V).
Gains ReferencePanGains(int law, float pan);
// Factor of the volume sample `volume` under "Volume Mode" entry `mode`.
double ReferenceVolumeFactor(int mode, float volume);

// An output sample is the double result rounded once to float: allow half
// the float spacing at its size, not the whole spacing that rounding the
// gains or the scaled input on the way would cost.
::testing::AssertionResult SampleMatches(float actual, double expected);

class PannerTest : public ::testing::Test {
protected:
    void SetUp() override;

    // An instance with the given processing length, which is also the block
    // size the module is told (and so its sleep countdown).
    std::unique_ptr<host::Instance> Make(int32_t block_size, bool honour_sleep = true);

    std::unique_ptr<host::ModuleLibrary> m_library;
};

}  // namespace panner_test

#endif
