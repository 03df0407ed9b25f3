"""The WebKitGTK side of the page-test harness: built pages in WebKitGTK 4.1 views on a
private desktop (Xvfb and openbox), driven by the page tests over stdin and stdout.

It is started with its options as JSON text (`xftDpi`, `gdkScale`: the desktop's
scaling) and then reads one request a line, `{"id", "op", ...}`, and answers each
with `{"id", "ok", "value"}` or `{"id", "ok": false, "error"}`; a page's console lines
and uncaught errors come unasked as `{"event": "console" | "pageerror", "view", ...}`.
Input goes through the X server's test extension (xdotool), so the page gets what a
user's pointer and keyboard give it, focus changes between windows included.
"""
import base64
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e", "support"))
from desktop import Desktop  # noqa: E402

REFERENCE_DPI = 96.0
# The harness's own channel from the page: console lines and uncaught errors; and a
# count of the input that reached it, by which a test knows its keys and clicks are in.
REPORT_SCRIPT = """(() => {
  const input = { key: 0, mousedown: 0, mouseup: 0, wheel: 0 };
  Object.defineProperty(window, '__vdrHarnessInput', { value: input });
  const MODIFIERS = new Set(['Control', 'Shift', 'Alt', 'Meta']);
  window.addEventListener('keyup', (e) => { if (!MODIFIERS.has(e.key)) input.key += 1; }, true);
  for (const type of ['mousedown', 'mouseup', 'wheel']) window.addEventListener(type, () => { input[type] += 1; }, true);
  const post = (m) => { try { window.webkit.messageHandlers.vdrHarnessReport.postMessage(JSON.stringify(m)); } catch (_) {} };
  for (const type of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[type].bind(console);
    console[type] = (...args) => {
      post({ kind: 'console', type: type === 'warn' ? 'warning' : type, text: args.map(String).join(' ') });
      original(...args);
    };
  }
  window.addEventListener('error', (e) => post({ kind: 'pageerror', text: String(e.error && e.error.stack ? e.error.stack : e.message) }));
  window.addEventListener('unhandledrejection', (e) => post({ kind: 'pageerror', text: String(e.reason && e.reason.stack ? e.reason.stack : e.reason) }));
})();"""


# The answers' own channel: what the desktop's programs print goes to stderr.
ANSWERS = os.fdopen(os.dup(1), "w")
os.dup2(2, 1)


def send(message):
    ANSWERS.write(json.dumps(message) + "\n")
    ANSWERS.flush()


