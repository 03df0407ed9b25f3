#!/usr/bin/python3
"""vdr-invoke against the loopback HTTPS server: a reply nested far too deep is
answered with the command's JSON error instead of ending the process, and a quit
while an update download stalls ends the download itself, then exits at once.

usage: invoke_net_test.py VDR_INVOKE VDR_SCRIPTED_SERVER"""
import contextlib
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e", "support"))
from desktop import Desktop  # noqa: E402

INVOKE, SERVER = sys.argv[1], sys.argv[2]
KEY = "0123456789abcdef"
REFUSED = "mox_json:reply nested deeper than 512 levels"


def nested(levels):
    return "[" * levels + "]" * levels


@contextlib.contextmanager
def scripted_server(replies):
    """Yields the --net-config file and, once the block ends, fills `seen` with
    the requests the server was sent."""
    with tempfile.TemporaryDirectory(prefix="vdr-invoke-net-") as folder:
        script = os.path.join(folder, "script.json")
        with open(script, "w") as f:
            json.dump({"replies": replies}, f)
        server = subprocess.Popen([SERVER, script], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            info = json.loads(server.stdout.readline())
            config = os.path.join(folder, "net.json")
            with open(config, "w") as f:
                json.dump({"tradingApiHost": info["host"], "hangarSiteHost": info["host"],
                           "downloadHost": info["host"], "extraCaFile": info["caFile"]}, f)
            seen = {}
            yield config, info["host"], seen
            time.sleep(0.5)  # the server notes how a client left a moment after it went
            server.stdin.close()
            seen.update(json.loads(server.stdout.readline()))
        finally:
            if server.poll() is None:
                server.kill()
            server.wait(10)


def invoke(d, config, argv):
    started = time.monotonic()
    out = subprocess.run([INVOKE, "--net-config", config] + argv, env=d.env, capture_output=True, text=True,
                         timeout=90)
    assert out.returncode in (0, 1), (argv[:2], out.returncode, out.stderr[-2000:])
    return out.returncode, json.loads(out.stdout.strip().splitlines()[-1]), time.monotonic() - started


def json_reply(body):
    return {"status": 200, "body": body, "headers": {"Content-Type": "application/json"}}


GET = ["vdr_mox_get", json.dumps({"path": "/user_notifications/", "secretKey": KEY})]
POST = ["vdr_mox_post", json.dumps({"path": "/marketplace_negotiations_messages/", "secretKey": KEY,
                                    "hash": "h1", "message": "hi", "idNegotiation": None})]
# (command, reply body, exit code, answer line)
DEPTH_CASES = [
    (GET, nested(50000), 1, {"ok": False, "error": REFUSED}),
    (POST, nested(50000), 0, {"ok": True, "value": {"status": REFUSED}}),
    (GET, nested(512), 0, {"ok": True, "value": json.loads(nested(512))}),
]

with Desktop(window_manager=None, tray=False) as d:
    for argv, body, code, expected in DEPTH_CASES:
        with scripted_server([json_reply(body)]) as (config, _, seen):
            got_code, line, _ = invoke(d, config, argv)
        assert (got_code, line) == (code, expected), (argv[0], len(body), got_code, str(line)[:300])
        assert len(seen["requests"]) == 1, seen

    stalled = {"status": 200, "body": "installer", "stallMs": 120000}
    with scripted_server([stalled]) as (config, host, seen):
        args = {"url": f"https://{host}/downloads/voidreach-revuvovu/setup.exe", "sha256": "0" * 64,
                "fileName": "setup.exe"}
        code, line, took = invoke(d, config, ["--exit-delay", "1500", "vdr_update_install", json.dumps(args)])
    assert (code, line) == (0, {"ok": True, "value": None}), (code, line)
    assert took < 30, f"the quit waited {took:.1f} s for the stalled download"
    requests = seen["requests"]
    assert [r["target"] for r in requests] == ["/downloads/voidreach-revuvovu/setup.exe"], requests
    # The download ended its own TLS session: the worker was stopped and finished
    # before the process went, rather than being cut off by the exit.
    assert requests[0]["clientEnd"] == "close_notify", requests
print(f"{len(DEPTH_CASES) + 1} passed, 0 failed")
