#pragma once
// Decoding of a page call's arguments by kind. The first argument that fails
// ends the call before its body runs, naming the key and the reason.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/app.hpp"

namespace vdr::shell {

struct ArgumentError {
    std::string key;
    std::string reason;
};

class Args {
public:
    explicit Args(const platform::Json& args) : args_(args) {}

    std::string text(const char* key) const;
    std::optional<std::string> optional_text(const char* key) const;
    bool boolean(const char* key) const;
    std::optional<bool> optional_boolean(const char* key) const;
    std::int32_t int32(const char* key) const;
    std::optional<std::int64_t> optional_int64(const char* key) const;
    platform::Json value(const char* key) const;

private:
    const platform::Json* find(const char* key) const;
    const platform::Json& args_;
};

}  // namespace vdr::shell
