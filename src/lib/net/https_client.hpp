#pragma once
// One blocking HTTPS exchange over libcurl: https only, the peer and its host name
// always verified, one overall time-out, headers sent in the order given.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace vdr::net {

// The most a reply body read as text may hold.
inline constexpr std::size_t kTextBodyLimit = 10'485'760;

// Where one service's requests go. The program's own hosts come from the build
// configuration; tests point these at loopback servers.
struct ServiceAddress {
    std::string base_url;       // "https://host[:port]", no trailing "/"
    std::string extra_ca_file;  // trusted besides the system's roots; empty for none
    std::chrono::milliseconds timeout{8000};
};

// Receives a 2xx body in pieces; a returned text stops the transfer and becomes
// the reply's read error.
using BodySink = std::function<std::optional<std::string>(std::string_view chunk)>;

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    std::chrono::milliseconds timeout{8000};
    std::string extra_ca_file;
    // Redirects are answered as they come unless this is set; followed ones stay
    // on https.
    int max_redirects = 0;
    BodySink sink;  // none: the body is collected up to kTextBodyLimit
    std::size_t sink_block_bytes = 16'384;  // the largest piece handed to the sink
    // A body announced as longer, or growing past it, is a read error.
    std::uint64_t max_body_bytes = kTextBodyLimit;
};

// A reply that arrived, whatever its status. A failure to get one at all (name
// look-up, connection, TLS, time-out before the status, a redirect that could not
// be followed) is the Result's error. A transfer of a worker that is asked to
// stop ends early, as a failure.
struct HttpReply {
    long status = 0;
    std::string body;                       // raw bytes, unless a sink took them
    std::optional<std::string> read_error;  // the body could not be read whole
    std::string redirect_url;               // a 3xx's resolved Location, if any
};

Result<HttpReply> https_exchange(const HttpRequest& request);

// The body of a reply as UTF-8 text (invalid sequences become U+FFFD), or why it
// could not be read whole.
Result<std::string> response_read_text(const HttpReply& reply);

// The text with every %XX escape decoded, other characters as they are; none when
// it cannot be decoded.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace vdr::net
