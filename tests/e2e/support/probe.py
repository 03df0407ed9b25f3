"""The real program as its probe build runs it (tests/e2e/trading/trading_probe:
the program with page orders on standard input and the switch to loopback
services), and the loopback HTTPS service it is pointed at (vdr-scripted-server)."""
import contextlib
import itertools
import json
import os
import queue
import subprocess
import threading
import time

from desktop import Desktop, limit


class Service:
    """The loopback service: answers each path from its routes, which the test
    changes while the program runs, and tells what it was sent. Its address serves
    as the trading service, the hangar site and the download host alike."""

    def __init__(self, server, folder, routes):
        script = os.path.join(folder, "service.json")
        with open(script, "w") as f:
            json.dump({"routes": routes}, f)
        self.proc = subprocess.Popen([server, script], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        info = json.loads(self.proc.stdout.readline())
        self.host = info["host"]
        self.config = os.path.join(folder, "net.json")
        with open(self.config, "w") as f:
            json.dump({"tradingApiHost": info["host"], "hangarSiteHost": info["host"], "downloadHost": info["host"],
                       "extraCaFile": info["caFile"]}, f)

    def order(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def route(self, target, reply):
        self.order(f"route {target} {json.dumps(reply)}")

    def requests(self):
        self.order("requests")
        return json.loads(self.proc.stdout.readline())["requests"]

    def stop(self):
        with contextlib.suppress(Exception):
            self.proc.stdin.close()
        self.proc.kill()
        self.proc.wait(limit(10))


class Program:
    """The probe: orders go to its standard input; what pages report comes back on
    its standard output, read by a thread of our own."""

    def __init__(self, d, probe, *args, env=None):
        self.proc = d.spawn([probe, *args], env=env or d.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
        self.reports = queue.Queue()
        self.asked = itertools.count()
        threading.Thread(target=self._read, daemon=True).start()
        d.wait_for(lambda: d.windows("Voidreach Divirura"), what="the control panel window")
        # The page's start has run (it fills the refinery list and binds the form at once).
        self.await_value("main", "document.getElementById('selRefinery').options.length > 0", True)

    def _read(self):
        for line in self.proc.stdout:
            self.reports.put(json.loads(line))

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def ask(self, label, expression, timeout=20):
        """The value of a script expression (awaited) in the window's page."""
        n = next(self.asked)
        self.send(f"eval {label} Promise.resolve().then(async () => ({expression})).then("
                  f"v => __VDR__.invoke('probe_report', {{n: {n}, v}}),"
                  f"e => __VDR__.invoke('probe_report', {{n: {n}, error: String(e)}}))")
        end = time.time() + limit(timeout)
        while time.time() < end:
            with contextlib.suppress(queue.Empty):
                got = self.reports.get(timeout=0.2)
                if got["report"].get("n") == n:
                    assert "error" not in got["report"], got
                    return got["report"].get("v")
        raise AssertionError(f"no answer from {label} to {expression}")

    def await_value(self, label, expression, want, timeout=30):
        seen = []

        def matches():
            seen[:] = [self.ask(label, expression)]
            return seen[0] == want

        try:
            Desktop.wait_for(matches, timeout=timeout, what=f"{expression} in {label} to be {want!r}")
        except AssertionError as e:
            raise AssertionError(f"{e}; the last answer: {seen[0]!r}" if seen else str(e)) from None

    def exit(self):
        self.send("exit 0")
        return self.proc.wait(limit(20))
