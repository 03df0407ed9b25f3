// Process entry: the desktop backends are linked in; everything else is the shell.
#include "lib/shell/startup.hpp"

int main() { return vdr::shell::run_app(); }
