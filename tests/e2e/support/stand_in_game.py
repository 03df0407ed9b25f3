"""A stand-in for the game on a test display: a copy of the keystroke tests'
probe program under a name the game-window search judges (an executable path or
a Wine loader), which maps one white window and logs the key events and the mouse
button presses it receives."""
import os
import shutil
import subprocess
import tempfile

# The visor wipe as the game receives it.
WIPE_VISOR = [("down", "Alt_L"), ("down", "x"), ("up", "x"), ("up", "Alt_L")]


class Game:
    def __init__(self, proc, log):
        self.proc = proc
        self.log = log

    def lines(self):
        try:
            with open(self.log) as f:
                return [line.split() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def window(self):
        return next((int(l[1], 16) for l in self.lines() if l[0] == "ready"), None)

    def keys(self):
        """(down|up, keysym, server time in ms) of every key event so far."""
        return [(l[1], l[2], int(l[3])) for l in self.lines() if l[0] == "key"]

    def clicks(self):
        """The screen points of every mouse button press in the window so far."""
        return [(int(l[1]), int(l[2])) for l in self.lines() if l[0] == "button"]


def start(probe, work, env, name="Voidreach/Voidreach.exe", title="Voidreach", leading_args=(), options=()):
    """Copies the probe into a new folder under work as name, starts it with the
    title and returns the game; the caller waits for its window and stops it."""
    folder = tempfile.mkdtemp(dir=work)
    exe = os.path.join(folder, name)
    os.makedirs(os.path.dirname(exe), exist_ok=True)
    shutil.copy2(probe, exe)
    log = os.path.join(folder, "events.log")
    proc = subprocess.Popen([exe, *leading_args, "--title", title, "--log", log, *options], env=env)
    return Game(proc, log)
