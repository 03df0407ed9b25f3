// Fuzz target: the texts that network replies carry, through the functions that
// read them. The first byte says which reply the rest is:
//   'H'  the hangar site's "app.js", searched for the cycle constants;
//   'E'  a refused trading-service exchange: the next byte plus 300 is its HTTP
//        status, the rest its body, read for the error text;
//   'R'  a trading-service reply body of a 200, parsed as the client parses it,
//        judged for its status and handed to the page the way a command answer is.
// Any other first byte is not a reply and is skipped.
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/net/hangar_config.hpp"
#include "lib/net/mox_client.hpp"
#include "lib/net/mox_post.hpp"
#include "platform/app.hpp"

namespace net = vdr::net;
using vdr::platform::AnswerJson;

namespace {

std::string page_text(const AnswerJson& answer) {
    return answer.dump(-1, ' ', false, AnswerJson::error_handler_t::replace);
}

void hangar_script(std::string_view body) {
    auto config = net::parse_hangar_script(body);
    if (config) page_text(net::hangar_config_json(config.value()));
}

void refused_exchange(long status, std::string body) {
    net::HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    net::api_error_text(vdr::Result<net::HttpReply>(std::move(reply)));
}

void trading_reply(std::string body) {
    net::HttpReply reply;
    reply.status = 200;
    reply.body = std::move(body);
    auto text = net::response_read_text(reply);
    if (!text) return;
    const auto parsed = net::parse_mox_reply(text.value());
    if (!parsed) return;
    net::reply_is_ok(parsed.value());
    page_text(AnswerJson(parsed.value()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0]) {
    case 'H':
        hangar_script(rest);
        break;
    case 'E':
        if (!rest.empty()) refused_exchange(300 + static_cast<unsigned char>(rest[0]), std::string(rest.substr(1)));
        break;
    case 'R':
        trading_reply(std::string(rest));
        break;
    default:
        break;
    }
    return 0;
}
