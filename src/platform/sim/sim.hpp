#pragma once
// The simulated backend: the whole layer and the native window functions in one
// process, deterministic, for tests. Every operation is recorded; windows are
// fake; the main thread is the test's thread and runs posted tasks only when the
// test pumps them; sleeps run on a virtual clock that the test advances.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/native.hpp"
#include "platform/sim/op_kind.hpp"
#include "platform/window_shapes.hpp"

namespace vdr::sim {

using platform::AnswerJson;
using platform::Json;

// One recorded operation: its kind, the window label or native title it concerned,
// and its detail (script, event name, payload text and sender, coordinates). Scripts and
// events sent while a window's page loads are recorded when they reach it, once
// the load has finished.
struct Op {
    OpKind kind{};
    std::string target;
    std::string detail;
    std::uint64_t at_ms = 0;
};

struct FakeWindow {
    native::WindowId id = 0;
    std::uint32_t pid = 0;
    std::string title;
    native::Rect rect{0, 0, 800, 600};
    bool visible = false;
    bool topmost = false;
    bool noactivate = false;
    // Listed in the taskbar. As on the desktop, a window takes its builder's
    // no-taskbar option only when the layer maps it; one that a native show or
    // placement maps while hidden is taken on without it.
    bool in_taskbar = false;
    native::WindowId owner = 0;
    // The owner's managed round when the manager last read the owner: the
    // manager keeps the window above its owner only while the two agree. A set
    // that comes less than kOwnerRelinkMs after a delete is not read (0).
    std::uint64_t owner_round = 0;
    // Its managed round: a new one each time the manager takes it on anew.
    std::uint64_t managed_round = 0;
    // Minimised, and on which desktop, as the manager keeps it (an owner's
    // windows go along with it).
    bool minimised = false;
    int desktop = 0;
    std::string label;       // set for windows of the simulated layer
    std::string image_path;  // the owning process's executable
    bool accepts_focus = true;
};

// A page call's answer as the page would see it.
struct PageCall {
    int answers = 0;  // how many answers the layer gave; one, once it has answered
    bool answered = false;
    bool ok = false;
    AnswerJson value;
    std::string error;
};

// ---- the simulated application ----
// Builds a fresh simulation (clock, windows, queue, record) and its App; the
// calling thread becomes the main thread.
platform::App& start(platform::AppBuilder builder = {}, platform::AppContext context = {});
// Ends the current simulation; waits for its threads to finish their current step.
void stop();
platform::App& app();

// Runs every queued main-thread task, including those queued meanwhile.
void pump();
// Moves the virtual clock forward, waking sleepers and firing timers in time
// order and running the main-thread queue after each step, until nothing is runnable.
void advance(std::uint64_t ms);
std::uint64_t now();

// Fires the first Ready run event (creates "main", runs setup) the way the
// desktop backend does; returns the setup's status.
Status ready(platform::RunEventHandler on_event = {});
// Delivers a close request from the window manager; true when the window closed.
bool request_close(const std::string& label);
std::optional<int> exit_code();

// ---- pages ----
// A message as a page object posts it (JSON text, taken raw, as the desktop's relay
// takes it), from the window with this label, through the layer's page-call router;
// the answer arrives once the main queue has run.
std::shared_ptr<PageCall> page_post(const std::string& label, std::string text,
                                    std::optional<std::string> page_url = std::nullopt);
// A command call from the window with this label, as the page object sends it.
std::shared_ptr<PageCall> page_invoke(const std::string& label, const std::string& command,
                                      Json args = Json::object(),
                                      std::optional<std::string> page_url = std::nullopt);
// Finishes a page load in a window (calls its page-load handler) with this address.
void finish_load(const std::string& label, const std::string& url);
// When true (the default) a built window's page load starts and finishes by
// itself through the main queue.
void set_auto_load(bool on);
// While on, building a window with this label fails (the toolkit refused it).
void fail_builds(const std::string& label, bool on);
std::optional<std::string> window_page_url(const std::string& label);

// ---- the record ----
std::vector<Op> ops();
std::vector<Op> ops_of(OpKind kind);
void clear_ops();

// ---- the fake desktop ----
// One monitor, the primary, and the system DPI (Xft.dpi; 0 when unset).
void set_screen(native::Rect primary, std::uint32_t dpi);
// The monitors in the toolkit's order and which one the display names primary;
// none, as an X server without a RandR primary output.
void set_monitors(std::vector<native::Rect> monitors, std::optional<std::size_t> primary);
// The toolkit's own integer scale, as GDK_SCALE sets it (1 unless set).
void set_toolkit_scale(int scale);
// A window of another process; one whose id is set gets that id, as a new
// window that the display gives the id of one destroyed before.
native::WindowId add_foreign_window(FakeWindow w);
void remove_foreign_window(native::WindowId id);   // its process closed it
// Its program unmapped and mapped it again: the manager takes it on anew and
// forgets what it kept above it.
void remap_foreign_window(native::WindowId id);
// Minimised, or moved to a desktop, by the user; the windows it owns go along.
void minimise_foreign_window(native::WindowId id);
void move_foreign_window_to_desktop(native::WindowId id, int desktop);
// How long after a delete of a window's owner a new owner must come for the
// manager to read it (as KWin does).
inline constexpr std::uint64_t kOwnerRelinkMs = 300;
std::optional<FakeWindow> fake_window(native::WindowId id);
void set_foreground(native::WindowId id);
// A compositing manager on the display (present at start): a change reshapes every
// window and reaches every page as the native side's compositor event.
void set_composited(bool on);
// The shapes a window has now: none for a window that does not exist.
std::optional<platform::WindowShapes> window_shapes_of(const std::string& label);
// Whether the fake display accepts keys; keys sent are recorded as Key ops.
void set_keys_available(bool on);
// A notification-area host on the bus (present at start). A registered icon is
// built, and recorded as a Tray op, by a main-thread task once a host is there.
void set_tray_host(bool present);
// A Secret Service on the bus (present at start), and the items it holds by name.
// Its answers reach the main queue as tasks, as a bus round trip would.
void set_secret_service(bool present);
std::map<std::string, std::string> secret_service_items();

}  // namespace vdr::sim
