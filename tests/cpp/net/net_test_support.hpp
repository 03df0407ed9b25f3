#pragma once
// Small helpers shared by the network tests.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

#include "lib/net/https_client.hpp"
#include "tls_test_server.hpp"

namespace vdr::net::test {

inline constexpr const char* kKey = "0123456789abcdef";  // exactly 16 bytes

inline ServiceAddress address_of(const TlsTestServer& server,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
    return ServiceAddress{server.base_url(), TlsTestServer::ca_file(), timeout};
}

inline std::vector<std::string> header_names(const RecordedRequest& r) {
    std::vector<std::string> names;
    for (const auto& h : r.headers) names.push_back(h.first);
    return names;
}

// A JSON text of `levels` arrays, each the only member of the one around it.
inline std::string nested_arrays(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Worked out apart from the code under test.
inline std::string sha256_hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace vdr::net::test
