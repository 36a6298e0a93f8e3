// The host's calls into a module as a sequence player makes them, told one
// by one to a sink while one is set: a process that may not survive a call
// tells its parent each call before making it, so that the last calls
// before a crash or a hang are known. Nothing is formatted while no sink is set.
#ifndef HOST_VALIDATION_CALL_TRACE_H
#define HOST_VALIDATION_CALL_TRACE_H

#include <string>

namespace validation {

using CallTraceSink = void (*)(const std::string& call);

void SetCallTrace(CallTraceSink sink);  // null: no trace
CallTraceSink CallTrace();

}  // namespace validation

#endif
