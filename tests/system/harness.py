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


def wait_for_text(path, seconds):
    """Waits until the file at path holds some text and gives it; None when the time is up."""
    deadline = time.monotonic() + seconds
    while not (os.path.exists(path) and read_text(path).strip()):
        if time.monotonic() > deadline:
            return None
        time.sleep(0.05)
    return read_text(path)
