#pragma once
// The bodies of the four network commands. The first three hold the calling
// thread while their requests run; the update install answers at once and works
// on a thread of its own. The secret key and bearer are used for the one call and
// kept nowhere. Each group is headed by the file that holds its bodies.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::net {

// commands.cpp
Result<platform::AnswerJson> vdr_mox_get(const std::string& path, const std::string& secret_key,
                                           const std::optional<std::string>& app_bearer);

Result<platform::AnswerJson> vdr_mox_post(const std::string& path,
                                            const std::string& secret_key,
                                            const std::optional<std::string>& app_bearer,
                                            const std::string& hash, const std::string& message,
                                            std::optional<std::int64_t> id_negotiation);

// {initialOpenTime, cycleDriftMs, designOnlineMin, designOfflineMin}, in that order.
Result<platform::AnswerJson> vdr_hangar_zorvel_config();

// update_command.cpp
// Null at once when the checks pass; the worker emits "vdr-update-failed" on a
// failure, or requests exit code 0 once the installer has started.
Status vdr_update_install(platform::App& app, const std::string& url, const std::string& sha256,
                          const std::string& file_name);

}  // namespace vdr::net
