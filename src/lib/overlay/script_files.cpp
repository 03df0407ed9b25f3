/*
 * Turns a script's text into the one to run, line by line: fill_script drops comment lines and
 * hands the others to fill_line, which copies characters and swaps whole placeholder words.
 */
#include "lib/overlay/script_files.hpp"

namespace vdr::overlay {

namespace {

bool placeholder_char(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }

bool comment_line(std::string_view line) {
    const auto start = line.find_first_not_of(" \t");
    return start != std::string_view::npos && line.substr(start).starts_with("//");
}

void fill_line(std::string_view line, ScriptValues values, std::string& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (!placeholder_char(line[i])) {
            out += line[i++];
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && placeholder_char(line[end])) ++end;
        // The run is matched whole: with a value for FLAG, FLAG_ON stays as it is. A lone capital,
        // such as the S in getState, is looked up too.
        const std::string_view word = line.substr(i, end - i);
        const std::string_view* value = nullptr;
        for (const auto& [name, v] : values)
            if (name == word) value = &v;
        out += value ? *value : word;
        i = end;
    }
}

}  // namespace

std::string fill_script(std::string_view file_text, ScriptValues values) {
    std::string out;
    while (!file_text.empty()) {
        const auto eol = file_text.find('\n');
        const std::string_view line = file_text.substr(0, eol);
        file_text = eol == std::string_view::npos ? std::string_view() : file_text.substr(eol + 1);
        if (comment_line(line)) continue;
        fill_line(line, values, out);
        // Added only when text follows, so "a\n" gives "a".
        if (!file_text.empty()) out += '\n';
    }
    return out;
}

}  // namespace vdr::overlay