class Host:
    def __init__(self, desktop, options):
        import gi
        gi.require_version("Gtk", "3.0")
        gi.require_version("Gdk", "3.0")
        gi.require_version("GdkX11", "3.0")
        gi.require_version("WebKit2", "4.1")
        from gi.repository import Gdk, GdkX11, Gio, GLib, Gtk, WebKit2  # noqa: F401
        self.Gdk, self.Gio, self.GLib, self.Gtk, self.WebKit2 = Gdk, Gio, GLib, Gtk, WebKit2
        self.desktop = desktop
        self.xft_dpi = options.get("xftDpi") or 0
        self.views = {}
        # As the layer does: an unknown font resolution would zoom pages by -1.
        settings = Gtk.Settings.get_default()
        if settings.props.gtk_xft_dpi <= 0:
            settings.props.gtk_xft_dpi = int(REFERENCE_DPI * 1024)
        # Another application's window, to which the focus goes when a test makes the
        # page's window lose it.
        self.other = Gtk.Window(title="Another window")
        self.other.set_default_size(200, 120)
        self.other.move(1600, 900)
        self.other.show_all()

    # ---- scaling, the layer's way (src/platform/gtk/windows.cpp) ----
    def units(self, window):
        gdk_scale = max(1, window.get_scale_factor())
        resolution = self.Gdk.Screen.get_default().get_resolution()
        view_scale = resolution / REFERENCE_DPI if resolution > 0 else 1.0
        per_logical = self.xft_dpi / REFERENCE_DPI if self.xft_dpi else float(gdk_scale)
        return per_logical, gdk_scale, view_scale

    def xid(self, widget):
        return widget.get_toplevel().get_window().get_xid()

    def run(self):
        channel = self.GLib.IOChannel.unix_new(sys.stdin.fileno())
        self.GLib.io_add_watch(channel, self.GLib.PRIORITY_DEFAULT, self.GLib.IOCondition.IN | self.GLib.IOCondition.HUP,
                               self.on_input)
        send({"event": "ready"})
        self.Gtk.main()

    def on_input(self, channel, condition):
        line = sys.stdin.readline()
        if not line:
            self.Gtk.main_quit()
            return False
        request = json.loads(line)
        rid = request["id"]


        def answer(value=None, error=None):
            send({"id": rid, "ok": error is None, "value": value, "error": error})

        try:
            getattr(self, "op_" + request["op"])(request, answer)
        except Exception as err:  # the test sees the failure as its own
            answer(error=f"{request['op']}: {err}")
        return True

    # ---- views ----
    def op_open(self, r, answer):
        WebKit2 = self.WebKit2
        content = WebKit2.UserContentManager()
        self.add_scripts(content, [REPORT_SCRIPT])
        name = r["view"]
        content.register_script_message_handler("vdrHarnessReport")
        content.connect("script-message-received::vdrHarnessReport",
                        lambda _m, value: send(dict(json.loads(value.to_string()), event="report", view=name)))
        context = WebKit2.WebContext.new_ephemeral()
        # Outside addresses fail, as in the Chromium tier: through a proxy that answers
        # nothing, with the test's own server left direct.
        context.get_website_data_manager().set_network_proxy_settings(
            WebKit2.NetworkProxyMode.CUSTOM, WebKit2.NetworkProxySettings.new("http://127.0.0.1:9", ["127.0.0.1"]))
        view = WebKit2.WebView(web_context=context, user_content_manager=content)
        view.connect("resource-load-started", lambda _v, resource, request: send(
            {"event": "report", "view": name, "kind": "request", "method": request.get_http_method() or "GET",
             "url": request.get_uri()}))
        window = self.Gtk.Window(title="page " + name)
        per_logical, gdk_scale, view_scale = self.units(window)
        view.set_zoom_level(per_logical / gdk_scale / view_scale)
        window.set_default_size(*self.window_size(window, r))
        # Views side by side, never over one another: what the screen shows of one
        # is its own drawing.
        slot = len(self.views) % 4
        window.move((slot % 2) * 1920, (slot // 2) * 1200)
        window.add(view)
        self.views[name] = view
        window.show_all()
        answer(self.scale(view))

    def window_size(self, window, r):
        """The window's size in GTK units for a page of that many CSS pixels."""
        per_logical, gdk_scale, _view_scale = self.units(window)
        return round(r["width"] * per_logical / gdk_scale), round(r["height"] * per_logical / gdk_scale)

    def op_resize(self, r, answer):
        window = self.views[r["view"]].get_toplevel()
        window.resize(*self.window_size(window, r))
        answer(None)

    def add_scripts(self, content, sources):
        WebKit2 = self.WebKit2
        for source in sources:
            content.add_script(WebKit2.UserScript.new(source, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                                      WebKit2.UserScriptInjectionTime.START, None, None))

    def op_scripts(self, r, answer):
        """Scripts that run before the page's own in every page the view loads from now on."""
        self.add_scripts(self.views[r["view"]].get_user_content_manager(), r["scripts"])
        answer(None)

    def load(self, view, url, answer):
        def changed(_view, event):
            if event == self.WebKit2.LoadEvent.FINISHED:
                view.disconnect(handler)
                answer(None)
        handler = view.connect("load-changed", changed)
        if url is None:
            view.reload()
        else:
            view.load_uri(url)

    def op_load(self, r, answer):
        self.load(self.views[r["view"]], r.get("url"), answer)

    def op_close(self, r, answer):
        view = self.views.pop(r["view"])
        view.get_toplevel().destroy()
        answer(None)

    def op_eval(self, r, answer):
        view = self.views[r["view"]]

        def done(_view, result):
            try:
                value = view.call_async_javascript_function_finish(result)
            except self.GLib.Error as err:
                answer(error=err.message)
                return
            answer(json.loads(value.to_string()))

        # The function's value goes back as JSON text: undefined as null.
        arg = json.dumps(r["arg"]) if "arg" in r else ""
        body = ("const value = await (" + r["fn"] + ")(" + arg + ");\n"
                "return JSON.stringify(value === undefined ? null : value);")
        view.call_async_javascript_function(body, -1, None, None, None, None, done)

    def scale(self, view):
        """Screen pixels per CSS pixel of the view."""
        _per_logical, gdk_scale, view_scale = self.units(view.get_toplevel())
        return gdk_scale * view_scale * view.get_zoom_level()

    # ---- input through the X server ----
    def xdotool(self, argv, answer, value=None):
        process = self.Gio.Subprocess.new(["xdotool"] + argv, self.Gio.SubprocessFlags.STDERR_PIPE)

        def finished(proc, result):
            _ok, _out, err = proc.communicate_utf8_finish(result)
            if proc.get_exit_status() != 0:
                answer(error=f"xdotool {' '.join(argv)}: {err}")
            else:
                answer(value)
        # The main loop keeps running meanwhile: the focus handshake needs this process.
        process.communicate_utf8_async(None, None, finished)

    def screen_point(self, view, x, y):
        per_logical, gdk_scale, view_scale = self.units(view.get_toplevel())
        _ok, left, top = view.get_window().get_origin()
        alloc = view.get_allocation()
        per_css = view_scale * view.get_zoom_level()  # GTK units per CSS pixel
        return [str(round((left + alloc.x + x * per_css) * gdk_scale)), str(round((top + alloc.y + y * per_css) * gdk_scale))]

    def op_activate(self, r, answer):
        """Gives the focus to the view's window, or to the other application's."""
        widget = self.other if r.get("view") is None else self.views[r["view"]]
        self.xdotool(["windowactivate", "--sync", str(self.xid(widget))], answer)

    def op_pointer(self, r, answer):
        view = self.views[r["view"]]
        argv = ["mousemove", "--sync"] + self.screen_point(view, r["x"], r["y"])
        for action in r.get("actions", []):
            argv += {"click": ["click", "1"], "down": ["mousedown", "1"], "up": ["mouseup", "1"],
                     "wheelUp": ["click", "4"], "wheelDown": ["click", "5"]}[action]
        self.xdotool(argv, answer)

    def op_keys(self, r, answer):
        self.xdotool(["key", "--clearmodifiers", "--delay", "20"] + r["keys"], answer)

    def op_type(self, r, answer):
        self.xdotool(["type", "--delay", "20", "--", r["text"]], answer)

    # ---- pixels as the screen shows them ----
    def op_capture(self, r, answer):
        view = self.views[r["view"]]
        per_logical, gdk_scale, view_scale = self.units(view.get_toplevel())
        per_css = view_scale * view.get_zoom_level()
        alloc = view.get_allocation()
        x, y, w, h = r.get("rect") or [0, 0, alloc.width / per_css, alloc.height / per_css]
        pixbuf = self.Gdk.pixbuf_get_from_window(view.get_window(), alloc.x + round(x * per_css), alloc.y + round(y * per_css),
                                                 max(1, round(w * per_css)), max(1, round(h * per_css)))
        if pixbuf is None:
            raise RuntimeError("the view's window could not be read")
        if pixbuf.get_n_channels() == 3:
            pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
        width, height, rows = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
        data = pixbuf.get_pixels()
        rgba = b"".join(data[row * rows:row * rows + width * 4] for row in range(height))
        answer({"width": width, "height": height, "data": base64.b64encode(rgba).decode()})


def main():
    options = json.loads(sys.argv[1]) if len(sys.argv) > 1 else {}
    # Room for a HUD at its largest size on a screen of two pixels per CSS pixel.
    with Desktop(window_manager="openbox", tray=False, xvfb_args=("-screen", "0", "3840x2400x24")) as desktop:
        os.environ.update(desktop.env)
        if options.get("xftDpi"):
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {int(options['xftDpi'])}\n", env=desktop.env,
                           text=True, check=True)
        if options.get("gdkScale"):
            os.environ["GDK_SCALE"] = str(int(options["gdkScale"]))
        Host(desktop, options).run()


if __name__ == "__main__":
    main()
