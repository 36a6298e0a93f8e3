// Several module instances wired together as in a modular host: an output
// shares its buffer with every input connected to it, statuses reported on
// an output reach the connected inputs as events at the reported clock, and
// the instances run block by block in dependency order.
#ifndef HOST_RENDER_PATCH_GRAPH_H
#define HOST_RENDER_PATCH_GRAPH_H

#include <memory>
#include <string>
#include <vector>

#include "call_clock.h"
#include "instance.h"

namespace host {

struct GraphOptions {
    float sample_rate = 44100.0f;
    int32_t block_size = 256;
    bool record_outputs = false;  // each instance keeps every output sample
    bool record_calls = false;    // each instance keeps every host service asked and event delivered
    bool keep_taps = true;        // taps keep every sample (off: only the last block, for streaming)
};

struct Connection {
    int from_node, from_pin, to_node, to_pin;
};

class PatchGraph {
public:
    explicit PatchGraph(GraphOptions options = {});

    // Adds an instance of `library` named `name`; returns its node number, or
    // -1 when the library made no module. The library must outlive the graph.
    int addNode(const std::string& name, const ModuleLibrary& library);
    Instance& node(int id) { return *m_nodes.at(static_cast<size_t>(id)).instance; }
    const std::string& nodeName(int id) const { return m_nodes.at(static_cast<size_t>(id)).name; }
    int nodeIndex(const std::string& name) const;  // -1 when there is none
    size_t size() const { return m_nodes.size(); }

    // Connects an output to an input of another node. Returns an empty text,
    // or why the two pins cannot be connected.
    std::string connect(int from_node, int from_pin, int to_node, int to_pin);
    const std::vector<Connection>& connections() const { return m_connections; }


    // Orders the nodes, opens every instance (sources first).
    void open();
    // Processes `samples` samples in blocks; taps collect the chosen outputs.
    void process(int64_t samples);
    // One block of at most `length` samples (and at most the block size);
    // returns its length. The taps' samples of it are at tapBlock().
    int32_t runBlock(int64_t length);
    int64_t clock() const { return m_clock; }
    const std::vector<int>& order() const { return m_order; }

    int addTap(int node, int pin);  // returns the tap's number
    // Every sample of a tap so far (with `keep_taps`).
    const std::vector<float>& tap(int index) const { return m_taps.at(static_cast<size_t>(index)).samples; }
    // A tap's samples of the last block.
    const float* tapBlock(int index) const { return m_taps.at(static_cast<size_t>(index)).buffer; }

    // The module's own time in processing calls per node (seconds), and the
    // time the graph took to run its blocks, modules and host together.
    double processingSeconds(int node) const { return m_nodes.at(static_cast<size_t>(node)).instance->processingSeconds(); }
    double runSeconds() const { return static_cast<double>(m_run_ticks) * SecondsPerCallClockTick(); }
    // The call clock's ticks the graph ran; in seconds with a tick length
    // measured over the same run (a length measured once over a few
    // milliseconds may be off by half on a machine that changes its clock).
    uint64_t runTicks() const { return m_run_ticks; }

private:
    struct Node {
        std::string name;
        std::unique_ptr<Instance> instance;
    };
    struct Tap {
        int node, pin;
        const float* buffer;
        std::vector<float> samples;
    };
    void onStatus(int node, int pin, int32_t status, int64_t clock);
    void computeOrder();

    GraphOptions m_options;
    std::vector<Node> m_nodes;
    std::vector<Connection> m_connections;
    std::vector<Tap> m_taps;
    std::vector<int> m_order;
    int64_t m_clock = 0;
    uint64_t m_run_ticks = 0;
};

}  // namespace host

#endif
