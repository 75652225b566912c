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


def wait_until(read, done, seconds, interval=0.05):
    """Reads until done(what was read) holds and gives what was read; None when the time is
    up."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = read()
        if done(value):
            return value
        time.sleep(interval)
    return None


def wait_for_text(path, seconds):
    """Waits until the file at path holds some text and gives it; None when the time is up."""
    return wait_until(lambda: read_text(path) if os.path.exists(path) else "",
                      lambda text: text.strip(), seconds)
