// vdr-scripted-server: the loopback HTTPS test server as a program of its own, so
// that a desktop test can point vdr-invoke at it.
//
//   vdr-scripted-server SCRIPT
//
// SCRIPT is a JSON file {"replies": [REPLY], "routes": {TARGET: REPLY}} with
// REPLY = {status, body, headers: {name: value}, stallMs, cutAfter} (with
// cutAfter, that many body bytes go out before the stall, and the connection is
// closed after it): a request for a routed target (path and query) gets its
// route's reply each time, any other the next of the replies in order. Prints {"host", "caFile"} as one line, then reads
// orders from standard input, one a line:
//   route TARGET REPLY   answers TARGET with REPLY from now on
//   requests             prints the requests so far as one line (below)
// When its input ends it prints {"requests": [{method, target, headers: {lower-
// case name: value}, body, clientEnd}]} as one line and exits.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tls_test_server.hpp"

using nlohmann::json;
using namespace vdr::net::test;

namespace {

ScriptedReply reply_from(const json& j) {
    ScriptedReply r = reply_of(j.value("status", 200), j.value("body", ""));
    const json headers = j.value("headers", json::object());
    for (const auto& h : headers.items()) r.headers.emplace_back(h.key(), h.value().get<std::string>());
    r.stall = std::chrono::milliseconds(j.value("stallMs", 0));
    if (j.contains("cutAfter")) r.cut_after = j["cutAfter"].get<std::size_t>();
    return r;
}

// One line; bytes that are not UTF-8 are replaced.
std::string requests_of(const TlsTestServer& server) {
    json requests = json::array();
    for (const auto& r : server.requests()) {
        json headers = json::object();
        for (const auto& [name, value] : r.headers) {
            std::string lower = name;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            headers[lower] = value;
        }
        requests.push_back({{"method", r.method}, {"target", r.target}, {"headers", headers}, {"body", r.body},
                            {"clientEnd", r.client_end}});
    }
    return json{{"requests", requests}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vdr-scripted-server SCRIPT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    const json script = json::parse(in);
    TlsTestServer server;
    for (const auto& r : script.value("replies", json::array())) server.enqueue(reply_from(r));
    const json routes = script.value("routes", json::object());
    for (const auto& [target, r] : routes.items()) server.route(target, reply_from(r));
    std::cout << json{{"host", server.host()}, {"caFile", TlsTestServer::ca_file()}}.dump() << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string order, target;
        words >> order;
        if (order == "requests") {
            std::cout << requests_of(server) << std::endl;
        } else if (order == "route" && words >> target) {
            std::string reply;
            std::getline(words >> std::ws, reply);
            server.route(target, reply_from(json::parse(reply)));
        }
    }
    std::cout << requests_of(server) << std::endl;
    return 0;
}
