/*
 * Downloads the hangar site's script and picks four values out of its text without running it. The
 * fetch passes the body to the parser, which looks for the open time first and then for three
 * integer constants. The first step that fails ends the work with a message naming it, so a config
 * is returned only when complete. A separate function turns that config into the page's JSON.
 */
#include "lib/net/hangar_config.hpp"

#include <charconv>

#include "platform/text.hpp"

namespace vdr::net {
namespace {

// The first non-empty text between quotes after the open-time needle, trying the
// apostrophe first; only the first occurrence of each needle counts.
std::string find_initial_open_time(std::string_view body) {
    for (const char q : {'\'', '"'}) {
        const std::string needle = std::string("INITIAL_OPEN_TIME = new Date(") + q;
        const std::size_t at = body.find(needle);
        if (at == std::string_view::npos) continue;
        const std::size_t start = at + needle.size();
        const std::size_t next = body.find(needle, start);
        // The search for the closing quote stops at the next needle, so an unclosed date cannot
        // borrow a quote from a later one. An unclosed or blank value moves on to the other quote
        // style.
        const std::string_view segment =
            body.substr(start, next == std::string_view::npos ? next : next - start);
        const std::size_t close = segment.find(q);
        if (close == std::string_view::npos) continue;
        const std::string_view value = platform::trim(segment.substr(0, close));
        if (!value.empty()) return std::string(value);
    }
    return {};
}

}  // namespace

// ordered_json keeps the order of insertion; the library's default object would sort the keys and
// put cycleDriftMs first.
nlohmann::ordered_json hangar_config_json(const HangarCycleConfig& config) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["initialOpenTime"] = config.initial_open_time;
    j["cycleDriftMs"] = config.cycle_drift_ms;
    j["designOnlineMin"] = config.design_online_min;
    j["designOfflineMin"] = config.design_offline_min;
    return j;
}

Result<std::int64_t> parse_script_constant(std::string_view body, std::string_view name) {
    const std::string n(name);
    for (std::size_t at = body.find(name); at != std::string_view::npos;
         at = body.find(name, at + name.size())) {
        std::string_view rest = platform::trim_start(body.substr(at + name.size()));
        // A mention that is not an assignment, such as "NAME * 2", is passed over. The first one
        // followed by "=" decides: a bad number there fails without looking further.
        if (!rest.starts_with('=')) continue;
        rest = platform::trim_start(rest.substr(1));
        // Counts an optional minus and the digits after it: "-1500;" gives 5 and the value -1500.
        // A lone minus, no digits at all or a number beyond 64 bits ends in the "bad" error below.
        std::size_t len = rest.starts_with('-') ? 1 : 0;
        while (len < rest.size() && rest[len] >= '0' && rest[len] <= '9') ++len;
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + len, value);
        if (ec != std::errc() || end != rest.data() + len || len == 0) {
            return fail("bad " + n + " value");
        }
        return value;
    }
    return fail("missing " + n);
}

Result<HangarCycleConfig> parse_hangar_script(std::string_view body) {
    HangarCycleConfig c;
    c.initial_open_time = find_initial_open_time(body);
    // The search never returns a blank match, so empty means not found.
    if (c.initial_open_time.empty()) return fail("missing INITIAL_OPEN_TIME");
    const std::pair<std::string_view, std::int64_t*> constants[] = {
        {"CYCLE_DRIFT_MS", &c.cycle_drift_ms},
        {"DESIGN_ONLINE_MIN", &c.design_online_min},
        {"DESIGN_OFFLINE_MIN", &c.design_offline_min},
    };
    // The table's order sets which error is reported when several constants are missing.
    for (const auto& [name, slot] : constants) {
        auto value = parse_script_constant(body, name);
        if (!value) return fail(value.error());
        *slot = value.value();
    }
    return c;
}

Result<HangarCycleConfig> fetch_hangar_config(const ServiceAddress& site) {
    HttpRequest request;
    request.url = site.base_url + "/app.js";
    request.timeout = site.timeout;
    request.extra_ca_file = site.extra_ca_file;
    // Public data and no secrets: the site may move its script, on https only.
    request.max_redirects = 5;
    const auto outcome = https_exchange(request);
    if (!outcome) return fail("zorvel app.js fetch: " + outcome.error());
    // Redirects are followed, so a 3xx that is left had no Location.
    if (outcome->status >= 300) {
        // A 404 reads "HTTP status 404", while a leftover 302 also gets " without a location".
        const std::string status = "HTTP status " + std::to_string(outcome->status);
        return fail("zorvel app.js fetch: " + status +
                    (outcome->status < 400 ? " without a location" : ""));
    }
    const auto text = response_read_text(outcome.value());
    if (!text) return fail("zorvel app.js read: " + text.error());
    return parse_hangar_script(text.value());
}

}  // namespace vdr::net
