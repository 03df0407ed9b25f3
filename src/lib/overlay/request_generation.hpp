#pragma once
// The hides and teardowns of one overlay, counted. Delayed work remembers the
// count it was started under and does nothing once a hide came, so a hide that
// follows a show always wins over the show's pending steps, while a later show
// keeps every step of an earlier one.
#include <atomic>
#include <cstdint>

namespace vdr::overlay {

class RequestGeneration {
public:
    std::uint64_t bump() { return ++count_; }
    std::uint64_t current() const { return count_.load(); }
    bool is_current(std::uint64_t generation) const { return count_.load() == generation; }

private:
    std::atomic<std::uint64_t> count_{0};
};

}  // namespace vdr::overlay
