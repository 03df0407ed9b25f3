/*
 * Turns the JSON arguments of one page call into typed C++ values. Each getter looks its key up
 * through find, checks the kind where it wants a particular one, and throws ArgumentError through
 * reject on a mismatch. Required getters reject a missing key, while the optional ones turn both a
 * missing key and null into nullopt. An Args object keeps only a reference to the JSON, which must
 * outlive it.
 */
#include "lib/shell/args.hpp"

#include <limits>

namespace vdr::shell {

using platform::Json;

namespace {

[[noreturn]] void reject(const char* key, std::string reason) { throw ArgumentError{key, std::move(reason)}; }

std::string type_name(const Json& v) {
    // The library calls every number just "number", so floats get wording of their own; 1.0 and
    // 1e3 both parse as floats.
    if (v.is_number_float()) return "a number with a fraction or an exponent";
    return std::string("a JSON ") + v.type_name();
}

// Whether v is a JSON integer within [lo, hi]; unsigned values above the signed
// range are out of it.
bool integer_in(const Json& v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // Tested first because is_number_integer also holds for unsigned values.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        // Compared before the cast: 18446744073709551615 would turn into -1 and pass a 32-bit
        // range check.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

std::int64_t integer(const char* key, const Json& v, std::int64_t lo, std::int64_t hi, const char* kind) {
    std::int64_t out = 0;
    // The kind is checked before the range, so 2.5 is reported by its kind, and 2147483648 for an
    // int32 as out of range.
    if (!(v.is_number_integer() || v.is_number_unsigned()))
        reject(key, std::string("expected ") + kind + ", got " + type_name(v));
    if (!integer_in(v, lo, hi, out)) reject(key, std::string("number out of range for ") + kind);
    return out;
}

}  // namespace

const Json* Args::find(const char* key) const {
    // Arguments that are not an object behave as if they held no keys.
    if (!args_.is_object()) return nullptr;
    auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
}

std::string Args::text(const char* key) const {
    const Json* v = find(key);
    if (!v) reject(key, "missing required key");
    if (!v->is_string()) reject(key, "expected a string, got " + type_name(*v));
    return v->get<std::string>();
}

std::optional<std::string> Args::optional_text(const char* key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) reject(key, "expected a string or null, got " + type_name(*v));
    return v->get<std::string>();
}

bool Args::boolean(const char* key) const {
    const Json* v = find(key);
    if (!v) reject(key, "missing required key");
    if (!v->is_boolean()) reject(key, "expected a boolean, got " + type_name(*v));
    return v->get<bool>();
}

std::optional<bool> Args::optional_boolean(const char* key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_boolean()) reject(key, "expected a boolean or null, got " + type_name(*v));
    return v->get<bool>();
}

std::int32_t Args::int32(const char* key) const {
    const Json* v = find(key);
    if (!v) reject(key, "missing required key");
    return static_cast<std::int32_t>(integer(key, *v, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max(), "a 32-bit integer"));
}

std::optional<std::int64_t> Args::optional_int64(const char* key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    return integer(key, *v, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                   "a 64-bit integer");
}

// Null passes as a value here; only an absent key is rejected.
Json Args::value(const char* key) const {
    const Json* v = find(key);
    if (!v) reject(key, "missing required key");
    return *v;
}

}  // namespace vdr::shell
