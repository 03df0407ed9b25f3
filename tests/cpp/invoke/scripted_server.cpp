// vdr-scripted-server: the loopback HTTPS test server as a program of its own, so
// that a desktop test can point vdr-invoke at it.
//
//   vdr-scripted-server SCRIPT
//
// SCRIPT is a JSON file {"replies": [{status, body, headers: {name: value},
// stallMs}]}, answered in order. Prints {"host", "caFile"} as one line, serves
// until its standard input ends, then prints {"requests": [{method, target,
// clientEnd}]} as one line.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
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
    return r;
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
    for (const auto& r : script.at("replies")) server.enqueue(reply_from(r));
    std::cout << json{{"host", server.host()}, {"caFile", TlsTestServer::ca_file()}}.dump() << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
    }
    json requests = json::array();
    for (const auto& r : server.requests()) {
        requests.push_back({{"method", r.method}, {"target", r.target}, {"clientEnd", r.client_end}});
    }
    std::cout << json{{"requests", requests}}.dump() << std::endl;
    return 0;
}
