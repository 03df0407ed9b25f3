// The record of the simulated operations.
#include "platform/sim/layer.hpp"

namespace vdr::sim {

// The caller must already hold the state's mutex; record() takes that mutex itself and cannot
// stand in here.
void record_locked(State& s, OpKind kind, const std::string& target, const std::string& detail) {
    s.ops.push_back(Op{kind, target, detail, s.now});
}

std::vector<Op> ops() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return s->ops;
}

// Filters the copy that ops() returns, so the lock is already free and recorded order is kept.
std::vector<Op> ops_of(OpKind kind) {
    std::vector<Op> out;
    for (auto& op : ops())
        if (op.kind == kind) out.push_back(op);
    return out;
}

void clear_ops() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->ops.clear();
}

}  // namespace vdr::sim
