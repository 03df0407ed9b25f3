#pragma once
// Under Wine or Proton a Windows program's process runs the Wine loader, so its
// executable says nothing about the program; its command line does.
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

}  // namespace vdr::x11
