/*
 * Turns the JSON arguments of a page call into typed C++ values, or throws an ArgumentError that
 * ends the decoding. A decode here looks its key up through required, which throws when the key is
 * absent, or through optional, which yields null. It then hands the value to a conversion that
 * tests the JSON type before reading. Strings and whole JSON values are moved out of the caller's
 * arguments, so decoding changes them.
 */
#include "lib/commands/args.hpp"

#include <limits>
#include <utility>

namespace vdr::commands {

using platform::Json;

namespace {

[[noreturn]] void reject(const char* key, std::string reason) { throw ArgumentError{key, std::move(reason)}; }

std::string type_name(const Json& v) {
    // The library's type_name says "number" for integers and floats alike, so a rejected 3.0 needs
    // its own wording to show why it is no integer.
    if (v.is_number_float()) return "a number with a fraction or an exponent";
    return std::string("a JSON ") + v.type_name();
}

Json& required(Args& a, const char* key) {
    Json* v = a.find(key);
    if (!v) reject(key, "missing required key");
    return *v;
}

// Null for an absent key or a JSON null.
Json* optional(Args& a, const char* key) {
    Json* v = a.find(key);
    return v && !v->is_null() ? v : nullptr;
}

// Whether v is a JSON integer within [lo, hi]; unsigned values above the signed
// range are out of it.
bool integer_in(const Json& v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        // Tested before the cast: 9223372036854775808 would wrap to the lowest int64 and then pass
        // the 64-bit range.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(u);
    } else {
        out = v.get<std::int64_t>();
    }
    return out >= lo && out <= hi;
}

template <class T>
T integer(const char* key, const Json& v, const char* kind) {
    std::int64_t out = 0;
    if (!(v.is_number_integer() || v.is_number_unsigned()))
        reject(key, std::string("expected ") + kind + ", got " + type_name(v));
    if (!integer_in(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), out))
        reject(key, std::string("number out of range for ") + kind);
    return static_cast<T>(out);
}

std::string take_string(const char* key, Json& v, const char* expected) {
    if (!v.is_string()) reject(key, std::string("expected ") + expected + ", got " + type_name(v));
    return std::move(v.get_ref<std::string&>());
}

bool boolean(const char* key, const Json& v, const char* expected) {
    if (!v.is_boolean()) reject(key, std::string("expected ") + expected + ", got " + type_name(v));
    return v.get<bool>();
}

}  // namespace

Json* Args::find(const char* key) const {
    // Arguments that are not an object act as empty ones: required kinds report a missing key,
    // optional kinds yield nothing.
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
}

namespace arg {

std::string Text::decode(Args& a) const { return take_string(key, required(a, key), "a string"); }

std::optional<std::string> OptionalText::decode(Args& a) const {
    Json* v = optional(a, key);
    if (!v) return std::nullopt;
    // Absent and null alone count as no value; a number under the key is still rejected.
    return take_string(key, *v, "a string or null");
}

bool Boolean::decode(Args& a) const { return boolean(key, required(a, key), "a boolean"); }

std::optional<bool> OptionalBoolean::decode(Args& a) const {
    Json* v = optional(a, key);
    if (!v) return std::nullopt;
    return boolean(key, *v, "a boolean or null");
}

std::int32_t Int32::decode(Args& a) const { return integer<std::int32_t>(key, required(a, key), "a 32-bit integer"); }

std::optional<std::int64_t> OptionalInt64::decode(Args& a) const {
    Json* v = optional(a, key);
    if (!v) return std::nullopt;
    return integer<std::int64_t>(key, *v, "a 64-bit integer");
}

// required tests for the key alone, so a null under it is returned rather than rejected.
Json Value::decode(Args& a) const { return std::move(required(a, key)); }

}  // namespace arg

}  // namespace vdr::commands
