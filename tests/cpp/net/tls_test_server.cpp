/*
 * Runs an HTTPS server on a free loopback port that gives scripted answers and records what
 * clients sent. The constructor sets up the certificate and the port, then starts serve(), which
 * hands each accepted connection to a thread of its own running handle(). That thread reads one
 * request, records it, picks a reply with next_reply and sends it whole, late or cut. mutex_
 * guards the replies, the records, the connections and the stop flag. The destructor sets that
 * flag, wakes blocked threads and joins them, so a server may be dropped in the middle of a stall.
 */
#include "tls_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace vdr::net::test {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

[[noreturn]] void die(const char* what) {
    ERR_print_errors_fp(stderr);
    throw std::runtime_error(what);
}

void add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both subject and issuer, being self-signed. The key identifier "hash" is
    // computed from the subject's key, so the public key has to be set before that extension is
    // added.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext || !X509_add_ext(cert, ext, -1)) die("certificate extension");
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

// One self-signed certificate, its own authority, for the whole test process.
struct Identity {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::string ca_file;

    Identity() {
        key = EVP_EC_gen("P-256");
        if (!key) die("key generation");
        cert = X509_new();
        // The field counts from zero: 2 means version 3, which extensions require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
        add_extension(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        add_extension(cert, NID_subject_key_identifier, "hash");
        // The signature covers the fields set above, so nothing in the certificate may change
        // after it.
        if (!X509_sign(cert, key, EVP_sha256())) die("certificate signing");

        char dir_template[] = "/tmp/vdr-net-test-ca-XXXXXX";
        if (!mkdtemp(dir_template)) die("CA folder");
        ca_file = std::string(dir_template) + "/ca.pem";
        FILE* f = std::fopen(ca_file.c_str(), "w");
        if (!f || !PEM_write_X509(f, cert)) die("CA file");
        std::fclose(f);
    }
    ~Identity() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(ca_file).parent_path(), ignored);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

Identity& identity() {
    static Identity id;
    return id;
}

SSL_CTX* server_context() {
    // Built once, on first use, and kept until the process ends; the connections of all servers
    // share it.
    static SSL_CTX* ctx = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_server_method());
        if (!c || SSL_CTX_use_certificate(c, identity().cert) != 1 ||
            SSL_CTX_use_PrivateKey(c, identity().key) != 1) {
            die("server context");
        }
        return c;
    }();
    return ctx;
}

bool write_all(SSL* ssl, std::string_view data) {
    while (!data.empty()) {
        const int n = SSL_write(ssl, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20)));
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

const char* reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Waits d for the client to leave: how it left, or empty when it stayed or the
// server stops meanwhile.
std::string watch_client(SSL* ssl, int fd, std::chrono::milliseconds d,
                         const std::function<bool()>& stopping) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end && !stopping()) {
        pollfd p{fd, POLLIN, 0};
        // Wakes after 20 ms at the latest, so that the loop notices a stopping server or the end
        // of the wait.
        if (::poll(&p, 1, 20) <= 0) continue;
        char byte;
        const int n = SSL_read(ssl, &byte, 1);
        if (n > 0) continue;  // the client may send more; only its leaving counts
        // A client that ends TLS properly sends close_notify; a reset or a bare end of the stream
        // counts as dropped.
        return SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN ? "close_notify" : "dropped";
    }
    return {};
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (lower(n) == lower(name)) return v;
    }
    return std::nullopt;
}

ScriptedReply reply_of(int status, std::string body, Headers headers) {
    ScriptedReply r;
    r.status = status;
    r.headers = std::move(headers);
    r.body = std::move(body);
    return r;
}

ScriptedReply json_reply(int status, std::string body) {
    return reply_of(status, std::move(body), {{"Content-Type", "application/json"}});
}

