// serve_path on the table's largest file (lookup, streaming inflate in 4,096-octet
// steps, fresh buffer) against BrotliDecoderDecompress into a buffer of the exact
// size, on the same stream.
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include "platform/serving.hpp"

namespace {

using vdr::platform::EmbeddedFile;

struct Largest {
    const EmbeddedFile* file = nullptr;
    std::size_t size = 0;
};

const Largest& largest() {
    static const Largest found = [] {
        Largest best;
        for (const EmbeddedFile& f : vdr::platform::embedded_table().files)
            if (auto body = vdr::platform::inflate(f.compressed); body && body->size() > best.size)
                best = {&f, body->size()};
        return best;
    }();
    return found;
}

void describe(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * largest().size));
    state.SetLabel(std::string(largest().file->path) + ", " + std::to_string(largest().size) +
                   " octets from " + std::to_string(largest().file->compressed.size()));
}

void BM_serve_path(benchmark::State& state) {
    const std::string path(largest().file->path);
    for (auto _ : state) {
        auto served = vdr::platform::serve_path(vdr::platform::embedded_table(), path);
        benchmark::DoNotOptimize(served->body.data());
    }
    describe(state);
}
BENCHMARK(BM_serve_path);

void BM_brotli_one_shot(benchmark::State& state) {
    const std::string_view stream = largest().file->compressed;
    for (auto _ : state) {
        std::size_t size = largest().size;
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
        if (BrotliDecoderDecompress(stream.size(), reinterpret_cast<const std::uint8_t*>(stream.data()),
                                    &size, out.get()) != BROTLI_DECODER_RESULT_SUCCESS) {
            state.SkipWithError("one-shot decoding failed");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    describe(state);
}
BENCHMARK(BM_brotli_one_shot);

}  // namespace
