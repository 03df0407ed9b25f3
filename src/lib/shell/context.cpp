/*
 * Parses the compiled-in JSON documents into the AppContext that the application is built from.
 * build_generated_context reads the names, the main window and the icon, and has window_grants
 * check the capability's commands against those the permission allows. Fields read with at are
 * required and throw when absent.
 */
#include "lib/shell/context.hpp"

#include <set>
#include <stdexcept>

#include <config_documents.hpp>

namespace vdr::shell {

using platform::Json;

namespace {

platform::WindowOptions window_from(const Json& w) {
    platform::WindowOptions o;
    o.label = w.at("label").get<std::string>();
    o.page = w.at("url").get<std::string>();
    o.title = w.at("title").get<std::string>();
    o.inner_size = std::array<double, 2>{w.at("width").get<double>(), w.at("height").get<double>()};
    // From here on a missing flag takes the default given beside it, but one that is present and
    // not a boolean still throws.
    o.visible = w.value("visible", true);
    o.focused = w.value("focus", true);
    o.decorations = w.value("decorations", true);
    o.shadow = w.value("shadow", true);
    o.resizable = w.value("resizable", true);
    o.maximizable = w.value("maximizable", true);
    o.minimizable = w.value("minimizable", true);
    o.closable = w.value("closable", true);
    o.skip_taskbar = w.value("skipTaskbar", false);
    o.always_on_top = w.value("alwaysOnTop", false);
    o.transparent = w.value("transparent", false);
    o.https_scheme = w.value("useHttpsScheme", false);
    o.drag_drop = w.value("dragDropEnabled", true);
    return o;
}

}  // namespace

platform::WindowGrants window_grants(const Json& capability, const Json& permission) {
    const auto defined = permission.at("commands").at("allow").get<std::set<std::string>>();
    platform::WindowGrants grants;
    // A capability without the "local" key counts as not local.
    if (!capability.value("local", false)) return grants;
    for (const Json& window : capability.at("windows")) {
        // The entry is created even when the window's command list is empty, and a label listed
        // twice gathers its commands in one entry.
        auto& commands = grants[window.at("label").get<std::string>()];
        for (const Json& command : window.at("commands")) {
            auto name = command.get<std::string>();
            if (!defined.contains(name)) throw std::runtime_error("the capability grants an unknown command " + name);
            commands.insert(std::move(name));
        }
    }
    return grants;
}

platform::AppContext build_generated_context() {
    const Json app = Json::parse(config::kAppJson);
    const Json capability = Json::parse(config::kCapabilityJson);

    platform::AppContext ctx;
    ctx.product_name = app.at("productName").get<std::string>();
    ctx.version = app.at("version").get<std::string>();
    ctx.identifier = app.at("identifier").get<std::string>();
    // The first entry describes the main window; an empty list throws.
    ctx.main_window = window_from(app.at("windows").at(0));
    ctx.grants = window_grants(capability, Json::parse(config::kPermissionJson));

    platform::Icon icon;
    // The size is set here rather than read from the data: 32 x 32 pixels at 4 octets each need
    // 4096 octets.
    icon.width = 32;
    icon.height = 32;
    icon.rgba.assign(config::kWindowIconRgba, config::kWindowIconRgba + config::kWindowIconSize);
    ctx.window_icon = std::move(icon);
    return ctx;
}

}  // namespace vdr::shell
