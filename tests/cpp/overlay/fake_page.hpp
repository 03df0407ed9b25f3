#pragma once
// Runs a script of the overlay side in a stand-in page (fake_page.js under node)
// and reads back what it did, so tests check a script's effect, not its text.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace vdr::testing {

inline nlohmann::json run_in_fake_page(const std::string& script, const nlohmann::json& page) {
    std::string input = (std::filesystem::temp_directory_path() / "vdr-fake-page-XXXXXX").string();
    const int fd = mkstemp(input.data());
    if (fd < 0) return nullptr;
    const std::string text = nlohmann::json{{"script", script}, {"page", page}}.dump();
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::string out;
    if (written) {
        const std::string command = std::string(VDR_NODE) + " " + VDR_FAKE_PAGE_JS + " < " + input;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            pclose(p);
        }
    }
    std::filesystem::remove(input);
    return nlohmann::json::parse(out, nullptr, false);
}

// The document element's opacity after the script, when it fades nothing else
// and runs without an error; empty otherwise.
inline std::string opacity_after(const std::string& script) {
    const nlohmann::json r = run_in_fake_page(script, nlohmann::json::object());
    const nlohmann::json& html = r["opacity"]["html"];
    return r["error"].is_null() && r["opacity"]["body"].is_null() && html.is_string() ? html.get<std::string>() : "";
}

}  // namespace vdr::testing
