/*
 * Sets or clears the process-wide endpoint override, holding its lock for each change. The file
 * variant reads hosts from JSON and goes through the same setter, with the default size cap.
 */
#include "lib/net/testing/test_endpoints.hpp"

#include <fstream>

#include <nlohmann/json.hpp>

#include "lib/net/endpoints.hpp"

namespace vdr::net {

void use_test_endpoints(const TestEndpoints& t) {
    auto& o = detail::endpoint_override();
    std::lock_guard guard(o.lock);
    o.endpoints = Endpoints{t.trading_api_host, t.hangar_site_host, t.download_host, t.extra_ca_file,
                            t.max_installer_bytes.value_or(kMaxInstallerBytes)};
}

bool use_test_endpoints_file(const std::string& path) {
    std::ifstream in(path);
    // Parsing without exceptions turns a missing or malformed file into a discarded value, which
    // is no object, so the override stays as it was.
    const nlohmann::json cfg = nlohmann::json::parse(in, nullptr, false);
    if (!cfg.is_object()) return false;
    use_test_endpoints({cfg.value("tradingApiHost", ""), cfg.value("hangarSiteHost", ""),
                        cfg.value("downloadHost", ""), cfg.value("extraCaFile", ""), std::nullopt});
    return true;
}

void use_configured_endpoints() {
    auto& o = detail::endpoint_override();
    std::lock_guard guard(o.lock);
    o.endpoints.reset();
}

}  // namespace vdr::net
