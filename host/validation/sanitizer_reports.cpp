#include "sanitizer_reports.h"

#include <atomic>
#include <cstring>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace {
std::atomic<int64_t> g_reports{0};
char g_first[512];  // written once, by the first report
}  // namespace

#if defined(__linux__)
// The sanitizers' runtimes call this hook, which they define weakly, with
// the summary line of every report; the host's definition replaces theirs
// (it is exported: audio_path_counter.dynlist). The report itself is printed
// by then; the summary is kept for the verdict.
extern "C" void __sanitizer_report_error_summary(const char* summary) {
    if (g_reports.fetch_add(1) == 0 && summary != nullptr) {
        std::strncpy(g_first, summary, sizeof g_first - 1);
        g_first[sizeof g_first - 1] = '\0';
    }
}
#endif

namespace validation {

bool SanitizerPresent() {
#if defined(__linux__)
    // Every sanitizer's runtime has this entry, built in or preloaded.
    return dlsym(RTLD_DEFAULT, "__sanitizer_install_malloc_and_free_hooks") != nullptr;
#else
    return false;
#endif
}

int64_t SanitizerReports() { return g_reports.load(); }

std::string FirstSanitizerReport() { return SanitizerReports() > 0 ? std::string(g_first) : std::string(); }

}  // namespace validation
