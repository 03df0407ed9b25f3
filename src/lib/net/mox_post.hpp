#pragma once
// Posting a chat reply into a marketplace negotiation: up to six attempts that
// differ in body encoding, production flag and the identifiers carried.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/net/mox_client.hpp"

namespace vdr::net {

enum class BodyEncoding { Json, Form };

// The fields of one POST; hash and id_negotiation are sent only when present.
struct MoxPostBody {
    std::string hash;                           // empty: not sent
    std::optional<std::int64_t> id_negotiation;  // sent when present
    int is_production = 1;
    std::string message;
};

inline constexpr std::size_t kMaxHashBytes = 128;
inline constexpr std::size_t kMaxMessageBytes = 2000;

// application/x-www-form-urlencoded, byte by byte: unreserved bytes as they are,
// space as "+", everything else as upper-case %XX.
std::string form_encode(std::string_view text);
std::string post_body_text(const MoxPostBody& body, BodyEncoding encoding);

// The reply's string "status" in lower case, else the empty text.
std::string reply_status(const MoxReply& reply);
bool reply_is_ok(const MoxReply& reply);

// One attempt: the service's reply, or its own refusal as {"status": text}: any
// 4xx (its body's status, else "access_denied" or "http_" and the code), or another
// status of 400 or more whose body names its status. The failure text when it is
// unknown whether the message was taken: the exchange failed, a 2xx body could not
// be read or parsed, a redirect, or a server error that named no status.
Result<MoxReply> api_post(const ServiceAddress& service, const std::string& address,
                          const MoxCredentials& credentials, const MoxPostBody& body,
                          BodyEncoding encoding);

// The ladder of attempts; answers the last reply. A failure text ends it, folded
// into {"status": text}: only the service's own answers, its refusals included,
// lead to another attempt.
MoxReply post_negotiation_message(const ServiceAddress& service, const std::string& address,
                                  const MoxCredentials& credentials, const std::string& hash,
                                  const std::string& message,
                                  std::optional<std::int64_t> id_negotiation);

// Checks the arguments, then runs the ladder.
Result<MoxReply> mox_post(const ServiceAddress& service, const std::string& path,
                          const std::string& secret_key,
                          const std::optional<std::string>& app_bearer, const std::string& hash,
                          const std::string& message, std::optional<std::int64_t> id_negotiation);

}  // namespace vdr::net
