#include "lib/net/https_client.hpp"

#include <algorithm>
#include <csignal>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include "platform/text.hpp"
#include "platform/threads.hpp"

namespace vdr::net {
namespace {

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // TLS writes go through OpenSSL's socket layer, which does not ask the system
        // to spare the process a SIGPIPE when a server hangs up mid-request.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

struct Transfer {
    CURL* curl = nullptr;
    const HttpRequest* request = nullptr;
    std::uint64_t received = 0;
    std::string body;
    std::optional<std::string> read_error;
};

std::string too_large_text(std::uint64_t limit) {
    return "reply body is larger than " + std::to_string(limit) + " bytes";
}

long response_code(CURL* curl) {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::string_view chunk(data, size * count);
    const long code = response_code(t.curl);
    const bool to_sink = t.request->sink && code >= 200 && code < 300;
    // A body kept in memory never passes the text limit.
    const std::uint64_t limit =
        to_sink ? t.request->max_body_bytes
                : std::min<std::uint64_t>(t.request->max_body_bytes, kTextBodyLimit);
    if (t.received + chunk.size() > limit) {
        t.read_error = too_large_text(limit);
        return 0;
    }
    t.received += chunk.size();
    if (!to_sink) {
        t.body.append(chunk);
    } else if (auto error = t.request->sink(chunk)) {
        t.read_error = std::move(*error);
        return 0;
    }
    return chunk.size();
}

// Called by curl while a transfer runs, also while it waits for the peer: a
// worker asked to stop (the program is exiting) ends its transfer here.
int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return platform::worker_stop_requested() ? 1 : 0;
}

// The trusted roots, parsed once per process and shared by every request: curl
// would otherwise read the whole system bundle again for each one. The extra CA
// file, when given, widens trust (for tests) without replacing the system's roots.
X509_STORE* trust_store(const std::string& extra_ca_file) {
    static std::mutex lock;
    // Kept for the process's life and never destroyed: a worker still inside a
    // transfer at exit must not find the map gone.
    static auto& stores = *new std::map<std::string, X509_STORE*>();
    std::lock_guard guard(lock);
    if (auto it = stores.find(extra_ca_file); it != stores.end()) return it->second;
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    char* system_bundle = nullptr;
    std::unique_ptr<CURL, void (*)(CURL*)> probe(curl_easy_init(), curl_easy_cleanup);
    if (probe) curl_easy_getinfo(probe.get(), CURLINFO_CAINFO, &system_bundle);
    bool ok = system_bundle && X509_STORE_load_file(store, system_bundle) == 1;
    if (!extra_ca_file.empty()) ok = X509_STORE_load_file(store, extra_ca_file.c_str()) == 1 && ok;
    if (!ok) {
        X509_STORE_free(store);
        return nullptr;  // not cached: a later request tries again
    }
    stores.emplace(extra_ca_file, store);
    return store;
}

CURLcode install_trust_store(CURL*, void* ssl_ctx, void* user) {
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(user));
    return CURLE_OK;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

Result<HttpReply> https_exchange(const HttpRequest& request) {
    global_init_once();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) return fail("could not start an HTTP request");
    CURL* curl = handle.get();

    Transfer transfer;
    transfer.curl = curl;
    transfer.request = &request;
    char error_buffer[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto add_header = [&headers](const std::string& line) {
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    };
    for (const auto& [name, value] : request.headers) add_header(name + ": " + value);
    // curl would otherwise hold back a larger POST body for a "100 Continue".
    add_header("Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.max_redirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    // Refuses an announced length above the limit before any body byte.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.max_body_bytes));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    X509_STORE* roots = trust_store(request.extra_ca_file);
    if (!roots) return fail("the trusted certificates could not be loaded");
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, install_trust_store);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, roots);
    if (request.sink) {
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(request.sink_block_bytes));
    }
    if (request.method == "POST") {
        const std::string_view body = request.body ? std::string_view(*request.body) : "";
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(curl);
    const std::string curl_text = error_buffer[0] ? error_buffer : curl_easy_strerror(rc);

    HttpReply reply;
    reply.status = response_code(curl);
    // A redirect that was to be followed and failed (too many, or off https) left
    // no reply to read.
    const bool redirect_failed =
        request.max_redirects > 0 && reply.status >= 300 && reply.status < 400;
    if (rc != CURLE_OK && (reply.status == 0 || redirect_failed)) return fail(curl_text);
    reply.body = std::move(transfer.body);
    reply.read_error = std::move(transfer.read_error);
    if (rc == CURLE_FILESIZE_EXCEEDED) reply.read_error = too_large_text(request.max_body_bytes);
    if (rc != CURLE_OK && !reply.read_error) reply.read_error = curl_text;
    if (reply.status >= 300 && reply.status < 400) {
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (location) reply.redirect_url = location;
    }
    return reply;
}

Result<std::string> response_read_text(const HttpReply& reply) {
    if (reply.read_error) return fail(*reply.read_error);
    return platform::utf8_lossy(reply.body);
}

std::optional<std::string> percent_decode(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    int length = 0;
    // curl ignores the handle here.
    std::unique_ptr<char, decltype(&curl_free)> decoded(
        curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length),
        curl_free);
    if (!decoded) return std::nullopt;
    return std::string(decoded.get(), static_cast<std::size_t>(length));
}

}  // namespace vdr::net
