// CPU time of parsing one trading-service reply of 1000, 10 000 and 50 000
// notifications as the client does (nesting check, surrogate repair, parse),
// against the floor of a plain JSON parse of the same text into the same
// document type. Program and floor run in turn, pair by pair; the table gives
// the median of each and of the pairs' ratios, and how each grows with the
// reply: time ratio over size ratio against the row above (1.0 is linear).
//
//   vdr_reply_parse_bench [--pairs N]   (N pairs a size, 5 unless told)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/net/mox_client.hpp"

namespace {

constexpr std::size_t kSizes[] = {1'000, 10'000, 50'000};

// A notifications page as the service sends one, `items` long (the items of
// vdr_net_bench's page).
std::string reply_text(std::size_t items) {
    std::string text = R"({"status":"ok","count":)" + std::to_string(items) + R"(,"notifications":[)";
    for (std::size_t i = 0; i < items; ++i) {
        if (i) text += ',';
        text += R"({"id":)" + std::to_string(i) +
                R"(,"type":"deal","read":false,"message":"A negotiation needs your answer"})";
    }
    return text + "]}";
}

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Parse>
double timed(Parse parse) {
    const double start = cpu_seconds();
    parse();
    return cpu_seconds() - start;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Row {
    std::size_t items = 0;
    std::size_t bytes = 0;
    double program = 0;  // median CPU seconds
    double floor = 0;
    double ratio = 0;  // median of the pairs' ratios
};

Row measure(std::size_t items, int pairs) {
    const std::string text = reply_text(items);
    std::vector<double> program, floor, ratios;
    for (int i = 0; i < pairs; ++i) {
        const double p = timed([&] {
            auto reply = vdr::net::parse_mox_reply(text);
            if (!reply) {
                std::fprintf(stderr, "reply refused: %s\n", reply.error().c_str());
                std::exit(1);
            }
        });
        const double f = timed([&] {
            const auto reply = vdr::net::MoxReply::parse(text);
            if (!reply.is_object()) std::exit(1);
        });
        program.push_back(p);
        floor.push_back(f);
        ratios.push_back(p / f);
    }
    return {items, text.size(), median(program), median(floor), median(ratios)};
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--pairs N]\n", argv[0]);
            return 2;
        }
    }
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) std::printf("load average %.1f, %d pairs a size\n\n", load[0], pairs);

    std::printf("| items | bytes | reply parse ms | floor ms | ratio | reply growth | floor growth |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
    Row previous;
    for (const std::size_t items : kSizes) {
        const Row row = measure(items, pairs);
        if (previous.items == 0) {
            std::printf("| %zu | %zu | %.1f | %.1f | %.2f | | |\n", row.items, row.bytes,
                        row.program * 1e3, row.floor * 1e3, row.ratio);
        } else {
            const double size_ratio = static_cast<double>(row.items) / static_cast<double>(previous.items);
            std::printf("| %zu | %zu | %.1f | %.1f | %.2f | %.2f | %.2f |\n", row.items, row.bytes,
                        row.program * 1e3, row.floor * 1e3, row.ratio,
                        row.program / previous.program / size_ratio, row.floor / previous.floor / size_ratio);
        }
        previous = row;
    }
    return 0;
}
