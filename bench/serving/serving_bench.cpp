// serve_path on the real table: its largest file (lookup, inflate in one pass into a
// fresh buffer of the size the table records) against BrotliDecoderDecompress into a
// buffer of the exact size on the same stream; and its largest image, stored as it is, against
// the same image as a Brotli stream (the form every file had before images were
// stored raw); and every file of the table once.
#include <cstdint>
#include <array>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include "platform/serving.hpp"
#include "table_builder.hpp"

namespace {

using vdr::platform::EmbeddedFile;
using vdr::platform::Storage;

struct Largest {
    const EmbeddedFile* file = nullptr;
    std::size_t size = 0;
};

// The largest file stored in the given form, by its served size.
const Largest& largest(Storage storage) {
    static const std::array<Largest, 2> found = [] {
        std::array<Largest, 2> best;
        for (const EmbeddedFile& f : vdr::platform::embedded_table().files) {
            Largest& slot = best[static_cast<int>(f.storage)];
            if (auto served = vdr::platform::serve_path(vdr::platform::embedded_table(), f.path);
                served && served->body.size() > slot.size)
                slot = {&f, served->body.size()};
        }
        return best;
    }();
    return found[static_cast<int>(storage)];
}

void describe(benchmark::State& state, const Largest& file) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
    state.SetLabel(std::string(file.file->path) + ", " + std::to_string(file.size) +
                   " octets from " + std::to_string(file.file->stored.size()));
}

void serve(benchmark::State& state, Storage storage) {
    const Largest& file = largest(storage);
    if (file.file == nullptr) return state.SkipWithError("no file stored in this form");
    const std::string path(file.file->path);
    for (auto _ : state) {
        auto served = vdr::platform::serve_path(vdr::platform::embedded_table(), path);
        benchmark::DoNotOptimize(served->body.data());
    }
    describe(state, file);
}

void BM_serve_path_brotli(benchmark::State& state) { serve(state, Storage::brotli); }
BENCHMARK(BM_serve_path_brotli);

void BM_serve_path_raw(benchmark::State& state) { serve(state, Storage::raw); }
BENCHMARK(BM_serve_path_raw);

void BM_brotli_one_shot(benchmark::State& state) {
    const Largest& file = largest(Storage::brotli);
    const std::string_view stream = file.file->stored;
    for (auto _ : state) {
        std::size_t size = file.size;
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
        if (BrotliDecoderDecompress(stream.size(), reinterpret_cast<const std::uint8_t*>(stream.data()),
                                    &size, out.get()) != BROTLI_DECODER_RESULT_SUCCESS) {
            state.SkipWithError("one-shot decoding failed");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    describe(state, file);
}
BENCHMARK(BM_brotli_one_shot);

// Every file of the table once: the most a start-up can spend in serving.
void BM_serve_every_file(benchmark::State& state) {
    const auto& files = vdr::platform::embedded_table().files;
    std::int64_t octets = 0;
    for (auto _ : state) {
        for (const EmbeddedFile& f : files) {
            auto served = vdr::platform::serve_path(vdr::platform::embedded_table(), f.path);
            octets += static_cast<std::int64_t>(served->body.size());
            benchmark::DoNotOptimize(served->body.data());
        }
    }
    state.SetBytesProcessed(octets);
    state.SetLabel(std::to_string(files.size()) + " files");
}
BENCHMARK(BM_serve_every_file)->Unit(benchmark::kMillisecond);

// What serving the raw image cost when it was a Brotli stream.
void BM_inflate_raw_image_as_brotli(benchmark::State& state) {
    const Largest& file = largest(Storage::raw);
    if (file.file == nullptr) return state.SkipWithError("no file stored raw");
    const std::string stream = vdr::embed::brotli_compress(file.file->stored);
    for (auto _ : state) {
        auto body = vdr::platform::inflate(stream, file.size);
        benchmark::DoNotOptimize(body->data());
    }
    describe(state, file);
    state.counters["brotli_octets"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_inflate_raw_image_as_brotli);

}  // namespace
