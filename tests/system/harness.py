"""Helpers shared by the tests that run a real build of the tool."""

import fcntl
import functools
import os
import select
import shutil
import struct
import subprocess
import termios
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from expectations import MIB


def read_text(path):
    with open(path) as f:
        return f.read()


@functools.cache
def strace_missing():
    """Why strace cannot trace a program here, or None where it can: where ptrace is refused
    (in a container without it, or under qemu-user) strace is installed but traces nothing."""
    if not shutil.which("strace"):
        return "strace is not installed (Debian's strace)"
    probe = subprocess.run(["strace", "-o", os.devnull, "true"], capture_output=True, text=True,
                           stdin=subprocess.DEVNULL)
    if probe.returncode != 0:
        # Its first line is the cause ("PTRACE_TRACEME: Function not implemented"), the rest
        # what followed from it.
        said = probe.stderr.strip().split("\n")[0]
        return "strace cannot trace here" + (f": {said}" if said else "")
    return None


def sanitizer_settings():
    """The sanitizers' settings of this run (tools/check turns leak checks off where they cannot
    run), for an environment that a test makes anew."""
    return {name: os.environ[name] for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
            if name in os.environ}


def needs_strace(test):
    """Skips the test, with the cause, where strace cannot trace here."""
    return unittest.skipIf(strace_missing(), strace_missing())(test)


def mount_small_disk(test, path, size):
    """Mounts a file system of size bytes (a tmpfs) at path for the test's length, owned by this
    user: as root, or through password-less sudo where it is there; skips the test otherwise."""
    os.mkdir(path)
    as_root = []
    if os.geteuid() != 0:
        sudo = shutil.which("sudo")
        if not sudo or subprocess.run([sudo, "-n", "true"], capture_output=True).returncode:
            test.skipTest("mounting a small file system needs root: run the tests as root or "
                          "with password-less sudo")
        as_root = [sudo, "-n"]
    options = f"size={size},uid={os.getuid()},gid={os.getgid()}"
    mounted = subprocess.run([*as_root, "mount", "-t", "tmpfs", "-o", options, "tmpfs", path],
                             capture_output=True)
    if mounted.returncode != 0:
        test.skipTest("mounting refused: " + mounted.stderr.decode().strip())
    test.addCleanup(subprocess.run, [*as_root, "umount", path])


def wait_until(read, done, seconds, interval=0.05, settle=True, progress=None):
    """Reads until two reads in a row agree and done(what was read) holds; gives what was read,
    or None when the time is up. A screen read while the tool draws on it may hold half a
    draw; two reads that agree hold a settled one. Without settle, done alone decides: for a
    screen that changes faster than it can settle, done must then accept only whole draws.
    With progress, a function whose value changes for as long as what is awaited goes on
    (cpu_time_in), the seconds count from its last change: a run is waited for as long as it
    goes on, at whatever pace the machine gives it."""
    deadline = time.monotonic() + seconds
    last = None
    made = progress() if progress else None
    looked = time.monotonic()
    while time.monotonic() < deadline:
        value = read()
        if (value == last or not settle) and done(value):
            return value
        last = value
        time.sleep(interval)
        # Once a second: it reads every process's files.
        if progress and time.monotonic() - looked >= 1:
            looked = time.monotonic()
            now = progress()
            if now != made:
                made, deadline = now, looked + seconds
    return None


