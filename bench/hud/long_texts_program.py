#!/usr/bin/python3
"""The HUD's stalls when the trading poll brings very long texts, in the real program:
two private Xvfb desktops (tests/e2e/support/desktop.py), each with the program's
probe build (tests/e2e/trading/trading_probe) pointed at a loopback trading service
of its own (vdr-scripted-server), its HUD turned on in the control panel and open on the trading tab with a
chat open. The "long" service answers with an alert and three chat messages of
--mib MiB each, the "floor" service with the same items in a line each, new ones
at every poll; the key is
saved in the control panel as the user does (kept for the run: no keyring). In each
HUD a timer that asks to run every 50 ms records how late it ran: the longest delay
is the longest stall of the HUD's page. Both sides run through the same polls (one
every 20 s), and each program's process tree's PSS is read after them and again
after --after polls that bring a line each on both sides.

usage: long_texts_program.py PROBE SCRIPTED_SERVER [--polls 3] [--after 2] [--mib 1] [--player-mode]
                             [--compositor picom] [--json FILE]"""
import argparse
import json
import os
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
for folder in (HERE.parent.parent / "tests" / "e2e" / "support", HERE.parent / "support"):
    sys.path.insert(0, str(folder))
import probe  # noqa: E402
from desktop import Desktop  # noqa: E402
from measuring import pss_kib, tree  # noqa: E402

NOTES = "/2.0/user_notifications/"
DEALS = "/2.0/marketplace_negotiations/"
CHAT = "/2.0/marketplace_negotiations_messages/?hash=deal77"
POLL_SECONDS = 20
HUD = "vdr-ops-hud"
# How late the HUD's 50 ms timer ran, at most, since the recorder was set.
RECORDER = ("(() => { window.__stall = 0; let last = performance.now();"
            " setInterval(() => { const now = performance.now();"
            " window.__stall = Math.max(window.__stall, now - last - 50); last = now; }, 50); return true; })()")


def listing(*items):
    return {"status": 200, "headers": {"Content-Type": "application/json"},
            "body": json.dumps({"status": "ok", "data": list(items)})}


def long_text(mib, tag):
    line = f"{tag}: the cargo manifest goes on and on, line after line of it. "
    return ("\n".join([line * 4] * (mib * 1024 * 1024 // (len(line) * 4 + 1) + 1)))[: mib * 1024 * 1024]


def routes(mib, poll=0):
    now = int(time.time())
    text = (lambda tag: long_text(mib, f"{tag}, poll {poll}")) if mib else (lambda tag: f"{tag}, poll {poll}: a line")
    deal = {"id": 77, "hash": "deal77", "listing_title": "Quantum Drive", "is_listing_advertiser": 1,
            "advertiser_name": "Pilot", "client_name": "Ashfall Trading", "deal_value": 1500,
            "deal_value_currency": "auec", "date_modified": now - 300}
    messages = [{"id": 500 + 3 * poll + i, "message": text(f"message {i}"), "user_name": "Ashfall Trading",
                 "date_added": now - 300 + i} for i in range(3)]
    return {NOTES: listing({"id": 1 + poll, "message": text("alert"), "date_added": now - 600}),
            DEALS: listing(deal), CHAT: listing(*messages)}


def start(d, probe_path, service):
    p = probe.Program(d, probe_path, "--net-config", service.config)
    # The HUD on, as its switch in the control panel turns it on.
    p.ask("main", "(() => { const t = document.getElementById('togEnabled'); if (!t.checked) t.click();"
                  " return t.checked; })()")
    d.wait_for(lambda: d.windows("Ops HUD"), timeout=60, what="the HUD window")
    p.ask(HUD, "document.readyState", timeout=60)
    p.ask("main", "(() => { document.getElementById('inpMoxKey').value = 'sk-0123456789abcdef01234567';"
                  "document.getElementById('btnMoxSaveKey').click(); return true; })()")
    p.ask(HUD, "(() => { document.querySelector('[data-tab=\"mox\"]').click();"
               " document.querySelector('#moxSubs [data-mox-sub=\"messages\"]').click(); return true; })()")
    p.await_value(HUD, "document.querySelectorAll('#moxChatList .reply-btn').length", 1, timeout=120)
    p.ask(HUD, "(() => { document.querySelector('#moxChatList .reply-btn').click(); return true; })()")
    return p


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("probe")
    parser.add_argument("server")
    parser.add_argument("--polls", type=int, default=3)
    parser.add_argument("--mib", type=int, default=1)
    parser.add_argument("--after", type=int, default=2, help="polls of short texts after the long ones")
    parser.add_argument("--player-mode", action="store_true")
    parser.add_argument("--compositor", choices=["picom"])
    parser.add_argument("--json")
    args = parser.parse_args()
    mode = dict(tray=False, bus_services=False, player_mode=args.player_mode, compositor=args.compositor)
    results = {}
    with tempfile.TemporaryDirectory(prefix="vdr-bench-") as folder, Desktop(**mode) as dl, Desktop(**mode) as df:
        sides, services = {}, {}
        for name, d, mib in (("long", dl, args.mib), ("floor", df, 0)):
            os.makedirs(os.path.join(folder, name))
            services[name] = service = probe.Service(args.server, os.path.join(folder, name), routes(mib))
            d.procs.append(service.proc)
            sides[name] = start(d, args.probe, service)
        for p in sides.values():
            p.ask(HUD, RECORDER)
        # Each poll brings new texts, a new alert and new messages in the open chat;
        # then a line each again on both sides, for what stays once the long texts went.
        for poll in range(1, args.polls + args.after + 1):
            for name, mib in (("long", args.mib if poll <= args.polls else 0), ("floor", 0)):
                for target, reply in routes(mib, poll).items():
                    services[name].route(target, reply)
            time.sleep(POLL_SECONDS)
            if poll == args.polls:
                time.sleep(2)
                for name, p in sides.items():
                    results[name] = {"stall_ms": round(p.ask(HUD, "window.__stall")),
                                     "tree_pss_mib": round(pss_kib(tree(p.proc.pid)) / 1024, 1)}
        for name, p in sides.items():
            results[name]["after_pss_mib"] = round(pss_kib(tree(p.proc.pid)) / 1024, 1)
        for p in sides.values():
            p.exit()
    print(f"HUD over {args.polls} polls {POLL_SECONDS} s apart, texts of {args.mib} MiB against one line "
          f"({'players' if args.player_mode else 'tests'}' mode, {args.compositor or 'no compositor'})")
    print(f"| side | longest stall of the HUD's page (ms) | tree PSS (MiB) | after {args.after} polls of a line (MiB) |\n"
          "|---|---:|---:|---:|")
    for name, r in results.items():
        print(f"| {name} | {r['stall_ms']} | {r['tree_pss_mib']} | {r['after_pss_mib']} |")
    if args.json:
        Path(args.json).write_text(json.dumps(results, indent=2) + "\n")


if __name__ == "__main__":
    main()
