#pragma once
// The three outside hosts the network commands reach. The shipped program uses
// the build configuration's hosts and the system's trusted roots only; a test
// program may point the commands elsewhere through vdr_net_testing.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "lib/net/https_client.hpp"
#include "lib/net/update_install.hpp"

namespace vdr::net {

struct Endpoints {
    std::string trading_api_host;  // "host" or "host:port"
    std::string hangar_site_host;
    std::string download_host;
    std::string extra_ca_file;     // empty: the system's roots only
    std::uint64_t max_installer_bytes = kMaxInstallerBytes;
};

Endpoints configured_endpoints();
// The configured endpoints, or the ones a test program installed.
Endpoints active_endpoints();

ServiceAddress trading_service_address(const Endpoints& e);
ServiceAddress hangar_site_address(const Endpoints& e);

namespace detail {
// Set only by vdr_net_testing, which the shipped program does not link.
struct EndpointOverride {
    std::mutex lock;
    std::optional<Endpoints> endpoints;
};
EndpointOverride& endpoint_override();
}  // namespace detail

}  // namespace vdr::net
