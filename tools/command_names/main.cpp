// Writes the names of the native command table to a file as a JSON array, in
// ascending order: vdr-command-names OUT
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lib/shell/dispatch.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vdr-command-names OUT\n", stderr);
        return 2;
    }
    const auto names = vdr::shell::command_names();
    const vdr::platform::Json list = std::vector<std::string>(names.begin(), names.end());
    std::ofstream out(argv[1], std::ios::trunc);
    out << list.dump(2) << '\n';
    return out.good() ? 0 : 1;
}
