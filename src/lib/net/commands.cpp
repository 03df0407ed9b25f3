/*
 * Connects the page's network commands to the clients that carry them out. Each body reads the
 * active endpoints when it is called, derives the service address from them and passes the result
 * or error back. The page supplies a path and credentials for the trading calls, but not the host.
 */
#include "lib/net/commands.hpp"

#include "lib/net/endpoints.hpp"
#include "lib/net/hangar_config.hpp"
#include "lib/net/mox_client.hpp"
#include "lib/net/mox_post.hpp"

namespace vdr::net {

Result<platform::AnswerJson> vdr_mox_get(const std::string& path, const std::string& secret_key,
                                           const std::optional<std::string>& app_bearer) {
    return mox_get(trading_service_address(active_endpoints()), path, secret_key, app_bearer);
}

Result<platform::AnswerJson> vdr_mox_post(const std::string& path,
                                            const std::string& secret_key,
                                            const std::optional<std::string>& app_bearer,
                                            const std::string& hash, const std::string& message,
                                            std::optional<std::int64_t> id_negotiation) {
    return mox_post(trading_service_address(active_endpoints()), path, secret_key, app_bearer,
                    hash, message, id_negotiation);
}

Result<platform::AnswerJson> vdr_hangar_zorvel_config() {
    auto config = fetch_hangar_config(hangar_site_address(active_endpoints()));
    // The fetch or parse error goes on unchanged; JSON is built from a complete config only.
    if (!config) return fail(config.error());
    return hangar_config_json(config.value());
}

}  // namespace vdr::net
