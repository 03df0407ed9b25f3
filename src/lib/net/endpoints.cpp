/*
 * Supplies the network commands with their hosts, taken from the build configuration unless an
 * override is set, and turns a host into an https base address.
 */
#include "lib/net/endpoints.hpp"

#include <vdr_config.hpp>

namespace vdr::net {

Endpoints configured_endpoints() {
    return Endpoints{std::string(config::kTradingApiHost), std::string(config::kHangarSiteHost),
                     std::string(config::kDownloadHost), std::string()};
}

Endpoints active_endpoints() {
    auto& o = detail::endpoint_override();
    std::lock_guard guard(o.lock);
    // The copy is made under the lock, so a later change to the override does not affect a call
    // already using its endpoints.
    return o.endpoints ? *o.endpoints : configured_endpoints();
}

ServiceAddress trading_service_address(const Endpoints& e) {
    return ServiceAddress{"https://" + e.trading_api_host, e.extra_ca_file};
}

ServiceAddress hangar_site_address(const Endpoints& e) {
    return ServiceAddress{"https://" + e.hangar_site_host, e.extra_ca_file};
}

namespace detail {
EndpointOverride& endpoint_override() {
    static EndpointOverride o;
    return o;
}
}  // namespace detail

}  // namespace vdr::net
