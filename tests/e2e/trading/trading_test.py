#!/usr/bin/python3
"""The trading path of the real program under Xvfb, through trading_probe pointed
at the loopback trading service: the key saved in the control panel lives in the
keyring and in no file, a new note on the service shows the "MOX" toast at its
place for about 4 s, a reply from the HUD reaches the service; without a Secret
Service the key is kept for this run only and the status line says so; and the
toast window itself: its place, click-through, look and size at each DPI.

usage: trading_test.py PROBE SCRIPTED_SERVER X11_DRIVER CASE ARTIFACTS (the folder for kept screenshots)"""
import contextlib
import json
import os
import secrets
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop, limit  # noqa: E402
from pixels import Picture, near  # noqa: E402
import probe  # noqa: E402
import secret_service  # noqa: E402

PROBE, SERVER, X11_DRIVER, CASE, ARTIFACTS = sys.argv[1:6]
TITLE = "MOX"
GOLD = (0xd4, 0xaf, 0x37)
KEY_SCHEMA = "com.tenmark.voidreach-overlays.Secret"
KEY_NAME = "vdr.mox.secretKey"
# The toast on the 1920-pixel-wide test screen at 96 DPI.
TOAST_AT_96_DPI = (1484, 16, 420, 120)

NOW = int(time.time())
NOTES = "/2.0/user_notifications/"
DEALS = "/2.0/marketplace_negotiations/"
CHAT = "/2.0/marketplace_negotiations_messages/?hash=deal77"
REPLIES = "/2.0/marketplace_negotiations_messages/"
WELCOME = {"id": 1, "message": "Welcome to MOX", "date_added": NOW - 600}
NEW_NOTE = {"id": 2, "message": "Deal accepted on Quantum Drive by Ashfall Trading", "date_added": NOW}
DEAL = {"id": 77, "hash": "deal77", "listing_title": "Quantum Drive", "is_listing_advertiser": 1,
        "advertiser_name": "Pilot", "client_name": "Ashfall Trading", "deal_value": 1500,
        "deal_value_currency": "auec", "date_modified": NOW - 300}
ASKED = {"id": 500, "message": "Still for sale?", "user_name": "Ashfall Trading", "date_added": NOW - 300}


def listing(*items):
    return {"status": 200, "headers": {"Content-Type": "application/json"},
            "body": json.dumps({"status": "ok", "data": list(items)})}


SERVICE = {NOTES: listing(WELCOME), DEALS: listing(DEAL), CHAT: listing(ASKED),
           REPLIES: {"status": 200, "headers": {"Content-Type": "application/json"}, "body": '{"status":"ok"}'}}


class Service(probe.Service):
    def __init__(self, folder):
        super().__init__(SERVER, folder, SERVICE)


@contextlib.contextmanager
def service():
    with tempfile.TemporaryDirectory(prefix="vdr-trading-") as folder:
        s = Service(folder)
        try:
            yield s
        finally:
            s.stop()


class Program(probe.Program):
    def __init__(self, d, *args, env=None):
        super().__init__(d, PROBE, *args, env=env)

    def publish_toast(self, *statuses):
        calls = ";".join(f"__VDR__.invoke('vdr_mox_toast_publish', {{status: {json.dumps(s)}}})" for s in statuses)
        self.send("eval main " + calls)