TlsTestServer::TlsTestServer() {
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test run
    // Called here so that a failure throws in the test's own thread; the connection threads then
    // find the context ready.
    server_context();
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the system choose a free one; getsockname then reads it back
    // for base_url(). Two servers can thus run side by side.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listen_fd_, 16) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("loopback listen");
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

TlsTestServer::~TlsTestServer() {
    {
        std::lock_guard g(mutex_);
        stopping_ = true;
        for (auto& c : connections_) ::shutdown(c.fd, SHUT_RDWR);  // wakes blocked reads
    }
    stop_cv_.notify_all();
    // serve() goes first: once it has ended, nothing else changes connections_, so the loop can
    // walk it without the lock. Holding the lock while joining would block handlers that need it
    // to finish.
    thread_.join();
    for (auto& c : connections_) {
        c.thread.join();
        ::close(c.fd);
    }
    ::close(listen_fd_);
}

void TlsTestServer::enqueue(ScriptedReply reply) {
    std::lock_guard g(mutex_);
    queue_.push_back(std::move(reply));
}

void TlsTestServer::always(ScriptedReply reply) {
    std::lock_guard g(mutex_);
    always_ = std::move(reply);
}

void TlsTestServer::route(std::string target, ScriptedReply reply) {
    std::lock_guard g(mutex_);
    routes_.insert_or_assign(std::move(target), std::move(reply));
}

std::vector<RecordedRequest> TlsTestServer::requests() const {
    std::lock_guard g(mutex_);
    return requests_;
}

std::string TlsTestServer::host() const { return "127.0.0.1:" + std::to_string(port_); }
std::string TlsTestServer::base_url() const { return "https://" + host(); }
const std::string& TlsTestServer::ca_file() { return identity().ca_file; }

// A route for the exact target wins, then the always reply, then the queue, whose replies are used
// once each. With none of these there is no reply, which handle() turns into a 599.
std::optional<ScriptedReply> TlsTestServer::next_reply(const std::string& target) {
    std::lock_guard g(mutex_);
    if (auto it = routes_.find(target); it != routes_.end()) return it->second;
    if (always_) return always_;
    if (queue_.empty()) return std::nullopt;
    ScriptedReply r = std::move(queue_.front());
    queue_.pop_front();
    return r;
}

bool TlsTestServer::wait_or_stop(std::chrono::milliseconds d) {
    std::unique_lock g(mutex_);
    return !stop_cv_.wait_for(g, d, [this] { return stopping_; });
}

bool TlsTestServer::stopping() const {
    std::lock_guard g(mutex_);
    return stopping_;
}

void TlsTestServer::serve() {
    while (true) {
        {
            std::lock_guard g(mutex_);
            if (stopping_) return;
        }
        reap_finished_connections();
        pollfd p{listen_fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Shared by the thread and its Connection entry, so it stays valid whichever of the two
        // goes first. It is set as the thread's last act and tells the reaper that a join will not
        // have to wait for a handler.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard g(mutex_);
        connections_.push_back({fd, done, std::thread([this, fd, done] {
                                    handle(fd);
                                    *done = true;
                                })});
    }
}

void TlsTestServer::reap_finished_connections() {
    // Joining under the lock cannot deadlock here, as a handler that has set its flag no longer
    // asks for the lock.
    std::lock_guard g(mutex_);
    std::erase_if(connections_, [](Connection& c) {
        if (!*c.done) return false;
        c.thread.join();
        ::close(c.fd);
        return true;
    });
}

void TlsTestServer::handle(int fd) {
    // Frees only the TLS state; the socket stays open until the thread has been joined, so the
    // destructor's shutdown cannot hit a descriptor number already reused.
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(server_context()), SSL_free);
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) return;

    std::string data;
    char buffer[16384];
    std::size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
        if (n <= 0) return;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    RecordedRequest req;
    const std::string head = data.substr(0, head_end);
    std::size_t line_end = head.find("\r\n");
    const std::string request_line = head.substr(0, line_end);
    const std::size_t sp1 = request_line.find(' ');
    const std::size_t sp2 = request_line.rfind(' ');
    req.method = request_line.substr(0, sp1);
    // For "GET /2.0/x HTTP/1.1" the blanks are at 3 and 10, so the target is the 6 characters from
    // 4 on.
    req.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    // The position is that of the line break before a header line, hence the start two further on.
    // The last line has no break behind it: find gives npos, which ends the loop.
    for (std::size_t at = line_end; at != std::string::npos && at < head.size();) {
        const std::size_t start = at + 2;
        const std::size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end == std::string::npos ? end : end - start);
        const std::size_t colon = line.find(':');
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        req.headers.emplace_back(line.substr(0, colon), value);
        at = end;
    }
    // The reads above may have gone past the head; what they brought along is the start of the
    // body.
    req.body = data.substr(head_end + 4);
    const std::size_t length = std::stoul(req.header("Content-Length").value_or("0"));
    while (req.body.size() < length) {
        const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
        if (n <= 0) break;
        req.body.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t index;
    {
        std::lock_guard g(mutex_);
        // Kept as an index, because other connections may add records meanwhile. Recording comes
        // before the reply, so a client that has its answer finds its request listed.
        index = requests_.size();
        requests_.push_back(req);
    }

    ScriptedReply reply = next_reply(req.target).value_or(reply_of(599, "no scripted reply"));
    // A plain stall holds the whole reply back and notes how the client left; with cut_after the
    // stall comes after the partial body instead.
    if (!reply.cut_after && reply.stall.count() > 0) {
        const std::string end = watch_client(ssl.get(), fd, reply.stall, [this] { return stopping(); });
        std::lock_guard g(mutex_);
        requests_[index].client_end = end;
        if (!end.empty() || stopping_) return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                      reason_phrase(reply.status) + "\r\n";
    for (const auto& [n, v] : reply.headers) out += n + ": " + v + "\r\n";
    // The full length, even for a cut reply: the client is promised bytes that do not come.
    if (!reply.close_delimited) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (reply.cut_after) {
        // This path ends without SSL_shutdown, so the client sees the stream break off with no
        // close_notify.
        write_all(ssl.get(), out + reply.body.substr(0, *reply.cut_after));
        wait_or_stop(reply.stall);
        return;
    }
    // One write: a reply split into small segments would wait on delayed ACKs.
    if (write_all(ssl.get(), out + reply.body)) SSL_shutdown(ssl.get());
}

}  // namespace vdr::net::test
