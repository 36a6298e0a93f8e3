// The faults of the validator's gain module (gain_module.cpp), one library
// each: validate_gain_<name>, whose own unit (gain_fault.cpp, built with
// VALIDATE_FAULT=<number>) says which fault the module's code has there. The
// CMake lists that build the libraries, the module and the fault-detection
// test all read this one list, so a fault is added, renumbered or renamed
// here alone.
//
// X(number, name, caught by, check, sanitizer's words):
//   kNothing      the clean build: every check passes
//   kCheck        the check fails in any run
//   kStrictCheck  the check fails when a strict run's hostile host leads the module there
//   kSanitizer    AddressSanitizer stops a strict run with these words
//   kThreads      ThreadSanitizer reports a race in a --threads run (tests/threads)
#ifndef TESTS_VALIDATE_GAIN_FAULTS_H
#define TESTS_VALIDATE_GAIN_FAULTS_H

#define GAIN_FAULTS(X)                                                                   \
    X(0, clean, kNothing, kCount, "")                                                    \
    X(1, writes_before_start, kCheck, kBuffers, "")                                      \
    X(2, allocates_in_process, kCheck, kMemory, "")                                      \
    X(3, leaves_flush_to_zero, kCheck, kFloatingPoint, "")                               \
    X(4, nan_from_sane_input, kCheck, kOutputSanity, "")                                 \
    X(5, sleeps_while_streaming, kCheck, kSleep, "")                                     \
    X(6, status_on_input, kCheck, kStatusReports, "")                                    \
    X(7, silent_routine_change, kCheck, kProcessEntry, "")                               \
    X(8, gain_read_per_call, kCheck, kSplitting, "")                                     \
    X(9, always_settled, kCheck, kSettledOutputs, "")                                    \
    X(10, describes_negative, kCheck, kPins, "")                                         \
    X(11, keeps_memory_per_open, kCheck, kLifecycle, "")                                 \
    X(12, bad_buffer_question, kCheck, kHostCalls, "")                                   \
    X(13, library_wide_state, kCheck, kInterleaving, "")                                 \
    X(14, rate_into_shared_state, kStrictCheck, kHostileHost, "")                        \
    X(15, reads_past_empty_call, kSanitizer, kCount, "use-after-poison")                 \
    X(16, trusts_pin_count, kStrictCheck, kGivenPins, "")                                \
    X(17, shares_call_counter, kThreads, kCount, "")                                 \
    X(18, clears_record_beyond_table, kCheck, kPins, "")                                 \
    X(19, crashes_when_loud, kWorkerStop, kSequences, "")                                \
    X(20, aborts_on_unknown_mode, kWorkerStop, kSequences, "")                           \
    X(21, hangs_on_restart, kWorkerStop, kSequences, "") \
    X(22, locks_in_process, kCheck, kAudioPathCalls, "")                               \
    X(23, sleeps_in_process, kCheck, kAudioPathCalls, "")                              \
    X(24, writes_file_in_process, kCheck, kAudioPathCalls, "")                         \
    X(25, decays_into_subnormals, kStrictCheck, kSubnormals, "")                       \
    X(26, spins_now_and_then, kCheck, kTimeBudget, "")

// The faults as the module's code names them.
namespace gain {
enum class Fault {
#define GAIN_FAULT_ENUMERATOR(number, name, caught_by, check, sanitizer) name = number,
    GAIN_FAULTS(GAIN_FAULT_ENUMERATOR)
#undef GAIN_FAULT_ENUMERATOR
};
// The fault of this library: defined by its own unit, gain_fault.cpp.
extern const Fault kFault;
}  // namespace gain

#endif
