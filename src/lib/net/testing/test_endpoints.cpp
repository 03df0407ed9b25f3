#include "lib/net/testing/test_endpoints.hpp"

#include "lib/net/endpoints.hpp"

namespace vdr::net {

void use_test_endpoints(const TestEndpoints& t) {
    auto& o = detail::endpoint_override();
    std::lock_guard guard(o.lock);
    o.endpoints = Endpoints{t.trading_api_host, t.hangar_site_host, t.download_host, t.extra_ca_file,
                            t.max_installer_bytes.value_or(kMaxInstallerBytes)};
}

void use_configured_endpoints() {
    auto& o = detail::endpoint_override();
    std::lock_guard guard(o.lock);
    o.endpoints.reset();
}

}  // namespace vdr::net
