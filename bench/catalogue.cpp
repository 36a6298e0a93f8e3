#include "catalogue.h"

namespace bench {

namespace {
// A deque keeps each task at its address while more are added.
std::deque<Task>& Storage() {
    static std::deque<Task> tasks;
    return tasks;
}
}  // namespace

void AddTask(Task task) {
    Storage().push_back(std::move(task));
    const Task* stored = &Storage().back();
    for (int32_t block : kBlockSizes) {
        const std::string name = stored->name + "/" + std::to_string(block);
        benchmark::RegisterBenchmark(name.c_str(), [stored, block](benchmark::State& state) { stored->run(state, block); })
            ->Unit(benchmark::kNanosecond);
    }
}

const std::deque<Task>& Tasks() { return Storage(); }

}  // namespace bench
