/*
 * Keeps the process-wide call-trace sink, which SetCallTrace sets and CallTrace reads.
 */
#include "call_trace.h"

namespace validation {

namespace {
CallTraceSink g_sink = nullptr;
}

void SetCallTrace(CallTraceSink sink) { g_sink = sink; }
CallTraceSink CallTrace() { return g_sink; }

}  // namespace validation
