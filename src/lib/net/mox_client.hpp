#pragma once
// Reading the trading service's REST API, and the steps posting shares with it:
// the key and bearer, the path rule, the address, the headers and error texts.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/net/https_client.hpp"
#include "platform/result.hpp"

namespace vdr::net {

// The service's reply exactly as parsed, member order kept.
using MoxReply = nlohmann::ordered_json;

inline constexpr std::size_t kMinSecretKeyBytes = 16;
// Copying or writing out a value recurses once per level of nesting, so a reply
// nested deeper is refused.
inline constexpr std::size_t kMaxReplyDepth = 512;

struct MoxCredentials {
    std::string key;     // trimmed
    std::string bearer;  // trimmed; empty: no Authorization header
};

// "missing_secret_key" when the trimmed key is under 16 bytes, or when the key or
// the bearer holds a control character (it would end up inside a header).
Result<MoxCredentials> clean_credentials(std::string_view secret_key,
                                         const std::optional<std::string>& app_bearer);

std::string effective_app_bearer(const std::optional<std::string>& app_bearer);

// Trimmed, every leading "/" removed.
std::string clean_api_path(std::string_view path);
// The ".." test also sees through percent escapes, as the service would.
bool is_allowed_api_path(std::string_view path);

// The service's "/2.0/" base with the cleaned path appended as it is.
std::string mox_address(const ServiceAddress& service, std::string_view cleaned_path);

using HeaderList = std::vector<std::pair<std::string, std::string>>;
// The shared headers in their fixed order; Content-Type only for a body.
HeaderList mox_headers(const MoxCredentials& credentials,
                       std::optional<std::string_view> content_type = std::nullopt);

// True when the exchange counts as failed: no reply, or a status of 300 or more
// (redirects are never followed: the secret headers must not reach another host).
bool request_failed(const Result<HttpReply>& outcome);
// The string "status" of a refused exchange's body (a status of 400 or more), as
// the service wrote it; none without one.
std::optional<std::string> refusal_status(const HttpReply& reply);
// The error text of a failed exchange.
std::string api_error_text(const Result<HttpReply>& outcome);

// The text as one JSON value, or "mox_json:" and why not (a value nested deeper
// than kMaxReplyDepth included). An escape of an unpaired surrogate reads as
// U+FFFD.
Result<MoxReply> parse_mox_reply(std::string_view text);

// Reads one path; the answer is the reply whatever its "status" says.
Result<MoxReply> mox_get(const ServiceAddress& service, const std::string& path,
                         const std::string& secret_key,
                         const std::optional<std::string>& app_bearer);

}  // namespace vdr::net
