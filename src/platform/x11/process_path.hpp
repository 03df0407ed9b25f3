#pragma once
// Under Wine or Proton a Windows program's process runs the Wine loader, so its
// executable says nothing about the program; its command line does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vdr::x11 {

// True when the executable is a Wine loader (wine, wine64 and their preloaders,
// the names Proton uses too).
bool is_wine_loader(std::string_view exe_path);

// The first argument of a /proc command line (arguments ended by NUL bytes)
// that ends in ".exe" in any case.
std::optional<std::string> windows_program_in_cmdline(std::string_view cmdline);

// The program that the process `pid` runs, read from `proc_root` (the /proc of
// the system, or a tree laid out like it): its executable, or under a Wine loader
// the Windows program of its command line. A program named relative to the
// working directory (`cd folder; wine Game.exe`) is taken from the process's
// working directory, as a Unix path; a drive or absolute path stays as written.
std::optional<std::string> process_program(const std::string& proc_root, std::uint32_t pid);

}  // namespace vdr::x11
