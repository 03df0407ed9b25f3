// vdr_embed --dist FOLDER --out FILE.cpp
// Writes the embedded file table of every file under FOLDER as C++ source.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "table_builder.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view usage = "usage: vdr_embed --dist FOLDER --out FILE.cpp";

// Written beside the target and renamed over it, so an interrupted build never
// leaves half a table for the compiler.
void write_file(const fs::path& target, const std::string& content) {
    const fs::path partial = target.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, target);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dist, out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        fs::path* slot = flag == "--dist" ? &dist : flag == "--out" ? &out : nullptr;
        if (slot == nullptr || i + 1 == argc) {
            std::fprintf(stderr, "vdr_embed: unexpected argument '%s'\n%s\n", argv[i], usage.data());
            return 2;
        }
        *slot = argv[++i];
    }
    if (dist.empty() || out.empty()) {
        std::fprintf(stderr, "%s\n", usage.data());
        return 2;
    }
    try {
        write_file(out, vdr::embed::render_source(vdr::embed::build_table(vdr::embed::read_folder(dist))));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vdr_embed: %s\n", e.what());
        return 1;
    }
    return 0;
}
