#!/usr/bin/python3
"""CPU of the AFK band while it shows, against the same band standing still, both at
once over the same slices of time, each on a private Xvfb desktop
(tests/e2e/support/desktop.py):
  - "pulse": the built banner page (afk-banner.html from the build's dist folder, or
    --dist) in a bare see-through WebKitGTK view of the band's size, 1920 x 160,
    showing the band as the program shows it (its stored status visible);
  - "still": the same page and view with the band's animation stopped: what the band
    costs when nothing in it changes.
The page applies the stored status, and gets the least of the layer's page object
that its pulse uses: whether a compositor blends the windows, and the window's own
opacity (_NET_WM_WINDOW_OPACITY), which the page pulses instead of the band under a
compositor. With --player, WebKit composites (as players run it, over software GL)
where a compositor blends the windows, and draws uncomposited without one, as the
layer has it; without --player, it paints without compositing, as the tests run it. With --compositor
picom, both desktops have one, whose own CPU is printed too. The tree is the view's
process and its web processes; the timer is utime + stime from /proc/<pid>/stat.

usage: banner_cpu.py [--dist DIR] [--player] [--compositor picom] [--seconds 30] [--slice 2] [--warmup 6]
                     [--json FILE]
       banner_cpu.py --view PAGE [--still]   (the view itself, run on a desktop)"""
import argparse
import json
import os
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
for folder in (HERE.parent.parent / "tests" / "e2e" / "support", HERE.parent / "support"):
    sys.path.insert(0, str(folder))
from desktop import Desktop  # noqa: E402
from measuring import CLK_TCK, measure, print_ratios, report  # noqa: E402

BAND = (1920, 160)
SHOWN = "window.__vdrAfkBannerLast = { visible: true, message: 'PLAYER IS CURRENTLY AFK', style: 'banner' };"
STOPPED = "#banner { animation: none !important; }"
# The page object's calls the band's pulse makes; the window's opacity reaches the
# view's process as a script message.
LAYER = """
window.__VDR__ = {
  app: { isComposited: () => Promise.resolve(%s) },
  event: { listen: () => Promise.resolve(() => {}) },
  setWindowOpacity: (value) => { window.webkit.messageHandlers.opacity.postMessage(value); return Promise.resolve(null); },
};
"""


def serve_view(page, still):
    import gi

    gi.require_version("Gdk", "3.0")
    gi.require_version("Gtk", "3.0")
    gi.require_version("WebKit2", "4.1")
    from gi.repository import Gdk, Gtk, WebKit2

    window = Gtk.Window(title="Band")
    window.set_default_size(*BAND)
    window.set_app_paintable(True)
    visual = window.get_screen().get_rgba_visual()
    if visual:
        window.set_visual(visual)
    content = WebKit2.UserContentManager()
    if not still:
        content.register_script_message_handler("opacity")
        content.connect("script-message-received::opacity",
                        lambda _, result: window.get_window().set_opacity(result.get_js_value().to_double()))
        content.add_script(WebKit2.UserScript(LAYER % ("true" if window.get_screen().is_composited() else "false"), WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                              WebKit2.UserScriptInjectionTime.START, None, None))
    content.add_script(WebKit2.UserScript(SHOWN, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                          WebKit2.UserScriptInjectionTime.START, None, None))
    if still:
        content.add_style_sheet(WebKit2.UserStyleSheet(STOPPED, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                                       WebKit2.UserStyleLevel.USER, None, None))
    view = WebKit2.WebView(user_content_manager=content)
    settings = view.get_settings()
    settings.set_allow_file_access_from_file_urls(True)
    settings.set_allow_universal_access_from_file_urls(True)
    # As the layer draws a see-through view: uncomposited on an opaque base where no
    # compositor could blend it.
    composited = window.get_screen().is_composited()
    if not composited:
        settings.set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    view.set_background_color(Gdk.RGBA(0, 0, 0, 0 if composited else 1))
    window.add(view)
    window.show_all()
    view.load_uri(Path(page).resolve().as_uri())
    Gtk.main()


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--view":
        return serve_view(sys.argv[2], "--still" in sys.argv[3:])
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dist", default=str(HERE.parent.parent / "build" / "dist"))
    parser.add_argument("--player", action="store_true")
    parser.add_argument("--compositor", choices=["picom"])
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--slice", type=float, default=2.0)
    parser.add_argument("--warmup", type=float, default=6.0)
    parser.add_argument("--json")
    args = parser.parse_args()

    page = Path(args.dist) / "afk-banner.html"
    if not page.is_file():
        raise SystemExit(f"banner_cpu: no {page}")
    load_before = os.getloadavg()
    mode = dict(tray=False, player_mode=args.player, compositor=args.compositor)
    with Desktop(**mode) as dp, Desktop(**mode) as ds:
        sides = {"pulse": dp.spawn([sys.executable, __file__, "--view", str(page)]),
                 "still": ds.spawn([sys.executable, __file__, "--view", str(page), "--still"])}
        for d in (dp, ds):
            d.wait_for(lambda d=d: d.windows("Band"), timeout=60, what="the band's view")
        time.sleep(args.warmup)
        roots = {name: p.pid for name, p in sides.items()}
        if args.compositor:
            roots.update({"pulse's compositor": dp.picom.pid, "still's compositor": ds.picom.pid})
        wall, slices, totals = measure(roots, args.seconds, args.slice)
    load_after = os.getloadavg()

    print(f"AFK band ({'WebKit compositing' if args.player else 'no compositing'}, "
          f"{args.compositor or 'no compositor'}), {page}: CPU over {wall:.0f} s "
          f"in {len(slices['pulse'])} slices (clock ticks of {1000 / CLK_TCK:.0f} ms); load average "
          f"{load_before[0]:.1f} before, {load_after[0]:.1f} after, {os.cpu_count()} cores")
    results = report(wall, slices, totals)
    ratios = print_ratios(slices, [("pulse", "still")])
    if args.json:
        Path(args.json).write_text(json.dumps({"seconds": round(wall, 3), "player": args.player,
                                               "load": [load_before, load_after], "results": results,
                                               "ratios": ratios}, indent=2) + "\n")


if __name__ == "__main__":
    main()