def cpu_time_in(folder):
    """The processor time, in clock ticks, that the processes working in the folder have taken
    so far: it grows for as long as a run there goes on, whatever the load, and on a machine
    that qemu-user emulates too, where each process is qemu's."""
    folder = os.path.realpath(folder)
    ticks = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/cwd") != folder:
                continue
            with open(f"/proc/{pid}/stat") as f:
                # utime and stime, after the name in brackets and 11 other fields
                fields = f.read().rsplit(")", 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            continue
    return ticks


def at_prompt(rows, cursor, prompt):
    """Whether the screen shows the prompt at the cursor with nothing typed after it: the shell
    has printed it and reads the next line. Keys typed before then may be echoed ahead of the
    prompt, or read by what the shell still runs. A screen keeps no blanks at a row's end, so
    the prompt's last blank may not show."""
    column, row = cursor
    text = rows[row].ljust(column)
    return text[:column].endswith(prompt) and not text[column:].strip()


def wait_for_text(path, seconds, progress=None):
    """Waits until the file at path holds some text and gives it; None when the time is up
    (counted as wait_until counts it)."""
    return wait_until(lambda: read_text(path) if os.path.exists(path) else "",
                      lambda text: text.strip(), seconds, progress=progress)


def replace_during_fill(test, seconds):
    """Once the fill of big.adf in the test's folder has written a MiB, renames the file to
    moved.adf and puts a file of the user's, holding "the user's", under its name; the seconds
    count from the last progress of the runs in the folder."""
    drive = test.path("big.adf")
    written = wait_until(lambda: os.path.getsize(drive) if os.path.exists(drive) else 0,
                         lambda size: size > MIB, seconds, settle=False,
                         progress=lambda: cpu_time_in(test.dir))
    test.assertIsNotNone(written, "the fill never wrote a MiB")
    os.rename(drive, test.path("moved.adf"))
    with open(drive, "wb") as other:
        other.write(b"the user's")


class PacedReader:
    """A disk as slow as a pace of the test's own: the drive file is a FIFO, which the tool fills
    as this reads it, never faster than bytes_per_second. What it has read and when is the fill's
    own measured progress."""

    def __init__(self, test, path, bytes_per_second):
        os.mkfifo(path)
        # Open before the tool, whose open of a FIFO waits for a reader.
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        test.addCleanup(os.close, self.fd)
        self.pace = bytes_per_second
        # What the tool may have written in all before this stops reading (hold()), or None.
        self.limit = None
        self.read = 0
        self.readings = [(time.monotonic(), 0)]
        self.ended = threading.Event()
        self.stopping = False
        self.lock = threading.Lock()
        thread = threading.Thread(target=self.run, daemon=True)
        thread.start()

        def stop():
            self.stopping = True
            thread.join()
        test.addCleanup(stop)

    def run(self):
        # What may be read now: the pace's share of the time gone by, never more than a tenth of
        # a second's worth saved up while the tool wrote nothing (stopped).
        allowed, last = 0.0, time.monotonic()
        while not self.stopping:
            now = time.monotonic()
            allowed, last = min(allowed + (now - last) * self.pace, self.pace / 10), now
            room = allowed if self.limit is None else min(allowed, self.limit - self.read)
            if room < 4096:
                time.sleep(0.005)
                continue
            if not select.select([self.fd], [], [], 0.05)[0]:
                continue
            data = os.read(self.fd, int(min(room, MIB)))
            if not data:
                # No writer: not yet, or no more once the tool has closed the file.
                if self.read:
                    self.ended.set()
                    return
                time.sleep(0.01)
                continue
            allowed -= len(data)
            with self.lock:
                self.read += len(data)
                self.readings.append((time.monotonic(), self.read))

    def hold(self, more):
        """Reads until the tool has written `more` bytes beyond what it has written so far, then
        no more: the tool then waits in a write, with at most the FIFO's buffer more written,
        and looks at nothing until release() or unleash()."""
        self.limit = self.written() + more

    def release(self):
        self.limit = None

    def unleash(self):
        """Reads as fast as the tool writes, so that its fill ends soon."""
        self.pace = 1 << 30
        self.limit = None

    def written(self):
        """What the tool has written so far: what was read and what waits in the FIFO."""
        waiting = struct.unpack("i", fcntl.ioctl(self.fd, termios.FIONREAD, b"\0" * 4))[0]
        with self.lock:
            return self.read + waiting

    def rate(self, since):
        """The bytes per second read from the moment since on."""
        with self.lock:
            readings = [r for r in self.readings if r[0] >= since]
        (first, at_first), (last, at_last) = readings[0], readings[-1]
        return (at_last - at_first) / (last - first)


class _KeptResult(unittest.TestResult):
    """What a test gave, kept in order to be given again to the runner's own result."""

    def __init__(self):
        super().__init__()
        self.calls = []

    def addSuccess(self, test):
        self.calls.append(("addSuccess", ()))

    def addFailure(self, test, err):
        self.calls.append(("addFailure", (err,)))

    def addError(self, test, err):
        self.calls.append(("addError", (err,)))

    def addSkip(self, test, reason):
        self.calls.append(("addSkip", (reason,)))

    def addExpectedFailure(self, test, err):
        self.calls.append(("addExpectedFailure", (err,)))

    def addUnexpectedSuccess(self, test):
        self.calls.append(("addUnexpectedSuccess", ()))

    def addSubTest(self, test, subtest, err):
        self.calls.append(("addSubTest", (subtest, err)))


class SideBySide:
    """Runs every test of the class at once, WORKERS at a time, as the class is set up (each on a
    thread of its own, set up and cleaned up as ever); each test then gives the runner what it
    gave. For tests that each wait on a program of their own and share nothing else."""
    WORKERS = 4
    _outcomes = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()

        def run(name):
            kept = _KeptResult()
            unittest.TestCase.run(cls(name), kept)
            return kept
        names = unittest.defaultTestLoader.getTestCaseNames(cls)
        with ThreadPoolExecutor(cls.WORKERS) as pool:
            cls._outcomes = dict(zip(names, pool.map(run, names)))

    def run(self, result=None):
        kept = (self._outcomes or {}).get(self._testMethodName)
        if kept is None or result is None:
            return super().run(result)
        result.startTest(self)
        try:
            for name, arguments in kept.calls:
                getattr(result, name)(self, *arguments)
        finally:
            result.stopTest(self)
        return result
