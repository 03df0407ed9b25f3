"""A small file system of a test's own, to hold the program's data folder and to
be filled to the last byte: a tmpfs, which the test runner mounts (it runs as
root, here and in CI)."""
import contextlib
import os
import subprocess
import sys
import tempfile
import time

from desktop import limit

# ctest's SKIP_RETURN_CODE for a test that could not mount one.
SKIPPED = 77


@contextlib.contextmanager
def small_file_system(size="16m"):
    """The folder of a fresh tmpfs of that size; a machine where none can be
    mounted ends the test as skipped, saying why."""
    folder = tempfile.mkdtemp(prefix="vdr-e2e-fs-")
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0700", "tmpfs", folder],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        os.rmdir(folder)
        print(f"skipped: no tmpfs could be mounted (needs root): {mounted.stderr.strip()}")
        sys.exit(SKIPPED)
    try:
        yield folder
    finally:
        subprocess.run(["umount", "--lazy", folder], capture_output=True)
        os.rmdir(folder)


@contextlib.contextmanager
def filled(folder):
    """Leaves no byte free on the folder's file system while the block runs."""
    path = os.path.join(folder, "filler")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    try:
        for size in (1 << 20, 4096, 1):
            with contextlib.suppress(OSError):
                while True:
                    os.write(fd, b"\0" * size)
        assert os.statvfs(folder).f_bavail == 0, "the file system still has room"
        yield
    finally:
        os.close(fd)
        os.remove(path)


def wait_until_let_go(path, timeout=30):
    """Waits until no process holds the file open, or any file under the folder:
    the program's web processes outlive it for a moment."""
    end = time.time() + limit(timeout)
    while time.time() < end:
        if not _holders(path):
            return
        time.sleep(0.1)
    raise AssertionError(f"{path} is still open in {_holders(path)}")


def _holders(path):
    held = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        with contextlib.suppress(OSError):
            fds = os.listdir(f"/proc/{pid}/fd")
            if any(_points_to(f"/proc/{pid}/fd/{fd}", path) for fd in fds):
                held.append(int(pid))
    return held


def _points_to(link, path):
    try:
        target = os.readlink(link)
    except OSError:
        return False
    return target == path or target.startswith(path.rstrip("/") + "/")
