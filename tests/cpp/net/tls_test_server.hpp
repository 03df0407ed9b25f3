#pragma once
// A loopback HTTPS server for the network tests: it answers each request with the
// next scripted reply and records what it was sent; every connection has its own
// thread, so a stalled reply holds up no other. Its certificate (for 127.0.0.1
// and "localhost") is made when first needed and written to a CA file
// that the client is told to trust; nothing of it is kept on disk after the run.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vdr::net::test {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string target;  // as on the request line, e.g. "/2.0/user_notifications/"
    Headers headers;     // in the order received
    std::string body;
    // How the client left while its reply was stalled: "close_notify" when it
    // closed the TLS session itself, "dropped" when the connection just ended;
    // empty when it did not leave.
    std::string client_end;
    // The value of the first header with this name (compared case-insensitively).
    std::optional<std::string> header(std::string_view name) const;
};

struct ScriptedReply {
    int status = 200;
    Headers headers;  // Content-Length (unless close_delimited) and Connection are added
    std::string body;
    // No Content-Length: the body ends when the connection closes.
    bool close_delimited = false;
    // Wait this long before answering; with cut_after, after that many body bytes
    // instead. A cut reply then ends with the connection closed.
    std::chrono::milliseconds stall{0};
    std::optional<std::size_t> cut_after;
};

ScriptedReply reply_of(int status, std::string body, Headers headers = {});
ScriptedReply json_reply(int status, std::string body);

class TlsTestServer {
public:
    TlsTestServer();
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    // Replies go out in the order given; a request beyond them gets a 599.
    void enqueue(ScriptedReply reply);
    // Every request answers with this reply (no queue needed), e.g. for a benchmark.
    void always(ScriptedReply reply);
    // Every request for exactly this target (path and query) answers with this
    // reply, before the queue; a later call for the target replaces it.
    void route(std::string target, ScriptedReply reply);
    std::vector<RecordedRequest> requests() const;

    int port() const { return port_; }
    // The numeric address: curl would also try "localhost" over IPv6, where
    // nothing listens.
    std::string host() const;      // "127.0.0.1:PORT"
    std::string base_url() const;  // "https://127.0.0.1:PORT"

    // The PEM file that trusts every server of this process.
    static const std::string& ca_file();

private:
    void serve();
    void handle(int fd);
    std::optional<ScriptedReply> next_reply(const std::string& target);
    bool wait_or_stop(std::chrono::milliseconds d);
    bool stopping() const;

    struct Connection {
        int fd;
        std::shared_ptr<std::atomic<bool>> done;
        std::thread thread;
    };
    void reap_finished_connections();

    int listen_fd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stop_cv_;
    bool stopping_ = false;
    std::deque<ScriptedReply> queue_;
    std::optional<ScriptedReply> always_;
    std::map<std::string, ScriptedReply> routes_;
    std::vector<RecordedRequest> requests_;
    std::vector<Connection> connections_;
    std::thread thread_;
};

}  // namespace vdr::net::test