class Driver:
    """The X11 test driver, for what xprop cannot show (the input shape)."""

    def __init__(self, desktop):
        self.proc = desktop.spawn([X11_DRIVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def __call__(self, *words):
        self.proc.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())


def geometry_of(d, wid):
    g = d.geometry(wid)
    if g.get("Map State") != "IsViewable":
        return None
    return tuple(int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def shown_at(d, rect):
    wids = d.windows(TITLE)
    return wids[0] if len(wids) == 1 and geometry_of(d, wids[0]) == rect else None


STATUS_LINE = "document.getElementById('moxStatus').hidden ? '' : document.getElementById('moxStatus').textContent"


def save_key(p, key):
    """Pastes the key into the control panel's box and presses Save key, as the user does."""
    p.ask("main", f"(() => {{ document.getElementById('inpMoxKey').value = {json.dumps(key)};"
                  "document.getElementById('btnMoxSaveKey').click(); return true; })()")


def keyed_gets(requests, key):
    return [r for r in requests if r["method"] == "GET" and r["headers"].get("secret-key") == key]


def case_key_alert_and_reply_through_the_service():
    key = "sk-" + secrets.token_hex(12)
    with Desktop(tray=False) as d, service() as s:
        env = secret_service.start_keyring(d)
        p = Program(d, "--net-config", s.config, env=env)
        # The HUD on, as its switch in the control panel turns it on.
        p.ask("main", "(() => { const t = document.getElementById('togEnabled'); if (!t.checked) t.click();"
                      " return t.checked; })()")
        save_key(p, key)
        p.await_value("main", STATUS_LINE, "Looking for MOX alerts.")
        assert secret_service.keyring_lookup(env, KEY_SCHEMA, KEY_NAME) == "VALUE " + key

        # The seeding poll has read the chat once the HUD lists it with its Reply button.
        p.await_value("vdr-ops-hud", "document.querySelectorAll('#moxChatList .reply-btn').length", 1, timeout=60)
        assert not d.windows(TITLE), "the seeding poll made a toast"
        gets = keyed_gets(s.requests(), key)
        assert {r["target"] for r in gets} == {NOTES, DEALS, CHAT}, gets

        # Test alert, as the user checks the popup: the toast window is built with its page.
        p.ask("main", "(() => { document.getElementById('btnMoxTest').click(); return true; })()")
        p.await_value("main", STATUS_LINE, "Local test sent. Watch for the 4s popup and the red bell.")
        d.wait_for(lambda: shown_at(d, TOAST_AT_96_DPI), timeout=30, what="the test toast at its place")
        d.wait_for(lambda: not d.windows(TITLE), timeout=30, what="the test toast to go")
        p.ask("vdr-mox-toast", "document.readyState")  # answered once its page has loaded

        # A new note: the next poll (every 20 s) shows it in the toast, which goes by itself.
        s.route(NOTES, listing(NEW_NOTE, WELCOME))
        wid = d.wait_for(lambda: shown_at(d, TOAST_AT_96_DPI), timeout=60, what="the toast at its place")
        seen = time.monotonic()
        state = d.run(["xprop", "-id", wid, "_NET_WM_STATE"])
        assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
        shown = p.ask("vdr-mox-toast", "document.getElementById('msg').textContent")
        assert shown == NEW_NOTE["message"], shown
        d.wait_for(lambda: not d.windows(TITLE), timeout=20, what="the toast to go")
        shown_for = time.monotonic() - seen
        print(f"toast seen for {shown_for:.1f} s")
        # Seen a little after its show, it went by its own 4 s timer, not at once.
        assert shown_for > 1.5, shown_for

        # A reply from the HUD's chat: the service gets it with the key, the HUD says so.
        p.ask("vdr-ops-hud", "(() => { document.querySelector('[data-tab=\"mox\"]').click();"
                             " document.querySelector('#moxSubs [data-mox-sub=\"messages\"]').click();"
                             " document.querySelector('#moxChatList .reply-btn').click();"
                             " document.getElementById('moxReplyText').value = 'Yes, still for sale';"
                             " document.getElementById('moxReplySend').click(); return true; })()")
        posts = []

        def posted():
            posts[:] = [r for r in s.requests() if r["method"] == "POST"]
            return posts

        d.wait_for(posted, timeout=30, what="the reply at the service")
        assert [r["target"] for r in posts] == [REPLIES], posts
        assert posts[0]["headers"].get("secret-key") == key, posts[0]["headers"].keys()
        body = json.loads(posts[0]["body"])
        assert body["message"] == "Yes, still for sale" and body["hash"] == "deal77", body
        p.await_value("vdr-ops-hud", "document.getElementById('moxReplyStatus').textContent",
                      "Sent. Type to reply again.")
        last_row = "[...document.querySelectorAll('#moxChatLog .mox-row')].map(r => r.textContent).pop()"
        assert p.ask("vdr-ops-hud", last_row).startswith("You"), p.ask("vdr-ops-hud", last_row)

        assert p.exit() == 0
        assert secret_service.files_holding(d.root, key) == []


def case_without_a_keyring_the_key_lasts_this_run_only():
    key = "sk-" + secrets.token_hex(12)
    with Desktop(tray=False, bus_services=False) as d, service() as s:
        p = Program(d, "--net-config", s.config)
        save_key(p, key)
        p.await_value("main", STATUS_LINE,
                      "Looking for MOX alerts. The key is kept for this run only: no protected storage answered.")
        # The poller uses the key kept in memory.
        d.wait_for(lambda: keyed_gets(s.requests(), key), timeout=30, what="a poll with the key")
        assert p.exit() == 0
        assert secret_service.files_holding(d.root, key) == []

        # The next run has no key: alerts stay on but ask for it, and nothing is sent with it.
        asked = len(keyed_gets(s.requests(), key))
        p = Program(d, "--net-config", s.config)
        p.await_value("main", STATUS_LINE, "Save your MOX Secret key to turn alerts on.")
        assert p.ask("main", "document.getElementById('inpMoxKey').placeholder") == "Paste Secret key"
        assert len(keyed_gets(s.requests(), key)) == asked
        assert p.exit() == 0


def screenshot(d, rect, path):
    x, y, w, h = rect
    subprocess.run(["import", "-silent", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "png:" + path], env=d.env,
                   check=True, capture_output=True, timeout=30)
    return Picture(path)


def drawn_as_a_toast(picture):
    """The box 12 px in from the top and sides: a gold border line along its top,
    a dark inside, the gold label and light message text."""
    w = picture.width
    top = [picture.at(x, 12) for x in range(40, w - 40)]
    goldish = sum(1 for r, g, b in top if r > 90 and r > g > b and b < 90)
    inside = picture.at(w - 30, picture.height - 12)
    label = [picture.at(x, y) for x in range(24, 90) for y in range(22, 40)]
    light = [picture.at(x, y) for x in range(24, w - 24) for y in range(44, picture.height - 6)]
    return (goldish > 0.9 * len(top)
            and max(inside) < 50
            and any(near(p, GOLD, 60) for p in label)
            and sum(1 for p in light if min(p) > 180) > 40)


def case_toast_is_placed_click_through_and_drawn():
    with Desktop(tray=False) as d:
        p = Program(d)
        p.publish_toast({"visible": True, "message": "Deal <b>accepted</b> on Quantum Drive by Ashfall Trading"})
        wid = d.wait_for(lambda: shown_at(d, TOAST_AT_96_DPI), timeout=10, what="the toast at its place")
        state = d.run(["xprop", "-id", wid, "_NET_WM_STATE"])
        assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
        assert Driver(d)("input_shape", int(wid)) == []
        os.makedirs(ARTIFACTS, exist_ok=True)
        shot = os.path.join(ARTIFACTS, "e2e_trading_toast_shown.png")
        d.wait_for(lambda: drawn_as_a_toast(screenshot(d, TOAST_AT_96_DPI, shot)), what=f"the toast drawn ({shot})")

        p.publish_toast({"visible": False})
        d.wait_for(lambda: not d.windows(TITLE), what="the toast hidden")
        # A hide right after a show wins, also over the show's later steps.
        p.publish_toast({"visible": True, "message": "again"}, {"visible": False})
        time.sleep(1.5)
        assert not d.windows(TITLE), d.windows(TITLE)
        assert p.exit() == 0


# (system DPI, the toast's physical rectangle on the 1920-pixel-wide screen)
DPI_CASES = [
    (144, (1266, 24, 630, 180)),
    # Below 48 DPI the factor's floor of 0.5 holds, also for the window's own size
    # (its size hints), and below 33 DPI the window is still large enough to be found.
    (40, (1702, 8, 210, 60)),
    (24, (1702, 8, 210, 60)),
]


def case_toast_takes_its_rectangle_at_each_dpi():
    for dpi, rect in DPI_CASES:
        with Desktop(tray=False) as d:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n", env=d.env, text=True, check=True,
                           timeout=10)
            p = Program(d)
            p.publish_toast({"visible": True, "message": "Scaled"})
            wid = d.wait_for(lambda: shown_at(d, rect), timeout=10,
                             what=f"the toast at {rect} at {dpi} DPI: {[geometry_of(d, w) for w in d.windows(TITLE)]}")
            assert Driver(d)("input_shape", int(wid)) == [], dpi
            assert p.exit() == 0


if __name__ == "__main__":
    globals()["case_" + CASE]()
    print("1 passed, 0 failed")
