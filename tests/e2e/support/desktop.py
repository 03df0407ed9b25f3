"""A private desktop for tests of the real program: an Xvfb display, a window
manager, a session bus, optionally a notification-area host, and fresh home and
temporary folders. Everything it starts is stopped when the block ends."""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

SESSION_BUS_WITHOUT_SERVICES = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def _serves(pid, display):
    """Whether the process holds the abstract socket that clients of the display
    try first."""
    name = "@/tmp/.X11-unix/X" + display
    deadline = time.time() + 5
    while time.time() < deadline:
        with open("/proc/net/unix") as f:
            inodes = {line.split()[6] for line in f if line.split()[-1] == name}
        try:
            sockets = {os.readlink(f"/proc/{pid}/fd/{fd}") for fd in os.listdir(f"/proc/{pid}/fd")}
        except OSError:
            return False
        if any(f"socket:[{inode}]" in sockets for inode in inodes):
            return True
        time.sleep(0.05)
    return False


# The window managers a desktop can run; the desktop tests run under the one the
# environment names (the first by default), a test's own choice aside.
WINDOW_MANAGERS = ("openbox", "xfwm4")
DEFAULT_WINDOW_MANAGER = os.environ.get("VDR_E2E_WINDOW_MANAGER", WINDOW_MANAGERS[0])

# A compositing manager: None, "picom" beside the window manager (its xrender
# backend, light enough for a software X server), or "xfwm4", its own compositor.
COMPOSITORS = (None, "picom", "xfwm4")
COMPOSITED = ("import gi; gi.require_version('Gdk', '3.0'); from gi.repository import Gdk; "
              "print(Gdk.Screen.get_default().is_composited())")


# The program's switch to the faster mode of its desktop tests: its views draw
# without WebKit's compositing, see-through ones over an opaque base.
UNCOMPOSITED_SWITCH = "VDR_DESKTOP_TESTS_DRAW_UNCOMPOSITED"


# The limits the tests give their waits are what a quiet machine needs. The
# desktop tests run side by side, often beside other work, and a user's machine
# may be slow: a wait may take this many times its limit, and still ends as soon
# as its condition holds.
ROOM = 5


def limit(seconds):
    """The time a wait of that limit is given before it fails."""
    return seconds * ROOM


def first_window(xprop_line):
    """The first window id of an xprop answer (`NAME(WINDOW): window id # 0x..`), or
    None when it names none or the null window."""
    ids = xprop_line.split("#", 1)[1].replace(",", " ").split() if "#" in xprop_line else []
    return int(ids[0], 16) or None if ids and ids[0].startswith("0x") else None


