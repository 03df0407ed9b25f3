// Time from call to answer of a trading-service read, against the loopback HTTPS
// server: vdr's client (checks, headers, read, JSON parse), a bare libcurl GET of
// the same address in this process, and the curl program started for each
// request. vdr's client trusts the system's roots plus the test authority; the
// others run with that same set ("/1") and, as the plainest form, with the test
// authority alone ("/0"). Prints the ratios at the end.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "lib/net/mox_client.hpp"
#include "tls_test_server.hpp"

extern char** environ;

namespace {

using vdr::net::test::TlsTestServer;

constexpr const char* kKey = "0123456789abcdef";

TlsTestServer* g_server = nullptr;
std::string g_all_roots;  // the system's roots and the test authority in one file

std::string address() { return g_server->base_url() + "/2.0/user_notifications/"; }

void BM_VdrMoxGet(benchmark::State& state) {
    const vdr::net::ServiceAddress service{g_server->base_url(), TlsTestServer::ca_file()};
    for (auto _ : state) {
        auto answer = vdr::net::mox_get(service, "/user_notifications/", kKey, std::nullopt);
        if (!answer.ok()) state.SkipWithError(answer.error().c_str());
        benchmark::DoNotOptimize(answer);
    }
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

const std::string& roots(const benchmark::State& state) {
    return state.range(0) ? g_all_roots : TlsTestServer::ca_file();
}

void BM_LibcurlGet(benchmark::State& state) {
    const std::string url = address();
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, roots(state).c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        const CURLcode rc = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK) state.SkipWithError(curl_easy_strerror(rc));
    }
}

void BM_CurlProgram(benchmark::State& state) {
    std::string url = address();
    std::string ca = roots(state);
    std::string args[] = {"curl", "--silent", "--show-error", "--fail", "--cacert", ca,
                          "--output", "/dev/null", url};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                    args[5].data(), args[6].data(), args[7].data(), args[8].data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
        }
    }
}

BENCHMARK(BM_VdrMoxGet)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibcurlGet)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlProgram)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The console report, plus each benchmark's mean real time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred) {
                seconds[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.real_accumulated_time / r.iterations;
            }
        }
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TlsTestServer server;
    // A typical notifications page: a few hundred bytes of JSON.
    std::string body = R"({"status":"ok","notifications":[)";
    for (int i = 0; i < 8; ++i) {
        body += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
                R"(,"type":"deal","read":false,"message":"A negotiation needs your answer"})";
    }
    body += "]}";
    server.always(vdr::net::test::json_reply(200, body));
    g_server = &server;
    g_all_roots = (std::filesystem::path(TlsTestServer::ca_file()).parent_path() / "all-roots.pem").string();
    {
        std::ofstream out(g_all_roots, std::ios::binary);
        out << std::ifstream("/etc/ssl/certs/ca-certificates.crt", std::ios::binary).rdbuf()
            << std::ifstream(TlsTestServer::ca_file(), std::ios::binary).rdbuf();
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& s = reporter.seconds;
    if (s.count("BM_VdrMoxGet")) {
        const double ours = s.at("BM_VdrMoxGet");
        std::printf("\nvdr_mox_get: %.3f ms a call\n", ours * 1e3);
        for (const auto& [name, seconds] : s) {
            if (name == "BM_VdrMoxGet") continue;
            std::printf("ratio vdr_mox_get / %-18s %.3f (%.3f ms)\n", (name + ":").c_str(),
                        ours / seconds, seconds * 1e3);
        }
    }
    benchmark::Shutdown();
    return 0;
}
