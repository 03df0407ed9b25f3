// The one web context that every window's view shares: one website data manager on
// a fixed folder, so all pages of the application's origin share one local storage
// that survives a restart.
#include "platform/debug_log.hpp"
#include "platform/folders.hpp"
#include "platform/gtk/app_state.hpp"
#include "platform/gtk/local_storage_copy.hpp"
#include "platform/threads.hpp"

namespace vdr::platform::gtk {

namespace {

// Each view has its own web process; these keep the small pages' processes lean:
// caches are released from a third of the limit on and dropped hard from half.
constexpr guint kWebProcessMemoryLimitMb = 256;
constexpr double kConservativeThreshold = 0.33;
constexpr double kStrictThreshold = 0.5;

WebKitMemoryPressureSettings* memory_pressure_settings() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, kWebProcessMemoryLimitMb);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservativeThreshold);
    webkit_memory_pressure_settings_set_strict_threshold(settings, kStrictThreshold);
    return settings;
}

// WebKit keeps the pages' local storage in this folder of its data folder; the
// copies kept against its loss lie beside it, where WebKit never looks.
constexpr const char* kStores = "localstorage";
constexpr const char* kCopies = "localstorage-copy";

void log_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) append_debug_log(line);
}

}  // namespace

Result<WebKitWebContext*> make_web_context(const AppContext& context, LocalStorageCopies& storage) {
    if (context.identifier.empty() || context.identifier.find('/') != std::string::npos ||
        context.identifier == "." || context.identifier == "..")
        return fail("the application identifier cannot name a folder: " + context.identifier);
    auto base = local_data_dir();
    if (!base) return fail("no per-user data folder (LOCALAPPDATA, XDG_DATA_HOME and HOME are unset)");
    const auto web_data = *base / context.identifier / "webdata";
    const std::string data_dir = web_data.string();
    const std::string cache_dir = (web_data / "cache").string();
    // Before the network process opens the stores.
    log_lines(storage.start(web_data / kStores, web_data / kCopies));
    if (storage.unread()) append_debug_log("local storage could not be read at start: " + *storage.unread());

    WebKitMemoryPressureSettings* pressure = memory_pressure_settings();
    // The network process takes its settings from the first data manager created.
    webkit_website_data_manager_set_memory_pressure_settings(pressure);
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
                                                             "base-data-directory", data_dir.c_str(),
                                                             "base-cache-directory", cache_dir.c_str(),
                                                             nullptr));
    auto* web_context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
                                                        manager, "memory-pressure-settings", pressure,
                                                        nullptr));
    g_object_unref(manager);
    webkit_memory_pressure_settings_free(pressure);

    webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_app_scheme(web_context);
    return web_context;
}

void copy_local_storage_at_exit(LocalStorageCopies& storage) { log_lines(storage.copy_at_end()); }

void keep_local_storage_copied(LocalStorageCopies& storage) {
    storage.copy_if_changed_elsewhere(spawn_worker, log_lines);
}

}  // namespace vdr::platform::gtk
