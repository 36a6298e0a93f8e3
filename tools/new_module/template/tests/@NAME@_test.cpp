// @NAME@ as the host sees it: the library loaded from beside this program,
// driven through its records, events and processing calls by the development
// host, its output compared with values worked out here from the laws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "instance.h"
#include "module_fixture.h"

using testing_support::Volts;

namespace {

// The pins as a user's patch stores them.
enum Pin { kAudioIn = 0, kGain = 1, kAudioOut = 2, kLaw = 3 };
enum Law { kLinear = 0, kSquared = 1 };

// Changes at every sample, so a routine that read its input once per block
// would show.
float Wave(int64_t clock) { return static_cast<float>(0.8 * std::sin(0.05 * static_cast<double>(clock))); }

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_library = testing_support::LoadModule("@NAME@");
        ASSERT_TRUE(m_library);
    }
    std::unique_ptr<host::Instance> Make(int32_t block_size = 64) {
        host::InstanceOptions options;
        options.block_size = block_size;
        auto instance = std::make_unique<host::Instance>(*m_library, options);
        EXPECT_TRUE(instance->valid());
        return instance;
    }
    std::unique_ptr<host::ModuleLibrary> m_library;
};

TEST_F(ModuleTest, DescribesItsPinsInTheirFixedOrder) {
    auto module = Make();
    const char* const names[] = {"Audio_In", "Gain", "Audio_Out", "Law"};
    ASSERT_EQ(module->pins().size(), 4u);
    for (int pin = 0; pin < 4; ++pin) EXPECT_EQ(module->pin(pin).name, names[pin]) << "pin " << pin;
    EXPECT_NE(m_library->identity().about_text.find("\nVer:"), std::string::npos);
}

// Every law with the gain held and streaming: the output is the input times
// the law's factor, rounded once.
TEST_F(ModuleTest, OutputFollowsTheLaw) {
    struct Case {
        int law;
        double gain_volts;
        double factor;  // worked out by hand: 10 V is 1.0
    };
    const Case cases[] = {{kLinear, 10.0, 1.0}, {kLinear, 5.0, 0.5}, {kSquared, 5.0, 0.25}, {kSquared, 2.0, 0.04}};
    for (const Case& c : cases) {
        for (bool streaming : {false, true}) {
            SCOPED_TRACE(testing::Message() << "law " << c.law << ", " << c.gain_volts << " V, "
                                            << (streaming ? "streaming" : "static"));
            auto module = Make();
            module->open();
            module->setChoice(kLaw, c.law);
            module->setSignal(kAudioIn, Wave);
            const float gain = Volts(c.gain_volts);
            if (streaming)
                module->setSignal(kGain, [gain](int64_t) { return gain; });
            else
                module->setValue(kGain, gain);
            module->process(200);
            const std::vector<float>& out = module->output(kAudioOut);
            ASSERT_EQ(out.size(), 200u);
            for (int64_t i = 0; i < 200; ++i) {
                const double expected = static_cast<double>(Wave(i)) * c.factor;
                ASSERT_NEAR(out[static_cast<size_t>(i)], expected, 1e-6 * std::fabs(expected) + 1e-12) << "sample " << i;
            }
        }
    }
}

// A gain of 0 settles the output: it is reported settled, and after one block
// size of samples the module asks the host to sleep.
TEST_F(ModuleTest, SettlesAndSleepsWhenTheGainIsZero) {
    auto module = Make(64);
    module->open();
    module->setSignal(kAudioIn, Wave);
    module->setValue(kGain, 0.0f);
    module->process(64 * 4);  // events reach the module as the clock passes them
    EXPECT_EQ(module->lastStatus(kAudioOut), PIN_ONE_OFF);
    EXPECT_FALSE(module->callsOf(HOST_SLEEP).empty());
    module->setValue(kGain, Volts(5.0));
    module->process(64);
    EXPECT_EQ(module->lastStatus(kAudioOut), PIN_STREAMING);
}

}  // namespace
