#include "lib/shell/dispatch.hpp"

#include <array>
#include <string_view>

#include "lib/net/commands.hpp"
#include "lib/overlay/commands.hpp"
#include "lib/overlay/tracked_cards.hpp"
#include "lib/shell/args.hpp"
#include "platform/threads.hpp"
#include "vdr_keys/wipe_visor.hpp"

namespace vdr::shell {

using platform::AnswerJson;
using platform::App;
using platform::Json;
using platform::Responder;

namespace {

void answer(Responder& r, const Status& s) {
    if (s) r.resolve(AnswerJson(nullptr));
    else r.reject(s.error());
}

template <class J>
void answer(Responder& r, const Result<J>& v) {
    if (v) r.resolve(AnswerJson(v.value()));
    else r.reject(v.error());
}

// Bodies that wait on the network or on keystroke pauses run on a worker so the
// windows stay responsive; their answer reaches the page on the main thread.
template <class Body>
void on_worker(Responder& r, Body body) {
    bool started = platform::spawn_worker([r, body = std::move(body)]() mutable {
        Responder rr = r;
        answer(rr, body());
    });
    if (!started) r.reject("failed to spawn thread");
}

using Handler = void (*)(App&, const Args&, Responder&);

struct Command {
    std::string_view name;
    Handler run;
};

// The routing order: by the byte length of the name, shortest first.
const std::array<Command, 28> kCommands{{
    {"vdr_mox_get",
     [](App&, const Args& a, Responder& r) {
         auto path = a.text("path");
         auto key = a.text("secretKey");
         auto bearer = a.optional_text("appBearer");
         on_worker(r, [=] { return net::vdr_mox_get(path, key, bearer); });
     }},
    {"vdr_map_open", [](App& app, const Args& a, Responder& r) { answer(r, overlay::vdr_map_open(app, a.value("status"))); }},
    {"vdr_mox_post",
     [](App&, const Args& a, Responder& r) {
         auto path = a.text("path");
         auto key = a.text("secretKey");
         auto bearer = a.optional_text("appBearer");
         auto hash = a.text("hash");
         auto message = a.text("message");
         auto id = a.optional_int64("idNegotiation");
         on_worker(r, [=] { return net::vdr_mox_post(path, key, bearer, hash, message, id); });
     }},
    {"vdr_map_close", [](App& app, const Args&, Responder& r) { answer(r, overlay::vdr_map_close(app)); }},
    {"vdr_layout_set",
     [](App& app, const Args& a, Responder& r) {
         auto slots = a.value("slots");
         auto apply = a.optional_boolean("apply");
         auto active = a.optional_boolean("active");
         answer(r, overlay::vdr_layout_set(app, slots, apply, active));
     }},
    {"vdr_layout_screen", [](App&, const Args&, Responder& r) { answer(r, overlay::vdr_layout_screen()); }},
    {"vdr_crafting_open",
     [](App& app, const Args& a, Responder& r) { answer(r, overlay::vdr_crafting_open(app, a.value("status"))); }},
    {"vdr_update_install",
     [](App& app, const Args& a, Responder& r) {
         auto url = a.text("url");
         auto sha = a.text("sha256");
         auto file = a.text("fileName");
         answer(r, net::vdr_update_install(app, url, sha, file));
     }},
    {"vdr_crafting_close", [](App& app, const Args&, Responder& r) { answer(r, overlay::vdr_crafting_close(app)); }},
    {"vdr_crafting_nudge",
     [](App& app, const Args& a, Responder& r) {
         auto dx = a.int32("dx");
         auto dy = a.int32("dy");
         answer(r, overlay::vdr_crafting_nudge(app, dx, dy));
     }},
    {"vdr_overlay_publish",
     [](App& app, const Args& a, Responder& r) { answer(r, overlay::vdr_overlay_publish(app, a.value("status"))); }},
    {"vdr_send_wipe_visor",
     [](App&, const Args&, Responder& r) { on_worker(r, [] { return keys::vdr_send_wipe_visor(); }); }},
    {"vdr_mox_dev_env_keys", [](App&, const Args&, Responder& r) { r.resolve(AnswerJson(nullptr)); }},
    {"vdr_verify_hud_ready",
     [](App&, const Args& a, Responder& r) {
         auto ready = a.boolean("ready");
         auto href = a.optional_text("href");
         auto title = a.optional_text("title");
         answer(r, overlay::vdr_verify_hud_ready(ready, href, title));
     }},
    {"vdr_mox_toast_publish",
     [](App& app, const Args& a, Responder& r) { answer(r, overlay::vdr_mox_toast_publish(app, a.value("status"))); }},
    {"vdr_layout_editor_open",
     [](App& app, const Args& a, Responder& r) {
         answer(r, overlay::vdr_layout_editor_open(app, a.value("payload")));
     }},
    {"vdr_afk_banner_publish",
     [](App& app, const Args& a, Responder& r) {
         answer(r, overlay::vdr_afk_banner_publish(app, a.value("status")));
     }},
    {"vdr_overlay_set_compact",
     [](App& app, const Args& a, Responder& r) {
         answer(r, overlay::vdr_overlay_set_compact(app, a.boolean("compact")));
     }},
    {"vdr_layout_editor_close",
     [](App& app, const Args&, Responder& r) { answer(r, overlay::vdr_layout_editor_close(app)); }},
    {"vdr_crafting_tracked_get",
     [](App&, const Args&, Responder& r) { r.resolve(AnswerJson(overlay::crafting_tracked_json())); }},
    {"vdr_crafting_tracked_set",
     [](App& app, const Args& a, Responder& r) {
         answer(r, overlay::vdr_crafting_tracked_set(app, a.text("json")));
     }},
    {"vdr_hangar_zorvel_config",
     [](App&, const Args&, Responder& r) { on_worker(r, [] { return net::vdr_hangar_zorvel_config(); }); }},
    {"vdr_crafting_get_position",
     [](App& app, const Args&, Responder& r) { answer(r, overlay::vdr_crafting_get_position(app)); }},
    {"vdr_crafting_place_config",
     [](App&, const Args& a, Responder& r) {
         auto custom = a.boolean("custom");
         auto x = a.int32("x");
         auto y = a.int32("y");
         answer(r, overlay::vdr_crafting_place_config(custom, x, y));
     }},
    {"vdr_overlay_set_text_input",
     [](App& app, const Args& a, Responder& r) {
         answer(r, overlay::vdr_overlay_set_text_input(app, a.boolean("active")));
     }},
    {"vdr_overlay_set_interactive",
     [](App& app, const Args& a, Responder& r) {
         answer(r, overlay::vdr_overlay_set_interactive(app, a.boolean("interactive")));
     }},
    {"vdr_crafting_tracked_persist",
     [](App&, const Args&, Responder& r) {
         // Save tells the user whether the file was written, so a failed write
         // is reported rather than answered as success.
         answer(r, overlay::persist_crafting_tracked(overlay::crafting_tracked_json()));
     }},
    {"vdr_crafting_tracked_publish",
     [](App& app, const Args& a, Responder& r) {
         answer(r, overlay::vdr_crafting_tracked_publish(app, a.value("status")));
     }},
}};

constexpr size_t kShortest = 11;
constexpr size_t kLongest = 28;

}  // namespace

const std::vector<std::string_view>& command_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (auto& c : kCommands) v.push_back(c.name);
        return v;
    }();
    return names;
}

bool invoke_dispatch(App& app, platform::Invoke& call) {
    const std::string& name = call.command;
    if (name.size() < kShortest || name.size() > kLongest) return false;
    for (const Command& c : kCommands) {
        if (c.name.size() != name.size() || c.name != name) continue;
        Args args(call.args);
        try {
            c.run(app, args, call.respond);
        } catch (const ArgumentError& e) {
            call.respond.reject("invalid args `" + e.key + "` for command `" + name + "`: " + e.reason);
        }
        return true;
    }
    return false;
}

}  // namespace vdr::shell
