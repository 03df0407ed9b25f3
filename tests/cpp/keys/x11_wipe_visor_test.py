#!/usr/bin/env python3
"""The visor-wipe command against real windows on a private Xvfb display,
with or without a window manager (openbox).

Stand-ins for the game are copies of the probe program under the names the
search judges ("Voidreach.exe", a Wine loader); each logs the key events it
receives. The driver runs the command once and prints its answer."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e", "support"))
import desktop as shared  # noqa: E402
import stand_in_game  # noqa: E402
from stand_in_game import WIPE_VISOR  # noqa: E402

# When each key event is due, counted from the call's start: its pause and all
# before it. Sleeps never end early and the server stamps an event when it
# handles it, so these are lower bounds whatever the machine's load; the exact
# pauses are checked on the simulated clock.
DUE_MS = [120, 180, 280, 330]
STAMP_SLACK_MS = 2  # both stamps are whole milliseconds


def wait_for(what, check, timeout=10.0):
    deadline = time.monotonic() + shared.limit(timeout)
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(what)
        time.sleep(0.02)


class Desktop:
    """The shared private desktop (tests/e2e/support), optionally with openbox,
    and the programs started on it."""

    def __init__(self, work, window_manager, xvfb_args=()):
        self.work = work
        self.children = []
        self.desktop = shared.Desktop(window_manager=window_manager, tray=False, xvfb_args=xvfb_args)
        self.desktop.__enter__()
        self.env = self.desktop.env
        self.wm = window_manager

    def xprop_root(self, prop):
        r = subprocess.run(["xprop", "-root", prop], env=self.env, capture_output=True, text=True)
        return r.stdout

    def managed_windows(self):
        out = self.xprop_root("_NET_CLIENT_LIST")
        return {int(tok.strip(" ,\n"), 16) for tok in out.split("#")[-1].split(",") if "0x" in tok}

    def start_probe(self, name, title, refuse_focus=False, leading_args=(), options=()):
        """Copies the probe to a folder as `name` and maps its window."""
        options = [*options, "--refuse-focus"] if refuse_focus else options
        probe = stand_in_game.start(self.probe_binary, self.work, self.env, name, title, leading_args, options)
        self.children.append(probe.proc)
        wait_for(f"{name} to map", lambda: probe.window())
        if self.wm:
            wait_for(f"openbox to manage {name}", lambda: probe.window() in self.managed_windows())
        return probe

    def focus(self, probe):
        subprocess.run(["xdotool", "windowfocus", "--sync", str(probe.window())], env=self.env, check=True,
                       timeout=10)

    def run_driver(self, *args):
        r = subprocess.run([self.driver_binary, *args], env=self.env, capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise RuntimeError(f"driver failed ({r.returncode}): {r.stderr}")
        answer = json.loads(r.stdout.strip().splitlines()[-1])
        time.sleep(0.2)  # keys in flight reach the probes
        return answer

    def close(self):
        for proc in self.children:
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.children = []
        self.desktop.__exit__(None, None, None)


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok


def expect_wipe_visor(checks, probe, answer, name):
    keys = probe.keys()
    if not checks.expect([(k[0], k[1]) for k in keys] == WIPE_VISOR, f"{name}: saw {keys}"):
        return
    offsets = [k[2] - answer["startServerMs"] for k in keys]
    print(f"  key events at {offsets} ms after the call began (due from {DUE_MS})")
    for (action, key, _), offset, due in zip(keys, offsets, DUE_MS):
        checks.expect(offset >= due - STAMP_SLACK_MS, f"{name}: {key} {action} at {offset} ms, due at {due} ms")


def scenario_game_window(desk, checks):
    game = desk.start_probe("Voidreach/Voidreach.exe", "Voidreach")
    answer = desk.run_driver()
    print(f"  answered {answer['answer']!r} in {answer['ms']:.0f} ms")
    checks.expect(answer["answer"] is None, f"game window: answer {answer}")
    expect_wipe_visor(checks, game, answer, "game window")


def scenario_no_game(desk, checks):
    witness = desk.start_probe("notes", "Notes")
    desk.focus(witness)
    answer = desk.run_driver()
    print(f"  answered {answer['answer']!r} in {answer['ms']:.1f} ms")
    checks.expect(answer["answer"] == "voidreach_not_found", f"no game: answer {answer}")
    checks.expect(witness.keys() == [], f"no game: keys typed into the focused window: {witness.keys()}")


def scenario_own_panel_only(desk, checks):
    answer = desk.run_driver("--own-window", "Voidreach Divirura")
    checks.expect(answer["answer"] == "voidreach_not_found", f"own panel only: answer {answer}")
    checks.expect(answer["ownKeys"] == 0, f"own panel only: {answer['ownKeys']} key events reached the panel")


def scenario_refuses_focus(desk, checks):
    game = desk.start_probe("Voidreach/Voidreach.exe", "Voidreach", refuse_focus=True)
    answer = desk.run_driver()
    checks.expect(answer["answer"] == "voidreach_not_focused", f"refuses focus: answer {answer}")
    checks.expect(game.keys() == [], f"refuses focus: keys typed: {game.keys()}")


def scenario_refuses_focus_over_own_panel(desk, checks):
    game = desk.start_probe("Voidreach/Voidreach.exe", "Voidreach", refuse_focus=True)
    answer = desk.run_driver("--own-window", "Voidreach Divirura")
    checks.expect(answer["answer"] == "voidreach_not_focused", f"own panel in front: answer {answer}")
    checks.expect(answer["ownKeys"] == 0, f"own panel in front: {answer['ownKeys']} key events reached the panel")
    checks.expect(game.keys() == [], f"own panel in front: keys typed into the game: {game.keys()}")


def scenario_executable_outranks_title(desk, checks):
    game = desk.start_probe("Voidreach/Voidreach.exe", "Untitled")
    titled = desk.start_probe("notes-app", "Voidreach")  # mapped last: topmost
    answer = desk.run_driver()
    checks.expect(answer["answer"] is None, f"executable outranks title: answer {answer}")
    expect_wipe_visor(checks, game, answer, "executable outranks title")
    checks.expect(titled.keys() == [], f"executable outranks title: title window got {titled.keys()}")


def scenario_wine_command_line(desk, checks):
    game = desk.start_probe("wine/bin/wine64-preloader", "Untitled",
                            leading_args=["Z:\\games\\Voidreach\\Voidreach.exe"])
    titled = desk.start_probe("notes-app", "Voidreach")
    answer = desk.run_driver()
    checks.expect(answer["answer"] is None, f"wine: answer {answer}")
    expect_wipe_visor(checks, game, answer, "wine")
    checks.expect(titled.keys() == [], f"wine: title window got {titled.keys()}")


def scenario_legacy_latin1_title(desk, checks):
    game = desk.start_probe("notes-app", "Voidreach \u00c4ra", options=["--latin1-title"])
    answer = desk.run_driver()
    checks.expect(answer["answer"] is None, f"Latin-1 title: answer {answer}")
    expect_wipe_visor(checks, game, answer, "Latin-1 title")


def scenario_iconified_game(desk, checks):
    game = desk.start_probe("Voidreach/Voidreach.exe", "Voidreach")
    subprocess.run(["xdotool", "windowminimize", "--sync", str(game.window())], env=desk.env, check=True, timeout=10)
    answer = desk.run_driver()
    checks.expect(answer["answer"] is None, f"iconified: answer {answer}")
    expect_wipe_visor(checks, game, answer, "iconified")


def scenario_no_xtest(desk, checks):
    game = desk.start_probe("Voidreach/Voidreach.exe", "Voidreach")
    answer = desk.run_driver()
    checks.expect(answer["answer"] == "keystrokes_unavailable", f"no XTest: answer {answer}")
    checks.expect(game.keys() == [], f"no XTest: keys typed: {game.keys()}")


SCENARIOS = [
    scenario_game_window,
    scenario_no_game,
    scenario_own_panel_only,
    scenario_refuses_focus,
    scenario_refuses_focus_over_own_panel,
    scenario_executable_outranks_title,
    scenario_wine_command_line,
    scenario_legacy_latin1_title,
]
WINDOW_MANAGER_SCENARIOS = [scenario_iconified_game]  # only a window manager iconifies


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--openbox", action="store_true")
    opts = parser.parse_args()
    Desktop.probe_binary = opts.probe
    Desktop.driver_binary = opts.driver
    setup = "openbox" if opts.openbox else "no window manager"
    checks = Checks()
    scenarios = SCENARIOS + (WINDOW_MANAGER_SCENARIOS if opts.openbox else [])
    runs = [(s, ()) for s in scenarios] + [(scenario_no_xtest, ("-extension", "XTEST"))]
    with tempfile.TemporaryDirectory(prefix="vdr-keys-") as work:
        for scenario, xvfb_args in runs:
            print(f"{scenario.__name__} ({setup})", flush=True)
            desk = Desktop(work, "openbox" if opts.openbox else None, xvfb_args)
            before = len(checks.failures)
            try:
                scenario(desk, checks)
            except Exception as e:  # a hung or crashed program fails its scenario, not the others
                checks.failures.append(f"{scenario.__name__}: {type(e).__name__}: {e}")
            finally:
                desk.close()
            print("  ok" if len(checks.failures) == before else "  FAILED", flush=True)
    for f in checks.failures:
        print("FAIL:", f)
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
