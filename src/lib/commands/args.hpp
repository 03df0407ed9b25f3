#pragma once
// Decoding of a page call's arguments by kind. Each kind names its key and is
// written once here; a command lists its kinds in decoding order. The first
// argument that fails ends the call before its body runs, naming the key and the
// reason.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/app.hpp"

namespace vdr::commands {

struct ArgumentError {
    std::string key;
    std::string reason;
};

// The arguments of one call. Values are moved out as they are decoded, so each
// key is read once.
class Args {
public:
    Args(platform::App& app, platform::Json& args) : app_(app), args_(args) {}

    platform::App& app() const { return app_; }
    // The value under the key, or null when the key is absent or the arguments
    // are not an object.
    platform::Json* find(const char* key) const;

private:
    platform::App& app_;
    platform::Json& args_;
};

namespace arg {

// The application handle: reads no key.
struct AppHandle {
    platform::App& decode(Args& a) const { return a.app(); }
};
struct Text {
    const char* key;
    std::string decode(Args& a) const;
};
struct OptionalText {
    const char* key;
    std::optional<std::string> decode(Args& a) const;
};
struct Boolean {
    const char* key;
    bool decode(Args& a) const;
};
struct OptionalBoolean {
    const char* key;
    std::optional<bool> decode(Args& a) const;
};
struct Int32 {
    const char* key;
    std::int32_t decode(Args& a) const;
};
struct OptionalInt64 {
    const char* key;
    std::optional<std::int64_t> decode(Args& a) const;
};
// Any JSON value, null included, handed on unchanged.
struct Value {
    const char* key;
    platform::Json decode(Args& a) const;
};

}  // namespace arg

}  // namespace vdr::commands
