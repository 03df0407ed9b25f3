/*
 * Reads JSON from the trading service and holds the steps that posting reuses. A read cleans the
 * key and bearer, then cleans and tests the path, and only then builds the address and headers and
 * runs one exchange. A failed exchange becomes a short error text, and a successful one has its
 * body read as UTF-8 and parsed. There is no shared state here: failures travel as Result errors
 * whose text starts with a code such as "bad_path" or "mox_net:".
 */
#include "lib/net/mox_client.hpp"

#include <vdr_config.hpp>

#include "lib/net/surrogate_escapes.hpp"
#include "platform/json_nesting.hpp"
#include "platform/text.hpp"

namespace vdr::net {

Result<MoxCredentials> clean_credentials(std::string_view secret_key,
                                         const std::optional<std::string>& app_bearer) {
    MoxCredentials c{std::string(platform::trim(secret_key)), effective_app_bearer(app_bearer)};
    if (c.key.size() < kMinSecretKeyBytes || platform::has_control_char(c.key) ||
        platform::has_control_char(c.bearer)) {
        return fail("missing_secret_key");
    }
    return c;
}

// A missing bearer and a blank one both come out empty, which passes the control character test
// and later leaves the Authorization header out.
std::string effective_app_bearer(const std::optional<std::string>& app_bearer) {
    return app_bearer ? std::string(platform::trim(*app_bearer)) : std::string();
}

std::string clean_api_path(std::string_view path) {
    path = platform::trim(path);
    // Blank text or "///" has no first character to keep and gives the empty text; substr would
    // throw if handed npos.
    const std::size_t first = path.find_first_not_of('/');
    return std::string(first == std::string_view::npos ? std::string_view() : path.substr(first));
}

bool is_allowed_api_path(std::string_view path) {
    const std::string p = clean_api_path(path);
    // "%2e%2e" decodes to ".." and is refused, as is text that cannot be decoded. The tests
    // further down look at the undecoded text.
    const auto decoded = percent_decode(p);
    if (!decoded || decoded->find("..") != std::string::npos) return false;
    if (p.find("://") != std::string::npos) return false;
    if (platform::has_control_char(p)) return false;
    // Only the beginning is compared, so a query may follow, and
    // "marketplace_negotiations_messages", which mox_post needs, passes through the second prefix.
    return p.starts_with("user_notifications") || p.starts_with("marketplace_negotiations");
}

std::string mox_address(const ServiceAddress& service, std::string_view cleaned_path) {
    return service.base_url + "/2.0/" + std::string(cleaned_path);
}

HeaderList mox_headers(const MoxCredentials& credentials,
                       std::optional<std::string_view> content_type) {
    HeaderList h;
    h.emplace_back("Accept", "application/json");
    if (content_type) h.emplace_back("Content-Type", std::string(*content_type));
    h.emplace_back("User-Agent", "VoidreachRevuvovu/" + std::string(config::kVersion));
    h.emplace_back("secret-key", credentials.key);
    h.emplace_back("secret_key", credentials.key);
    if (!credentials.bearer.empty()) h.emplace_back("Authorization", "Bearer " + credentials.bearer);
    return h;
}

bool request_failed(const Result<HttpReply>& outcome) {
    // A 2xx reply whose body broke off does not count as failed here; callers learn of it from
    // response_read_text.
    return !outcome.ok() || outcome->status >= 300;
}

std::optional<std::string> refusal_status(const HttpReply& reply) {
    if (reply.status < 400) return std::nullopt;
    const auto text = response_read_text(reply);
    if (!text) return std::nullopt;
    if (const auto parsed = parse_mox_reply(text.value()); parsed && parsed->is_object()) {
        const auto it = parsed->find("status");
        if (it != parsed->end() && it->is_string()) return it->get<std::string>();
    }
    return std::nullopt;
}

// From most to least specific: a 401 whose body names a status gives that status, one that merely
// mentions "Invalid Bearer" gives "access_denied", and another gives "http_401".
std::string api_error_text(const Result<HttpReply>& outcome) {
    if (!outcome.ok()) return "mox_net:" + outcome.error();
    const HttpReply& reply = outcome.value();
    const std::string status_code = "http_" + std::to_string(reply.status);
    if (reply.status < 400) return status_code;
    if (auto status = refusal_status(reply)) return std::move(*status);
    auto text = response_read_text(reply);
    // An unreadable body counts as empty, so the result falls back to the status code.
    const std::string body = text.ok() ? text.value() : std::string();
    // The body was read lossily, so it always lowers.
    if (platform::unicode_lower(body).value_or(body).find("invalid bearer") != std::string::npos) {
        return "access_denied";
    }
    return status_code;
}

Result<MoxReply> parse_mox_reply(std::string_view text) {
    // Runs on the raw text, before the parser builds a value from it.
    if (platform::nests_deeper_than(text, kMaxReplyDepth)) {
        return fail("mox_json:reply nested deeper than " + std::to_string(kMaxReplyDepth) +
                    " levels");
    }
    try {
        // One half of a character in one note must not cost the user every other one.
        return MoxReply::parse(replace_lone_surrogate_escapes(text));
    } catch (const nlohmann::json::exception& e) {
        // The parser reports bad JSON by throwing; turning that into an error here lets callers
        // handle a Result alone.
        return fail(std::string("mox_json:") + e.what());
    }
}

Result<MoxReply> mox_get(const ServiceAddress& service, const std::string& path,
                         const std::string& secret_key,
                         const std::optional<std::string>& app_bearer) {
    auto credentials = clean_credentials(secret_key, app_bearer);
    if (!credentials) return fail(credentials.error());
    const std::string cleaned = clean_api_path(path);
    if (!is_allowed_api_path(cleaned)) return fail("bad_path");

    HttpRequest request;
    request.url = mox_address(service, cleaned);
    request.headers = mox_headers(credentials.value());
    request.timeout = service.timeout;
    // max_redirects keeps its default of 0, so a 302 comes back as a reply and ends as "http_302".
    request.extra_ca_file = service.extra_ca_file;
    const auto outcome = https_exchange(request);
    if (request_failed(outcome)) return fail(api_error_text(outcome));

    const auto text = response_read_text(outcome.value());
    if (!text) return fail("mox_read:" + text.error());
    return parse_mox_reply(text.value());
}

}  // namespace vdr::net