class Desktop:
    def __init__(self, window_manager=DEFAULT_WINDOW_MANAGER, tray=True, home=None, xvfb_args=(),
                 bus_services=True, screen="1920x1080", player_mode=False, compositor=None):
        # One of WINDOW_MANAGERS, or None for a bare X server.
        assert window_manager in WINDOW_MANAGERS + (None,), window_manager
        assert compositor in COMPOSITORS, compositor
        assert compositor != "xfwm4" or window_manager == "xfwm4", (window_manager, compositor)
        self.window_manager = window_manager
        # True: WebKit draws as players run it, its compositing on. False: the
        # faster mode most desktop tests use, where what they check does not
        # depend on how WebKit draws (it gives transparent views an opaque base;
        # UNCOMPOSITED_SWITCH).
        self.player_mode = player_mode
        self.compositor = compositor
        # False: a session bus that starts no services on demand, as on a desktop
        # without them installed (the Secret Service would otherwise be started).
        self.bus_services = bus_services
        self.xvfb_args = tuple(xvfb_args)  # more server options, e.g. ("-extension", "XTEST") to go without it
        self.screen = screen  # the screen's size, WIDTHxHEIGHT
        self.tray = tray
        self.root = tempfile.mkdtemp(prefix="vdr-e2e-")
        self.home = home or os.path.join(self.root, "home")
        self.procs = []
        self.env = {}

    def __enter__(self):
        try:
            return self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def _start(self):
        os.makedirs(self.home, exist_ok=True)
        tmp = os.path.join(self.root, "tmp")
        os.makedirs(tmp, exist_ok=True)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "WAYLAND"))}
        env.pop("LOCALAPPDATA", None)
        for name in ("WEBKIT_DISABLE_COMPOSITING_MODE", UNCOMPOSITED_SWITCH):
            env.pop(name, None)
        env.update(HOME=self.home, TMPDIR=tmp, NO_AT_BRIDGE="1", GDK_BACKEND="x11", LIBGL_ALWAYS_SOFTWARE="1")
        if not self.player_mode:
            # The program draws as it chooses, whatever WebKit's own switch says,
            # unless its tests' switch asks; the benchmarks' floors are plain
            # WebKit programs, which follow WebKit's switch.
            env[UNCOMPOSITED_SWITCH] = "1"
            env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
        env["DISPLAY"] = ":" + self._start_x_server()
        bus = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1", self._bus_config()],
                               stdout=subprocess.PIPE, env=env, text=True)
        self.procs.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.env = env
        if self.window_manager == "openbox":
            # Openbox claims the screen before it handles map requests; its startup
            # command runs once it does.
            started = os.path.join(self.root, "openbox-started")
            self.spawn(["openbox", "--sm-disable", "--startup", "touch " + started])
            self.wait_for(lambda: os.path.exists(started), what="openbox to start")
        elif self.window_manager == "xfwm4":
            # Xfwm4 names itself on the root window once it manages the screen.
            composite = "on" if self.compositor == "xfwm4" else "off"
            self.spawn(["xfwm4", "--compositor=" + composite, "--sm-client-disable"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
            self.wait_for(lambda: self.window_manager_name() == "Xfwm4", what="xfwm4 to start")
        if self.compositor == "picom":
            self.start_picom()
        elif self.compositor:
            self.wait_for(self.composited, what=self.compositor + " to composite the screen")
        self.tray_state = os.path.join(self.root, "tray.json")
        if self.tray:
            self.start_tray_host()
        return self

    def _bus_config(self):
        if self.bus_services:
            return "--session"
        path = os.path.join(self.root, "bus.conf")
        with open(path, "w") as f:
            f.write(SESSION_BUS_WITHOUT_SERVICES)
        return "--config-file=" + path

    def window_manager_name(self):
        """The name the running window manager gives itself (EWMH), or None."""
        check = first_window(self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))
        if check is None:
            return None
        name = self.run(["xprop", "-id", hex(check), "-notype", "_NET_WM_NAME"]).split(" = ", 1)
        return name[1].strip().strip('"') if len(name) == 2 else None

    def start_picom(self):
        """Starts picom beside the window manager, now or later in a test."""
        self.picom = self.spawn(["picom", "--backend", "xrender", "--no-fading-openclose", "--config", "/dev/null"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for(self.composited, what="picom to composite the screen")

    def stop_picom(self):
        """Ends the picom start_picom started, as a manager that suspends its
        compositing leaves the screen."""
        self.picom.terminate()
        self.picom.wait(limit(10))
        self.wait_for(lambda: not self.composited(), what="the screen without a compositor")

    def composited(self):
        """Whether a compositing manager owns the screen (EWMH's _NET_WM_CM_S0)."""
        return self.run(["/usr/bin/python3", "-c", COMPOSITED]).strip() == "True"

    def active_window(self):
        """The window manager's active window, or None. Some managers write more
        than the one window EWMH asks for: the first is the active one."""
        return first_window(self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))

    def start_tray_host(self):
        """Starts the notification-area host (also after the program) and waits
        until it owns its bus name; returns its process."""
        host = self.spawn(["/usr/bin/python3", os.path.join(HERE, "tray_host.py"), "serve", self.tray_state])
        self.wait_for(lambda: "org.kde.StatusNotifierWatcher" in self.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.ListNames"]), what="the notification-area host")
        return host

    def _start_x_server(self):
        # Suites running side by side start X servers at the same moment; now and
        # then a server does not come up or its display number answers another
        # suite's server. Start again until the display is our server's own.
        for _ in range(5):
            r, w = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", self.screen + "x24",
                                     "-nolisten", "tcp", *self.xvfb_args],
                                    pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            # The server writes the number and its newline separately, and ends
            # itself when the newline finds the pipe closed: read up to it.
            answer = b""
            while not answer.endswith(b"\n"):
                chunk = os.read(r, 64)
                if not chunk:
                    break
                answer += chunk
            display = answer.decode().strip()
            os.close(r)
            if display and xvfb.poll() is None and _serves(xvfb.pid, display):
                self.procs.append(xvfb)
                return display
            xvfb.kill()
            xvfb.wait(5)
            time.sleep(0.2)
        raise AssertionError("no private X server could be started")

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            with contextlib.suppress(Exception):
                p.kill()
                p.wait(5)
        shutil.rmtree(self.root, ignore_errors=True)

    def spawn(self, argv, **kw):
        p = subprocess.Popen(argv, env=kw.pop("env", self.env), **kw)
        self.procs.append(p)
        return p

    def run(self, argv, check=False):
        out = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=limit(30))
        if check and out.returncode != 0:
            raise AssertionError(f"{argv} failed: {out.stderr}")
        return out.stdout

    @staticmethod
    def wait_for(predicate, timeout=20.0, what="condition"):
        end = time.time() + limit(timeout)
        while time.time() < end:
            value = predicate()
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError(f"timed out after {limit(timeout):g} s waiting for {what}")

    def windows(self, title, visible=True):
        argv = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--name", f"^{title}$"]
        return [w for w in self.run(argv).split() if w]

    def geometry(self, wid):
        info = self.run(["xwininfo", "-id", wid])
        fields = {}
        for line in info.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Map State"):
                if line.startswith(key + ":"):
                    fields[key] = line.split(":", 1)[1].strip()
        return fields

    def screen_shot(self, path, x, y, width, height):
        """What the user sees in that rectangle of the screen, kept at path: unlike a
        shot of one window, it shows a transparent window over what lies beneath."""
        subprocess.run(["import", "-silent", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                        "png:" + path], env=self.env, check=True, capture_output=True, timeout=30)
        return path

    def tray_menu(self):
        import json
        return json.loads(self.run(["/usr/bin/python3", os.path.join(HERE, "tray_host.py"), "menu", self.tray_state],
                                   check=True))

    def tray_click(self, label):
        self.run(["/usr/bin/python3", os.path.join(HERE, "tray_host.py"), "click", self.tray_state, label], check=True)

    def quit_by_tray(self, proc, timeout=10):
        """Quits the program from its tray menu; it must end with 0."""
        self.wait_for(lambda: self.tray_menu(), what="the tray menu")
        self.tray_click("Quit")
        code = proc.wait(limit(timeout))
        assert code == 0, f"the program ended with {code}: {proc.stderr.read() if proc.stderr else ''}"
