// A Res/Q that is not a number reaches BPF's and BPF Peak's a2 as the same
// NaN in every block shape: a2 is minus rho times the numerator gain, and
// both carry Res/Q's NaN, so the product is that NaN, quieted, with its
// sign flipped, whichever operand the compiled code happens to put first.
#include <cstdint>
#include <string>

#include "biquad_fixture.h"
#include "float_bits.h"

namespace {

constexpr uint32_t kQuietBit = 0x00400000;

}  // namespace

TEST_F(BiquadTest, NanResonanceGivesTheResonatorsA2AsThatNanNegated) {
    const uint32_t nans[] = {0x7fc00000, 0xffc00000, 0x7fc12345, 0x7f812345 /* signalling */};
    struct Shape {
        const char* what;
        bool res_streams;
        int32_t block;
    } shapes[] = {
        {"per sample, pairs", true, 16},
        {"per sample, a block of three (the single-sample path)", true, 3},
        {"once per block", false, 16},
    };
    for (int type : {reference::kBpf, reference::kBpfPeak}) {
        for (const Shape& shape : shapes) {
            for (uint32_t nan : nans) {
                Settings settings;
                settings.type = type;
                settings.block = shape.block;
                settings.pitch_signal = [](int64_t clock) { return 0.3f + 0.01f * static_cast<float>(clock % 7); };
                if (shape.res_streams) {
                    settings.res_signal = [nan](int64_t) { return FloatFromBits(nan); };
                } else {
                    settings.res = FloatFromBits(nan);
                }
                host::Instance& instance = Open(settings);
                instance.process(2 * shape.block);
                const uint32_t expected = (nan | kQuietBit) ^ kFloatSignBit;
                for (int64_t clock = 0; clock < 2 * shape.block; ++clock) {
                    const uint32_t a2 = FloatBits(instance.output(kA2).at(static_cast<size_t>(clock)));
                    ASSERT_EQ(a2, expected) << reference::TypeName(type) << ", " << shape.what << ", Res/Q bits "
                                            << std::hex << nan << ", sample " << std::dec << clock;
                }
            }
        }
    }
}
