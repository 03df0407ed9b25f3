#pragma once
// The application's one command handler: routes a page call by its exact name,
// decodes its arguments by kind and answers it once.
#include <string_view>
#include <vector>

#include "platform/app.hpp"

namespace vdr::shell {

// False when the name is not a command; the layer then answers not-found.
bool invoke_dispatch(platform::App& app, platform::Invoke& call);

// The 28 command names in routing order.
const std::vector<std::string_view>& command_names();

}  // namespace vdr::shell
