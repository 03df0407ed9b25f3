/*
 * Works out which program a process runs from its /proc entry. process_program reads the exe link
 * and returns it at once unless is_wine_loader knows the name; then it searches the command line
 * for an .exe argument and, if that is relative, joins it to the process's cwd link. Once exe is
 * read, a step that fails falls back to the best answer so far: the loader's path without an .exe
 * argument, the bare argument without a cwd. process_image_path applies this to the real /proc.
 */
#include "platform/x11/process_path.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/native.hpp"

namespace vdr::x11 {
namespace {

bool ends_with_exe(std::string_view arg) {
    if (arg.size() < 4) return false;
    const std::string_view tail = arg.substr(arg.size() - 4);
    constexpr std::string_view exe = ".exe";
    for (std::size_t i = 0; i < exe.size(); ++i) {
        const char ch = tail[i];
        const char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        if (lower != exe[i]) return false;
    }
    return true;
}

std::optional<std::string> read_link(const std::string& path) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        // readlink cuts a long target without saying so, so a result that fills the buffer counts
        // as cut: a 256-byte target fills the first buffer and is read again into 512.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string> read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read up to the end of the stream, since files under /proc report a size of zero and cannot
    // be measured first.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A drive ("C:\Games\..."), the root of one ("\Games\...") or a Unix path from
// "/" names the same program whatever folder the process runs in.
bool names_its_own_folder(std::string_view program) {
    if (program.size() >= 2 && program[1] == ':') return true;
    // front() needs a non-empty name; the .exe test that picked it ensures at least four
    // characters.
    return program.front() == '/' || program.front() == '\\';
}

// The program named relative to the working folder, as the Unix path it stands for.
std::string in_folder(const std::string& folder, std::string_view program) {
    // Works on the text alone, without resolving links: /srv/games with bin\..\Game.exe becomes
    // /srv/games/bin/../Game.exe, then /srv/games/Game.exe.
    std::string relative(program);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return (std::filesystem::path(folder) / relative).lexically_normal().string();
}

}  // namespace

bool is_wine_loader(std::string_view exe_path) {
    const auto slash = exe_path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? exe_path : exe_path.substr(slash + 1);
    constexpr std::array<std::string_view, 4> loaders{"wine", "wine64", "wine-preloader", "wine64-preloader"};
    for (auto loader : loaders) {
        if (name == loader) return true;
    }
    return false;
}

std::optional<std::string> windows_program_in_cmdline(std::string_view cmdline) {
    while (!cmdline.empty()) {
        const auto end = cmdline.find('\0');
        const std::string_view arg = cmdline.substr(0, end);
        if (ends_with_exe(arg)) return std::string(arg);
        // An argument without a closing NUL is the last one; after a closed last argument the
        // remainder is empty and the loop condition ends the search.
        if (end == std::string_view::npos) break;
        cmdline.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::optional<std::string> process_program(const std::string& proc_root, std::uint32_t pid) {
    if (pid == 0) return std::nullopt;
    const std::string proc = proc_root + "/" + std::to_string(pid);
    auto exe = read_link(proc + "/exe");
    if (!exe || exe->empty()) return std::nullopt;
    if (!is_wine_loader(*exe)) return exe;
    const auto cmdline = read_whole(proc + "/cmdline");
    auto program = cmdline ? windows_program_in_cmdline(*cmdline) : std::nullopt;
    if (!program) return exe;
    if (names_its_own_folder(*program)) return program;
    // Without its working folder the name is all there is; it then matches no
    // rule that wants a folder.
    const auto folder = read_link(proc + "/cwd");
    if (!folder || folder->empty()) return program;
    return in_folder(*folder, *program);
}

}  // namespace vdr::x11

namespace vdr::native {

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(getpid()); }

std::optional<std::string> process_image_path(std::uint32_t pid) { return x11::process_program("/proc", pid); }

}  // namespace vdr::native
