/*
 * Builds a graph of module instances and runs it block by block. addNode wraps each library in an
 * Instance set up from the graph's options and routes that instance's status reports to onStatus.
 * connect checks a pair of pins, shares the output's buffer with a sample input, and records the
 * connection that onStatus later follows to forward statuses and choice values. open must follow
 * all nodes and connections, since it computes the run order and opens the instances in it.
 * process and runBlock then run every node in that order once per block and append tap samples
 * when keep_taps is set.
 */
#include "patch_graph.h"

#include <algorithm>

namespace host {

PatchGraph::PatchGraph(GraphOptions options) : m_options(options) {}

// Only the graph's rate, block size and two recording flags reach the instance; keep_taps stays
// with the graph.
int PatchGraph::addNode(const std::string& name, const ModuleLibrary& library) {
    InstanceOptions options;
    options.sample_rate = m_options.sample_rate;
    options.block_size = m_options.block_size;
    options.record_outputs = m_options.record_outputs;
    options.record_calls = m_options.record_calls;
    options.check_buffers = false;  // the validator checks buffers; a patch just runs
    options.time_calls = true;      // each node's share of the render
    auto instance = std::make_unique<Instance>(library, options);
    if (!instance->valid()) return -1;
    // The id is the index the node takes at push_back, so it matches node() and nodeIndex(); the
    // listener captures it with this, so each status names its reporting node.
    const int id = static_cast<int>(m_nodes.size());
    instance->setStatusListener([this, id](int pin, int32_t status, int64_t clock) { onStatus(id, pin, status, clock); });
    m_nodes.push_back({name, std::move(instance)});
    return id;
}

int PatchGraph::nodeIndex(const std::string& name) const {
    // Linear search; with duplicate names the first node added wins.
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string PatchGraph::connect(int from_node, int from_pin, int to_node, int to_pin) {
    // node() uses at(), so an unknown node number throws std::out_of_range before any pin is read.
    const PinInfo& from = node(from_node).pin(from_pin);
    const PinInfo& to = node(to_node).pin(to_pin);
    if (!from.isOutput()) return "'" + from.name + "' is not an output";
    if (!to.isInput()) return "'" + to.name + "' is not an input";
    // Refused when the kinds differ, and also when both are the same kind but neither samples nor
    // a choice.
    if (from.datatype != to.datatype || (from.datatype != DT_FSAMPLE && from.datatype != DT_CHOICE))
        return "'" + from.name + "' and '" + to.name + "' carry different kinds of data";
    // An input takes one connection; an output may feed any number.
    for (const Connection& c : m_connections)
        if (c.to_node == to_node && c.to_pin == to_pin) return "'" + to.name + "' is connected already";
    // Only sample pins share a buffer; a choice connection carries its values through onStatus
    // alone.
    if (from.datatype == DT_FSAMPLE) node(to_node).connectInput(to_pin, node(from_node).buffer(from_pin));
    m_connections.push_back({from_node, from_pin, to_node, to_pin});
    return "";
}

void PatchGraph::onStatus(int node_id, int pin, int32_t status, int64_t clock) {
    for (const Connection& c : m_connections) {
        if (c.from_node != node_id || c.from_pin != pin) continue;
        Instance& target = node(c.to_node);
        // Never earlier than the target's own clock: a status reported at clock 256 to a target
        // already at 512 is delivered at 512.
        const int64_t when = std::max(clock, target.clock());
        const PinInfo& from = node(node_id).pin(pin);
        // A choice output with a variable sends its current int16 value instead of the status
        // code.
        if (from.datatype == DT_CHOICE && from.variable_address != nullptr) {
            target.setChoiceAt(when, c.to_pin, *static_cast<const int16_t*>(from.variable_address));
        } else {
            target.sendStatusAt(when, c.to_pin, status);
        }
    }
}

void PatchGraph::computeOrder() {
    // Sources before what they feed; a cycle is broken in the order the nodes
    // were added (its feedback then arrives one block late, as in a host).
    const size_t count = m_nodes.size();
    // Counts each connection from another node; self-connections are left out so they never hold
    // their node back.
    std::vector<int> pending_inputs(count, 0);
    for (const Connection& c : m_connections)
        if (c.from_node != c.to_node) ++pending_inputs[static_cast<size_t>(c.to_node)];
    std::vector<bool> placed(count, false);
    m_order.clear();
    while (m_order.size() < count) {
        int next = -1;
        // First choice: the lowest-numbered unplaced node with nothing pending.
        for (size_t i = 0; i < count && next < 0; ++i)
            if (!placed[i] && pending_inputs[i] == 0) next = static_cast<int>(i);
        // Only cycles remain: the lowest-numbered unplaced node. For A→B and B→A both start at 1
        // pending, so A goes first, B drops to 0 and follows.
        for (size_t i = 0; i < count && next < 0; ++i)
            if (!placed[i]) next = static_cast<int>(i);
        placed[static_cast<size_t>(next)] = true;
        m_order.push_back(next);
        for (const Connection& c : m_connections)
            if (c.from_node == next && c.to_node != next) --pending_inputs[static_cast<size_t>(c.to_node)];
    }
}

void PatchGraph::open() {
    computeOrder();
    for (int id : m_order) node(id).open();
}

int PatchGraph::addTap(int node_id, int pin) {
    m_taps.push_back({node_id, pin, node(node_id).buffer(pin), {}});
    return static_cast<int>(m_taps.size()) - 1;
}

void PatchGraph::process(int64_t samples) {
    // Example: 600 samples with block size 256 run as blocks of 256, 256 and 88.
    const int64_t end = m_clock + samples;
    while (m_clock < end) runBlock(end - m_clock);
}

int32_t PatchGraph::runBlock(int64_t length) {
    // A negative length gives a block of 0 samples.
    const auto block = static_cast<int32_t>(std::clamp<int64_t>(length, 0, m_options.block_size));
    const uint64_t started = CallClockTicks();
    for (int id : m_order) m_nodes[static_cast<size_t>(id)].instance->runBlock(block);
    // The ticks cover only the nodes' processing loop, not the tap copies below.
    m_run_ticks += CallClockTicks() - started;
    if (m_options.keep_taps)
        for (Tap& tap : m_taps) tap.samples.insert(tap.samples.end(), tap.buffer, tap.buffer + block);
    m_clock += block;
    return block;
}

}  // namespace host
