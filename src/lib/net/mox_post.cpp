#include "lib/net/mox_post.hpp"

#include <cstddef>
#include <iterator>

#include "platform/debug_log.hpp"
#include "platform/text.hpp"

namespace vdr::net {
namespace {

bool usable_id(std::optional<std::int64_t> id) { return id && *id > 0; }

bool is_valid_hash(std::string_view hash) {
    if (hash.empty() || hash.size() > kMaxHashBytes) return false;
    for (const char c : hash) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The ladder's steps, in the order the ladder may take them.
enum class Step { JsonProduction, FormProduction, JsonTest, FormTest, HashOnly, IdOnly, Answer };

// One POST of the ladder, and where the ladder goes when the service refuses it:
// on a missing field, on an unknown negotiation, on any other status.
struct PostStep {
    Step step;
    BodyEncoding encoding;
    int is_production;
    bool carries_hash;
    bool carries_id;
    Step on_missing;
    Step on_not_found;
    Step on_other;
};

constexpr PostStep kSteps[] = {
    {Step::JsonProduction, BodyEncoding::Json, 1, true, true, Step::FormProduction, Step::JsonTest, Step::Answer},
    {Step::FormProduction, BodyEncoding::Form, 1, true, true, Step::Answer, Step::JsonTest, Step::Answer},
    {Step::JsonTest, BodyEncoding::Json, 0, true, true, Step::FormTest, Step::HashOnly, Step::HashOnly},
    {Step::FormTest, BodyEncoding::Form, 0, true, true, Step::HashOnly, Step::HashOnly, Step::HashOnly},
    {Step::HashOnly, BodyEncoding::Json, 1, true, false, Step::IdOnly, Step::IdOnly, Step::IdOnly},
    {Step::IdOnly, BodyEncoding::Json, 1, false, true, Step::Answer, Step::Answer, Step::Answer},
};

constexpr bool steps_in_order() {
    for (std::size_t i = 0; i < std::size(kSteps); ++i)
        if (kSteps[i].step != static_cast<Step>(i)) return false;
    return std::size(kSteps) == static_cast<std::size_t>(Step::Answer);
}
static_assert(steps_in_order(), "kSteps is indexed by Step");

// The step after a refusal with the status s. Sending the hash and the id apart
// only makes sense when both were given; without them the ladder answers.
Step next_step(const PostStep& done, std::string_view s, bool can_split) {
    const bool missing = s == "missing_message" || s == "missing_id_negotiation_or_hash";
    const bool not_found = s == "negotiation_not_found";
    const Step next = missing ? done.on_missing : not_found ? done.on_not_found : done.on_other;
    return next == Step::HashOnly && !can_split ? Step::Answer : next;
}

// How a failed exchange ends an attempt: as the service's refusal, {"status": text},
// after which the ladder may go on; or as the failure text when it is unknown
// whether the message was taken (no reply, a redirect, a server error whose body
// names no status). A 4xx refuses the message whatever its body holds.
Result<MoxReply> failed_attempt(const Result<HttpReply>& outcome) {
    if (!outcome.ok()) return fail(api_error_text(outcome));
    const HttpReply& reply = outcome.value();
    MoxReply refusal{{"status", api_error_text(outcome)}};
    // A refused post must never read as sent, whatever status its body names.
    const bool reads_as_sent = reply_is_ok(refusal);
    if (reads_as_sent) refusal["status"] = "http_" + std::to_string(reply.status);
    const bool client_refusal = reply.status >= 400 && reply.status < 500;
    const bool named = !reads_as_sent && refusal_status(reply).has_value();
    if (client_refusal || named) return refusal;
    return fail(refusal["status"].get<std::string>());
}

}  // namespace

std::string form_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        const bool unreserved = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                                (b >= 'a' && b <= 'z') || b == '-' || b == '.' || b == '_' ||
                                b == '~';
        if (unreserved) {
            out += ch;
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string post_body_text(const MoxPostBody& body, BodyEncoding encoding) {
    if (encoding == BodyEncoding::Json) {
        nlohmann::json j = nlohmann::json::object();  // members in name order
        if (!body.hash.empty()) j["hash"] = body.hash;
        if (body.id_negotiation) j["id_negotiation"] = *body.id_negotiation;
        j["is_production"] = body.is_production;
        j["message"] = body.message;
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::string out = "is_production=" + std::to_string(body.is_production);
    out += "&message=" + form_encode(body.message);
    if (!body.hash.empty()) out += "&hash=" + form_encode(body.hash);
    if (body.id_negotiation) out += "&id_negotiation=" + std::to_string(*body.id_negotiation);
    return out;
}

std::string reply_status(const MoxReply& reply) {
    if (!reply.is_object()) return {};
    const auto it = reply.find("status");
    if (it == reply.end() || !it->is_string()) return {};
    // A parsed reply's strings are always UTF-8; any other status is kept as
    // sent, so it can never read as "ok".
    const std::string& status = it->get_ref<const std::string&>();
    return platform::unicode_lower(status).value_or(status);
}

bool reply_is_ok(const MoxReply& reply) {
    const std::string s = reply_status(reply);
    return s.empty() || s == "ok";
}

Result<MoxReply> api_post(const ServiceAddress& service, const std::string& address,
                          const MoxCredentials& credentials, const MoxPostBody& body,
                          BodyEncoding encoding) {
    HttpRequest request;
    request.method = "POST";
    request.url = address;
    request.headers = mox_headers(credentials, encoding == BodyEncoding::Json
                                                   ? "application/json"
                                                   : "application/x-www-form-urlencoded");
    request.body = post_body_text(body, encoding);
    request.timeout = service.timeout;
    request.extra_ca_file = service.extra_ca_file;
    const auto outcome = https_exchange(request);
    if (request_failed(outcome)) return failed_attempt(outcome);
    const auto text = response_read_text(outcome.value());
    if (!text) return fail("mox_read:" + text.error());
    if (platform::trim(text.value()).empty()) return MoxReply{{"status", "ok"}};
    return parse_mox_reply(text.value());
}

MoxReply post_negotiation_message(const ServiceAddress& service, const std::string& address,
                                  const MoxCredentials& credentials, const std::string& hash,
                                  const std::string& message,
                                  std::optional<std::int64_t> id_negotiation) {
    const bool id_passed = usable_id(id_negotiation);
    const bool can_split = !hash.empty() && id_passed;
    MoxReply reply;
    for (Step at = Step::JsonProduction; at != Step::Answer;) {
        const PostStep& post = kSteps[static_cast<std::size_t>(at)];
        MoxPostBody body;
        if (post.carries_hash) body.hash = hash;
        if (post.carries_id && id_passed) body.id_negotiation = id_negotiation;
        body.is_production = post.is_production;
        body.message = message;
        auto result = api_post(service, address, credentials, body, post.encoding);
        // Without the service's own answer it is unknown whether the message was
        // taken: another attempt could post it twice.
        if (!result.ok()) return MoxReply{{"status", result.error()}};
        reply = std::move(result.value());
        if (reply_is_ok(reply)) {
            platform::append_debug_log("mox_post ok");
            return reply;
        }
        at = next_step(post, reply_status(reply), can_split);
    }
    return reply;
}

Result<MoxReply> mox_post(const ServiceAddress& service, const std::string& path,
                          const std::string& secret_key,
                          const std::optional<std::string>& app_bearer, const std::string& hash,
                          const std::string& message, std::optional<std::int64_t> id_negotiation) {
    auto credentials = clean_credentials(secret_key, app_bearer);
    if (!credentials) return fail(credentials.error());
    const std::string cleaned = clean_api_path(path);
    if (cleaned.find('?') != std::string::npos ||
        !cleaned.starts_with("marketplace_negotiations_messages") ||
        !is_allowed_api_path(cleaned)) {
        return fail("bad_path");
    }
    std::string clean_hash(platform::trim(hash));
    const std::string clean_message(platform::trim(message));
    if (!is_valid_hash(clean_hash)) {
        if (!usable_id(id_negotiation)) return fail("missing_id_negotiation_or_hash");
        clean_hash.clear();
    }
    if (clean_message.empty() || clean_message.size() > kMaxMessageBytes) {
        return fail("missing_message");
    }
    return post_negotiation_message(service, mox_address(service, cleaned), credentials.value(),
                                    clean_hash, clean_message, id_negotiation);
}

}  // namespace vdr::net
