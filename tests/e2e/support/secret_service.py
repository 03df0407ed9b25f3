"""The desktop's Secret Service as the desktop tests see it: a keyring daemon of
their own on a Desktop's bus, a look-up of what it holds, and a search of a
folder for a value that must not be kept in the clear."""
import contextlib
import os
import stat
import subprocess

LOOKUP = """import sys, gi
gi.require_version("Secret", "1")
from gi.repository import Secret
schema = Secret.Schema.new(sys.argv[1], Secret.SchemaFlags.NONE, {"name": Secret.SchemaAttributeType.STRING})
value = Secret.password_lookup_sync(schema, {"name": sys.argv[2]}, None)
print("NONE" if value is None else "VALUE " + value)
"""


def bus_names(env):
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                          env=env, capture_output=True, text=True, timeout=30).stdout


def start_keyring(d):
    """A keyring daemon of our own on the desktop's bus, its login keyring created
    and unlocked with a password, so nothing it keeps is in plain text. Returns
    the environment for the programs that use it."""
    env = dict(d.env)
    env["XDG_RUNTIME_DIR"] = os.path.join(d.root, "runtime")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    keyring = d.spawn(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    keyring.stdin.write(b"probe-keyring-password")
    keyring.stdin.close()
    d.wait_for(lambda: "org.freedesktop.secrets" in bus_names(env), what="the keyring daemon")
    return env


def keyring_lookup(env, schema, name):
    """"VALUE <the value>" or "NONE" for the item of that schema and name."""
    out = subprocess.run(["/usr/bin/python3", "-c", LOOKUP, schema, name], env=env, capture_output=True, text=True,
                         timeout=30)
    assert out.returncode == 0, out.stderr
    return out.stdout.strip()


def files_holding(root, text):
    """The regular files under root whose bytes contain the text."""
    needle = text.encode()
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with contextlib.suppress(OSError):
                if stat.S_ISREG(os.lstat(path).st_mode):
                    with open(path, "rb") as f:
                        if needle in f.read():
                            found.append(path)
    return found
