#pragma once
// A process-wide record behind its own lock with a poisoned mark: when a holder
// leaves the locked section by an exception the mark is set for good; the lock
// still locks, readers then get the record's fixed fallback and writers store
// nothing.
#include <mutex>
#include <utility>

namespace vdr::overlay {

template <class T>
class Guarded {
public:
    explicit Guarded(T initial) : value_(std::move(initial)) {}

    // A copy of the value, or the fallback while poisoned.
    T read(const T& fallback) const {
        std::lock_guard<std::mutex> g(m_);
        return poisoned_ ? fallback : value_;
    }

    // Runs fn on the value under the lock; nothing when poisoned. Returns whether
    // fn ran.
    template <class F>
    bool write(F&& fn) {
        std::lock_guard<std::mutex> g(m_);
        if (poisoned_) return false;
        try {
            fn(value_);
        } catch (...) {
            poisoned_ = true;
            throw;
        }
        return true;
    }

    bool poisoned() const {
        std::lock_guard<std::mutex> g(m_);
        return poisoned_;
    }

private:
    mutable std::mutex m_;
    T value_;
    bool poisoned_ = false;
};

}  // namespace vdr::overlay
