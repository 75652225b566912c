"""Helpers shared by the tests that run a real build of the tool."""

import os
import subprocess
import time


def read_text(path):
    with open(path) as f:
        return f.read()


def mount_small_disk(test, path, size):
    """Mounts a file system of size bytes (a tmpfs) at path for the test's length; skips the
    test where mounting is refused (not root)."""
    os.mkdir(path)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", path],
                             capture_output=True)
    if mounted.returncode != 0:
        test.skipTest("mounting refused: " + mounted.stderr.decode().strip())
    test.addCleanup(subprocess.run, ["umount", path])


def wait_until(read, done, seconds, interval=0.05, settle=True):
    """Reads until two reads in a row agree and done(what was read) holds; gives what was read,
    or None when the time is up. A screen read while the tool draws on it may hold half a
    draw; two reads that agree hold a settled one. Without settle, done alone decides: for a
    screen that changes faster than it can settle, done must then accept only whole draws."""
    deadline = time.monotonic() + seconds
    last = None
    while time.monotonic() < deadline:
        value = read()
        if (value == last or not settle) and done(value):
            return value
        last = value
        time.sleep(interval)
    return None


def wait_for_text(path, seconds):
    """Waits until the file at path holds some text and gives it; None when the time is up."""
    return wait_until(lambda: read_text(path) if os.path.exists(path) else "",
                      lambda text: text.strip(), seconds)
