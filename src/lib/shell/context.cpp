#include "lib/shell/context.hpp"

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

platform::AppContext build_generated_context() {
    const Json app = Json::parse(config::kAppJson);
    const Json capability = Json::parse(config::kCapabilityJson);

    platform::AppContext ctx;
    ctx.product_name = app.at("productName").get<std::string>();
    ctx.version = app.at("version").get<std::string>();
    ctx.identifier = app.at("identifier").get<std::string>();
    ctx.main_window = window_from(app.at("windows").at(0));
    if (capability.value("local", false))
        ctx.granted_labels = capability.at("windows").get<std::vector<std::string>>();

    platform::Icon icon;
    icon.width = 32;
    icon.height = 32;
    icon.rgba.assign(config::kWindowIconRgba, config::kWindowIconRgba + config::kWindowIconSize);
    ctx.window_icon = std::move(icon);
    return ctx;
}

}  // namespace vdr::shell
