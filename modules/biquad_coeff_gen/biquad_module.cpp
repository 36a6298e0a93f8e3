// The module shell: pins, notifications, the choice of routine and the
// status reports. The formulas live in coefficient_formulas.h, the block
// shapes in filter_routines.h.
#include "biquad_module.h"

#include <algorithm>

#include "coefficient_tables.h"
#include "filter_routines.h"
#include "res_balance.h"

namespace biquad_coeff_gen {

namespace {

// The two routines of one filter type: Khz/Hz modes, Oct mode.
struct RoutinePair {
    ProcessFunctionRef lin;
    ProcessFunctionRef oct;
};

template <class Formula>
constexpr RoutinePair RoutinesOf() {
    return {ProcessRef<Module, &Module::ProcessFilter<Formula, LinearCutoff>>(),
            ProcessRef<Module, &Module::ProcessFilter<Formula, OctaveCutoff>>()};
}

// By "Filter Type" entry; Off and Bypass have routines of their own.
const RoutinePair kFilterRoutines[kFilterTypeCount] = {
    {},                          // Off: ProcessOff
    {},                          // Bypass: ProcessBypass
    RoutinesOf<LpfA>(),          // ProcessLpfALin, ProcessLpfAOct
    RoutinesOf<LpfB>(),          // ProcessLpfBLin, ProcessLpfBOct
    RoutinesOf<LpfC>(),          // ProcessLpfCLin, ProcessLpfCOct
    RoutinesOf<LpfD>(),          // ProcessLpfDLin, ProcessLpfDOct
    RoutinesOf<LpfE>(),          // ProcessLpfELin, ProcessLpfEOct
    RoutinesOf<HpfA>(),          // ProcessHpfALin, ProcessHpfAOct
    RoutinesOf<HpfB>(),          // ProcessHpfBLin, ProcessHpfBOct
    RoutinesOf<HpfC>(),          // ProcessHpfCLin, ProcessHpfCOct
    RoutinesOf<HpfD>(),          // ProcessHpfDLin, ProcessHpfDOct
    RoutinesOf<HpfE>(),          // ProcessHpfELin, ProcessHpfEOct
    RoutinesOf<Bpf>(),           // ProcessBpfLin, ProcessBpfOct
    RoutinesOf<BpfPeak>(),       // ProcessBpfPeakLin, ProcessBpfPeakOct
    RoutinesOf<Notch>(),         // ProcessNotchLin, ProcessNotchOct
    RoutinesOf<Notch2>(),        // ProcessNotch2Lin, ProcessNotch2Oct
    RoutinesOf<Parametric>(),    // ProcessParametricLin, ProcessParametricOct
    RoutinesOf<Allpass>(),       // ProcessAllpassLin, ProcessAllpassOct
};

constexpr Coefficients kOffCoefficients = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
constexpr Coefficients kBypassCoefficients = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

void Module::Open() {
    SEModule_base::Open();
    m_settled.Open(BlockSize());
    const float sample_rate = RateForTables(SampleRate());
    SetRateValues(sample_rate);
    // The tables are shared by every instance: rebuilt only for a new rate.
    if (TablesNeedRebuild(sample_rate)) BuildTables(sample_rate);
    // Null where the host counted fewer pins than the module describes:
    // statuses go only to pins that exist.
    m_a0_pin = BuiltPin(kA0Pin);
    m_a1_pin = BuiltPin(kA1Pin);
    m_a2_pin = BuiltPin(kA2Pin);
    m_b1_pin = BuiltPin(kB1Pin);
    m_b2_pin = BuiltPin(kB2Pin);
    m_function_pin = BuiltPin(kFilterFunctionPin);
}

void Module::PinStatusChanged(SEPin* pin) {
    const int32_t clock = SampleClock();
    const int32_t streaming = pin->m_status == PIN_STREAMING ? 1 : 0;
    switch (pin->m_index) {
        case kPitchFreqPin:
            m_pitch_streaming = streaming;
            break;
        case kResQPin:
            m_res_streaming = streaming;
            break;
        case kGainPin:
            m_gain_streaming = streaming;
            break;
        case kFilterTypePin:
            ChooseRoutine(clock);
            break;
        case kActivePin:
            if (m_active == 0) {
                TurnOff(clock);
            } else {
                ChooseRoutine(clock);
            }
            break;
        case kFreqModePin:
            // Copied now: a later Open at another rate leaves this instance's
            // scale as it was until its next mode event.
            m_freq_scale = m_freq_mode == kModeKhz ? s_khz_scale : s_hz_scale;
            ChooseRoutine(clock);
            break;
        case kCascadePin:
        case kResBalancingPin:
            m_res_balance = ResBalanceFactor(m_filter_type, m_cascade, m_res_balancing != 0);
            break;
        default:
            // Quality and "Output to TZ_Filter_Engine?" take effect in
            // UpdateOutputStatus alone; the output pins get no events.
            break;
    }
    UpdateOutputStatus(clock);
}

void Module::TurnOff(int32_t clock) {
    SetProcessFunction(ProcessRef<Module, &Module::ProcessOff>());
    m_filter_function = kFunctionOff;
    Report(m_function_pin, clock, PIN_ONE_OFF);
    ReportCoefficients(clock, PIN_ONE_OFF);
}

void Module::ChooseRoutine(int32_t clock) {
    m_res_balance = 1.0f;
    if (m_active == 0) return;  // stays on ProcessOff until Active turns ON
    if (m_filter_type == kTypeOff) {
        m_filter_function = kFunctionOff;
        SetProcessFunction(ProcessRef<Module, &Module::ProcessOff>());
        ReportCoefficients(clock, PIN_ONE_OFF);
    } else if (m_filter_type == kTypeBypass) {
        SetProcessFunction(ProcessRef<Module, &Module::ProcessBypass>());
        m_filter_function = kFunctionBypass;
        ReportCoefficients(clock, PIN_ONE_OFF);
    } else if (m_filter_type > kTypeBypass && m_filter_type < kFilterTypeCount) {
        const RoutinePair& routines = kFilterRoutines[m_filter_type];
        SetProcessFunction(m_freq_mode == kModeOct ? routines.oct : routines.lin);
        m_filter_function = kFunctionIir;
        m_res_balance = ResBalanceFactor(m_filter_type, m_cascade, m_res_balancing != 0);
    }
    Report(m_function_pin, clock, PIN_ONE_OFF);
}

void Module::UpdateOutputStatus(int32_t clock) {
    m_fill_block = (m_quality != 0 && m_engine_output == 0) ? 0 : -1;
    int32_t status = PIN_ONE_OFF;
    if (m_active != 0 && m_filter_function > kFunctionBypass) {
        m_controls_streaming = m_pitch_streaming + m_res_streaming + m_gain_streaming;
        if (m_controls_streaming != 0) status = PIN_STREAMING;
        // Economy computes once per block even while the controls stream.
        if (m_quality != 0) m_controls_streaming = 0;
        ReportCoefficients(clock, status);
    }
    m_settled.Reported(status);
}

void Module::Report(SEPin* pin, int32_t clock, int32_t status) {
    if (pin != nullptr) pin->TransmitStatus(clock, status);
}

void Module::ReportCoefficients(int32_t clock, int32_t status) {
    Report(m_a0_pin, clock, status);
    Report(m_a1_pin, clock, status);
    Report(m_a2_pin, clock, status);
    Report(m_b1_pin, clock, status);
    Report(m_b2_pin, clock, status);
}

void Module::ProcessOff(int32_t start_offset, int32_t sample_count) {
    CountTowardsSleep(m_settled.countdown(), sample_count);
    FillBlock(kOffCoefficients, start_offset, sample_count);
}

void Module::ProcessBypass(int32_t start_offset, int32_t sample_count) {
    CountTowardsSleep(m_settled.countdown(), sample_count);
    FillBlock(kBypassCoefficients, start_offset, sample_count);
}

void Module::FillBlock(const Coefficients& c, int32_t start_offset, int32_t sample_count) {
    if (sample_count <= 0) return;
    std::fill_n(m_a0 + start_offset, sample_count, c.a0);
    std::fill_n(m_a1 + start_offset, sample_count, c.a1);
    std::fill_n(m_a2 + start_offset, sample_count, c.a2);
    std::fill_n(m_b1 + start_offset, sample_count, c.b1);
    std::fill_n(m_b2 + start_offset, sample_count, c.b2);
}

void Module::WriteFirstSample(const Coefficients& c) {
    m_a0[0] = c.a0;
    m_a1[0] = c.a1;
    m_a2[0] = c.a2;
    m_b1[0] = c.b1;
    m_b2[0] = c.b2;
}

}  // namespace biquad_coeff_gen
