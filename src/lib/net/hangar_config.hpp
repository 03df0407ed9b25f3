#pragma once
// The hangar cycle as the hangar-cycle site publishes it in its "app.js": four
// constants read out of the script's text. The script is only searched, never run.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/net/https_client.hpp"
#include "platform/result.hpp"

namespace vdr::net {

struct HangarCycleConfig {
    std::string initial_open_time;  // as written in the script, trimmed
    std::int64_t cycle_drift_ms = 0;
    std::int64_t design_online_min = 0;
    std::int64_t design_offline_min = 0;
};

// {"initialOpenTime", "cycleDriftMs", "designOnlineMin", "designOfflineMin"}, in
// that order.
nlohmann::ordered_json hangar_config_json(const HangarCycleConfig& config);

// The value assigned to `name` at its first occurrence followed by "=".
Result<std::int64_t> parse_script_constant(std::string_view body, std::string_view name);
Result<HangarCycleConfig> parse_hangar_script(std::string_view body);

// Fetches "/app.js" from the site and reads it.
Result<HangarCycleConfig> fetch_hangar_config(const ServiceAddress& site);

}  // namespace vdr::net
