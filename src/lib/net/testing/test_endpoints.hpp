#pragma once
// For test programs only (target vdr_net_testing): points the network commands at
// loopback servers. The shipped program does not link it, so it has no way to
// reach other hosts or to trust other certificates.
#include <cstdint>
#include <optional>
#include <string>

namespace vdr::net {

struct TestEndpoints {
    std::string trading_api_host;  // "host:port", e.g. "localhost:8443"
    std::string hangar_site_host;
    std::string download_host;
    std::string extra_ca_file;     // PEM file trusted besides the system's roots
    // The largest update download; none: the program's own cap.
    std::optional<std::uint64_t> max_installer_bytes;
};

// Takes effect for every command that starts afterwards.
void use_test_endpoints(const TestEndpoints& endpoints);
// The endpoints of a JSON file {tradingApiHost, hangarSiteHost, downloadHost,
// extraCaFile} (hosts as "host:port"), as test programs take them with
// --net-config; false when the file holds no JSON object.
bool use_test_endpoints_file(const std::string& path);
// Back to the configured hosts.
void use_configured_endpoints();

}  // namespace vdr::net
