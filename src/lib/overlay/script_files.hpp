#pragma once
// The scripts the overlay side runs in its pages are plain script files, compiled
// in as text; a window fills in its own names (page globals, flags) at the
// placeholders, which are upper-case words of the file.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace vdr::overlay {

using ScriptValues = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The file's text without its comment lines, each placeholder word replaced by
// its value in one pass, so a value never has its own words replaced.
std::string fill_script(std::string_view file_text, ScriptValues values);

}  // namespace vdr::overlay
