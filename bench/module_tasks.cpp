/*
 * Registers a module's benchmarks as tasks whose bodies make a fresh case and ModuleSubject on
 * every run, so each run loads, opens and warms up the module anew. Each routine task is
 * registered once more per other revision, loading the same case from that revision's folder and
 * measured against this build's task. Idle tasks time a settled module per block, with the host
 * either skipping it while asleep or calling its routine regardless.
 */
#include "module_tasks.h"

#include "against.h"

namespace bench {

namespace {
void RunRoutine(benchmark::State& state, const ModuleCase& module_case, int32_t block) {
    ModuleSubject subject(module_case, block, false);
    if (!subject.ok()) {
        state.SkipWithError(subject.error().c_str());
        return;
    }
    RunBlocks(state, subject.loop());
}
}  // namespace

void AddRoutineTask(const std::string& name, Role role, const std::string& limit, CaseMaker make_case) {
    // The module is the name up to its first '/'; a name with no '/' is taken whole.
    const std::string module = name.substr(0, name.find('/'));
    AddTask({name, role, module, limit,
             [make_case](benchmark::State& state, int32_t block) { RunRoutine(state, make_case(), block); }});
    for (const OtherRevision& other : OtherRevisions()) {
        AddTask({AgainstTaskName(other.label, name), Role::kAgainst, module, name,
                 [make_case, folder = other.folder](benchmark::State& state, int32_t block) {
                     RunRoutine(state, make_case().from(folder), block);
                 }});
    }
}

namespace {
// The host's side of sleeping: once the module asked to sleep the host stops
// calling it until an event arrives, and the outputs keep what they hold.
void RunIdle(benchmark::State& state, const ModuleCase& module_case, int32_t block, bool honour_sleep) {
    ModuleSubject subject(module_case, block, honour_sleep);
    if (!subject.ok()) {
        state.SkipWithError(subject.error().c_str());
        return;
    }
    host::Instance& instance = subject.instance();
    // When sleep is honoured the module must still be asleep after the warm-up, otherwise the loop
    // would time the awake routine instead of the skip.
    if (!subject.askedToSleep() || (honour_sleep && !instance.asleep())) {
        state.SkipWithError("the module did not ask to sleep in the warm-up");
        return;
    }
    SEModuleRecord* const record = instance.record();
    for (auto _ : state) {
        // Calls the routine pointer from the record directly, once per iteration, unless the host
        // is honouring sleep and the module sleeps.
        if (!(honour_sleep && instance.asleep())) record->process_entry(record->owner, 0, block);
    }
    state.SetItemsProcessed(state.iterations() * block);
}
}  // namespace

void AddIdleTasks(const std::string& module, CaseMaker make_case) {
    AddTask({module + "/idle/skipped", Role::kIdle, module, "", [make_case](benchmark::State& state, int32_t block) {
                 RunIdle(state, make_case(), block, true);
             }});
    AddTask({module + "/idle/processed", Role::kIdle, module, "", [make_case](benchmark::State& state, int32_t block) {
                 RunIdle(state, make_case(), block, false);
             }});
}

}  // namespace bench
