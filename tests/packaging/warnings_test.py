#!/usr/bin/python3
"""A warning stops the project's own builds only: configured as a user or a
packager does it (no option), no compile command treats warnings as errors; with
the scripts' initial cache (scripts/checks.cmake) every one does. Configures the
source into temporary folders and reads the compile commands; builds nothing.

usage: warnings_test.py SOURCE_DIR"""
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])


def compile_commands(root, *options):
    build = os.path.join(root, "build" + str(len(options)))
    out = subprocess.run(["cmake", "-S", SOURCE, "-B", build, *options], capture_output=True, text=True)
    assert out.returncode == 0, f"configure {options} failed:\n{out.stdout}\n{out.stderr}"
    with open(os.path.join(build, "compile_commands.json")) as f:
        return json.load(f)


def stops_on_warnings(entry):
    return any(arg == "-Werror" or arg.startswith("-Werror=") for arg in entry["command"].split())


with tempfile.TemporaryDirectory(prefix="vdr-configure-") as root:
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        plain = pool.submit(compile_commands, root)
        checked = pool.submit(compile_commands, root, "-C", os.path.join(SOURCE, "scripts", "checks.cmake"))
        plain, checked = plain.result(), checked.result()
    assert plain and checked, "no compile commands"
    stopping = [e["file"] for e in plain if stops_on_warnings(e)]
    assert not stopping, f"a user's build stops on warnings in {len(stopping)} files, {stopping[:3]}"
    going_on = [e["file"] for e in checked if not stops_on_warnings(e)]
    assert not going_on, f"the project's own build lets warnings pass in {len(going_on)} files, {going_on[:3]}"
print(f"{len(plain)} compile commands: none stops a user's build on a warning, each stops the project's own")
