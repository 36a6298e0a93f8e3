// The delay module's pins as the host sees them, and the values of its lists.
#ifndef DELAY_DAMP_DELAY_PINS_H
#define DELAY_DAMP_DELAY_PINS_H

#include <stdint.h>

#include "se_abi.h"
#include "se_pin_table.h"

// Pin indices. Users' patches store these numbers: never insert, remove or
// reorder an entry.
enum DelayPin : int32_t {
    kPinAudioIn = 0,
    kPinDelayTime = 1,
    kPinFeedback = 2,
    kPinDamping = 3,
    kPinMode = 4,
    kPinActive = 5,
    kPinDelayOut = 6,
    kPinMaxDelay = 7,
    kPinTimeMode = 8,
    kPinSleepMode = 9,
    kPinMonoMode = 10,
    kPinGate = 11,
    kPinCount = 12
};

// "Mode" list values; any value other than Static Time runs modulated.
enum DelayMode : int16_t { kModeStaticTime = 0, kModeModulatedTime = 1 };

// "Max Delay(s)" list value of a new instance: "2.730" seconds at 48 kHz.
constexpr int16_t kDefaultMaxDelay = 2;

// "Time Mode" list values: how Delay_Time's volts are read.
enum TimeMode : int16_t { kTimeSeconds = 0, kTimeMilliseconds = 1, kTimeSamples = 2 };

// Everything of a pin's description but its variable, which is per instance.
constexpr SEPinDescription kDelayPinTexts[kPinCount] = {
    {"Audio_In", DR_IN, DT_FSAMPLE, "0", nullptr, IO_SIGNAL_INPUT},
    {"Delay_Time", DR_IN, DT_FSAMPLE, "1.000", nullptr, 0},
    {"Fbk +/-10", DR_IN, DT_FSAMPLE, "0.000", "10,-10,10,-10", 0},
    {"Damping 0-10", DR_IN, DT_FSAMPLE, "0.0", "10,0,10,0", 0},
    {"Mode", DR_IN, DT_CHOICE, "1", "Static Time,Modulated Time", 0},
    {"Active", DR_IN, DT_CHOICE, "0", "OFF,ON", 0},
    {"Dly_Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0},
    {"Max Delay(s)", DR_SETTING, DT_CHOICE, "2",
     "10.920=0,5.460,2.730,1.360,0.680,0.340,0.170,0.085 (4096sm),0.040 (2048sm),0.020 (1024sm),0.010 "
     "(512sm),0.005 (256sm)",
     0},
    {"Time Mode", DR_IN, DT_CHOICE, "0", "Time(s),Time(ms),Samples", 0},
    {"Sleep Mode", DR_IN, DT_CHOICE, "0", "OFF,ON", 0},
    {"Midi_to_CV:Mono Mode(Poly Reset)", DR_IN, DT_CHOICE, "0", "On=1,Off=0", 0},
    {"Midi_to_CV:Gate(Poly Reset)", DR_IN, DT_FSAMPLE, "0", nullptr, 0},
};

#endif
