// The notification-area icon: an AppIndicator (StatusNotifierItem) with a menu. Its
// image is written as a PNG into a folder private to the user, because indicators
// name their image by file.
//
// Nothing here waits on the session bus: the host's name is watched, the indicator
// is made when a host appears (now or later), and the icon counts as shown only
// while the indicator reports that a host holds it.
//
// StatusNotifierItem hosts report no clicks on the icon to the indicator library;
// the icon's own handler is therefore never called, and the menu opens on a click.
#include <libayatana-appindicator/app-indicator.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"
#include "platform/folders.hpp"
#include "platform/gtk/app_state.hpp"

namespace vdr::platform {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

struct MenuItemData {
    App* app;
    std::string id;
};

void on_menu_item(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<MenuItemData*>(data);
    App& app = *item->app;
    if (!app.tray || !app.tray->options.on_menu) return;
    auto on_menu = app.tray->options.on_menu;  // a copy: the handler may end the application
    on_menu(app, item->id);
}

// $XDG_RUNTIME_DIR/<identifier>, else <temp>/<identifier>-<uid>: created 0700, and
// an existing one used only when it is a real folder of ours that no one else may
// enter.
Result<std::filesystem::path> private_runtime_folder(const std::string& identifier) {
    std::filesystem::path folder;
    auto runtime = env_var("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty())
        folder = std::filesystem::path(*runtime) / identifier;
    else
        folder = temp_dir() / (identifier + "-" + std::to_string(getuid()));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(folder.string() + ": " + os_error_text(errno));
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) return fail(folder.string() + ": " + os_error_text(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
        return fail(folder.string() + ": not a private folder of this user");
    return folder;
}

Result<std::filesystem::path> write_icon_file(App& app, const Icon& icon) {
    GdkPixbuf* pixbuf = gtk::icon_pixbuf(icon);
    if (!pixbuf) return fail("the tray icon's pixels do not match its size");
    gchar* png = nullptr;
    gsize png_size = 0;
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &png, &png_size, "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        std::string text = error ? error->message : "cannot encode the tray icon";
        g_clear_error(&error);
        return fail(text);
    }
    const std::string data(png, png_size);
    g_free(png);
    auto folder = private_runtime_folder(app.context.identifier);
    if (!folder) return fail(folder.error());
    auto file = folder.value() / ("tray-icon-" + std::to_string(getpid()) + ".png");
    if (auto written = write_private_file(file, data); !written) return fail(written.error());
    return file;
}

GtkWidget* build_menu(App& app, const std::vector<MenuItem>& items) {
    GtkWidget* menu = gtk_menu_new();
    for (const auto& entry : items) {
        GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());  // plain text
        gtk_widget_set_sensitive(item, entry.enabled);
        g_signal_connect_data(item, "activate", G_CALLBACK(on_menu_item), new MenuItemData{&app, entry.id},
                              [](gpointer data, GClosure*) { delete static_cast<MenuItemData*>(data); },
                              GConnectFlags(0));
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    return menu;
}

void on_connection_changed(GObject*, gboolean connected, gpointer data) {
    App& app = *static_cast<App*>(data);
    if (app.tray) app.tray->shown = connected != FALSE;
}

Status make_indicator(App& app, gtk::TrayRecord& tray) {
    const std::optional<Icon>& icon = tray.options.icon ? tray.options.icon : app.context.window_icon;
    std::filesystem::path icon_file;
    if (icon) {
        auto written = write_icon_file(app, *icon);
        if (!written) return fail(written.error());
        icon_file = written.value();
    }
    const std::string id = app.context.identifier + "-tray-" + std::to_string(getpid());
    AppIndicator* indicator =
        app_indicator_new(id.c_str(), icon_file.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    g_signal_connect(indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(on_connection_changed), &app);
    app_indicator_set_title(indicator, tray.options.tooltip.c_str());
    tray.menu = build_menu(app, tray.options.menu);
    app_indicator_set_menu(indicator, GTK_MENU(tray.menu));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    tray.indicator = G_OBJECT(indicator);
    tray.icon_file = icon_file;
    return ok_status();
}

// A host on the bus: the first one gets the indicator made; later ones find it
// registering itself again. A failed build is tried again with the next host.
void on_host_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    App& app = *static_cast<App*>(data);
    if (app.tray && !app.tray->indicator) (void)make_indicator(app, *app.tray);
}

void on_host_vanished(GDBusConnection*, const gchar*, gpointer data) {
    App& app = *static_cast<App*>(data);
    if (app.tray) app.tray->shown = false;
}

Status register_tray(App& app, const TrayOptions& options) {
    if (app.tray) return fail("the tray icon is already registered");
    app.tray = std::make_unique<gtk::TrayRecord>();
    app.tray->options = options;
    app.tray->host_watch = g_bus_watch_name(G_BUS_TYPE_SESSION, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            on_host_appeared, on_host_vanished, &app, nullptr);
    return ok_status();
}

}  // namespace

bool tray_icon_shown(App& app) {
    return gtk::query_on_main<bool>(
        app, [](App& a) { return a.tray && a.tray->shown; }, false);
}

Status build_tray(App& app, const TrayOptions& options) {
    return gtk::query_on_main<Status>(
        app, [options](App& a) { return register_tray(a, options); }, fail("the event loop has ended"));
}

}  // namespace vdr::platform

namespace vdr::platform::gtk {

void close_tray(App& app) {
    if (!app.tray) return;
    g_bus_unwatch_name(app.tray->host_watch);
    if (app.tray->indicator) {
        g_signal_handlers_disconnect_by_data(app.tray->indicator, &app);
        // The indicator holds the menu's last reference and drops it as it goes,
        // so the menu is destroyed first, while it still exists.
        gtk_widget_destroy(app.tray->menu);
        g_object_unref(app.tray->indicator);
    }
    if (!app.tray->icon_file.empty()) remove_file(app.tray->icon_file);
    app.tray.reset();
}

}  // namespace vdr::platform::gtk
