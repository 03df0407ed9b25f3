#!/usr/bin/python3
"""vdr-invoke runs one command through the real dispatcher on the desktop backends
and prints its answer as one JSON line: exit 0 for an answer, 1 for a rejection.

usage: invoke_test.py VDR_INVOKE"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e", "support"))
from desktop import Desktop  # noqa: E402

CASES = [
    (["vdr_mox_dev_env_keys"], 0, {"ok": True, "value": None}),
    (["vdr_crafting_tracked_get"], 0, {"ok": True, "value": "[]"}),
    (["vdr_crafting_nudge", '{"dx":"x"}'], 1, None),
    (["vdr_nope"], 1, {"ok": False, "error": "command vdr_nope not found"}),
    (["vdr_mox_get", '{"path":"/elsewhere/","secretKey":"0123456789abcdef"}'], 1, {"ok": False, "error": "bad_path"}),
]

with Desktop(window_manager=None, tray=False) as d:
    for argv, code, expected in CASES:
        out = subprocess.run([sys.argv[1]] + argv, env=d.env, capture_output=True, text=True, timeout=60)
        assert out.returncode == code, (argv, out.returncode, out.stdout, out.stderr)
        line = json.loads(out.stdout.strip().splitlines()[-1])
        if expected is None:
            assert line["ok"] is False and line["error"].startswith("invalid args `dx`"), line
        else:
            assert line == expected, (argv, line)
print(f"{len(CASES)} passed, 0 failed")
