"""The X11 test driver of the overlay tests, for what xprop cannot show (the
input shape of a window), one order a line, one JSON answer a line."""
import json
import subprocess


class Driver:
    def __init__(self, desktop, path):
        self.proc = desktop.spawn([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def __call__(self, *words):
        self.proc.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())
