#pragma once
// A value or a failure text. The failure texts travel to pages unchanged, so they
// stay plain strings rather than error codes.
#include <optional>
#include <string>
#include <utility>

namespace vdr {

struct Failure {
    std::string text;
};

inline Failure fail(std::string text) { return Failure{std::move(text)}; }

template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure f) : error_(std::move(f.text)) {}
    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

struct Unit {};

using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace vdr
