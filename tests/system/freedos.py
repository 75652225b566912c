"""A PC that QEMU emulates (qemu-system-i386, without a display, in software alone), booted from
the FreeDOS floppy of tests/fixtures/freedos/: a real DOS kernel and its shell, FreeCOM, as a DOS
user has them. A hard disk made for each session holds the files of a folder of the host as C:,
and the floppy's AUTOEXEC.BAT is the session's own batch. QEMU's machine monitor (QMP, on a
socket in the session's folder) presses keys, takes the floppy out of B: and reads the text
screen and the cursor from the PC's memory while the session runs; what the session left on C:
is copied back into the folder at its end."""

import gzip
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import time

from harness import at_prompt, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(os.path.dirname(HERE), "fixtures", "freedos", "freedos144.img.gz")
QEMU = shutil.which("qemu-system-i386")
# The last line of every session's batch: the shell has run all the lines before it.
END = "end-of-session"
# A session whose screen has not changed for this long has hung (a fill redraws its line at
# each percent, a few times a second).
STILL_SECONDS = 60
# A kernel whose screen stands at its first look at the disks this long has stalled there: now
# and then on a loaded machine, whatever the PC's clock, and before any line of the batch. Such
# a PC is started again, as often as this, a new one each time.
BOOT_STILL_SECONDS = 30
BOOTS = 3
# The day on which every session starts, at noon, so that a test knows the day after it.
DAY = "2027-02-28"
# The longest that a PC may run, whatever becomes of the test that started it (one killed from
# outside leaves its PC to this): the longest session takes a few minutes on a loaded machine.
PC_SECONDS = 900

# The hard disk: one FAT16 partition from the first track on, of 32 MiB, cylinders of 16 heads
# and 63 sectors, as the BIOS gives it to DOS.
HEADS, SECTORS, CYLINDERS = 16, 63, 65
PARTITION_START = SECTORS
PARTITION_OFFSET = PARTITION_START * 512

# What DOS and its shell show when they stop to ask the user: none may come while the tool runs.
# (The "^C" that DOS writes where it sees Ctrl-C asks nothing; the screen after the run shows
# whether one was left.)
DOS_PROMPTS = ("(A)bort", "(R)etry", "(F)ail", "Abort, Retry", "Terminate batch", "Control-Break",
               "(Yes/No/All)", "(Y/N)", "Press any key")
# The shell's prompt, once the batch has ended.
SHELL_PROMPT = "C:\\>"


def missing():
    """Why a FreeDOS session cannot run here, or None where it can."""
    if not QEMU:
        return "qemu-system-i386 is not installed (Debian's qemu-system-x86)"
    if not shutil.which("mformat"):
        return "mformat is not installed (Debian's mtools)"
    return None


def chs(sector):
    cylinder, rest = divmod(sector, HEADS * SECTORS)
    head, index = divmod(rest, SECTORS)
    return bytes([head, ((cylinder >> 2) & 0xC0) | (index + 1), cylinder & 0xFF])


def make_hard_disk(image, folder):
    """A hard disk image whose one partition holds the files and folders of folder."""
    total = CYLINDERS * HEADS * SECTORS
    count = total - PARTITION_START
    entry = (b"\x80" + chs(PARTITION_START) + b"\x06" + chs(total - 1) +
             struct.pack("<II", PARTITION_START, count))
    with open(image, "wb") as f:
        f.truncate(total * 512)
        f.seek(446)
        f.write(entry)
        f.seek(510)
        f.write(b"\x55\xaa")
    partition = f"{image}@@{PARTITION_OFFSET}"
    # Clusters of 4 KiB: a fill of a few MiB updates the FAT less often.
    subprocess.run(["mformat", "-i", partition, "-T", str(count), "-h", str(HEADS), "-s",
                    str(SECTORS), "-H", str(PARTITION_START), "-c", "8", "::"], check=True,
                   capture_output=True)
    names = sorted(os.listdir(folder))
    if names:
        subprocess.run(["mcopy", "-s", "-i", partition, *[os.path.join(folder, n) for n in names],
                        "::"], check=True, capture_output=True)


def read_back(image, folder):
    """Makes folder hold what the hard disk holds: its files and folders, under DOS's names."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    partition = f"{image}@@{PARTITION_OFFSET}"
    listing = subprocess.run(["mdir", "-b", "-i", partition, "::"], capture_output=True,
                             text=True).stdout.split()
    if listing:
        subprocess.run(["mcopy", "-s", "-n", "-i", partition, "::*", folder], check=True,
                       capture_output=True)


def make_boot_floppy(image, lines):
    """The FreeDOS floppy, its AUTOEXEC.BAT the lines given."""
    with gzip.open(FIXTURE) as packed, open(image, "wb") as f:
        shutil.copyfileobj(packed, f)
    batch = image + ".bat"
    with open(batch, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp437"))
    subprocess.run(["mcopy", "-o", "-i", image, batch, "::AUTOEXEC.BAT"], check=True,
                   capture_output=True)
    os.remove(batch)


class Screen:
    """The text screen as the PC holds it: 25 rows of 80 cells, and the cursor (column, row) that
    the BIOS keeps for page 0."""

    def __init__(self, cells, cursor):
        self.rows = [cells[r * 160:(r + 1) * 160:2].decode("cp437").rstrip() for r in range(25)]
        self.cursor = (cursor[0], cursor[1])

    def __eq__(self, other):
        return isinstance(other, Screen) and (self.rows, self.cursor) == (other.rows,
                                                                          other.cursor)

    def shows(self, text):
        return any(text in row for row in self.rows)

    def past_init_disk(self):
        """Whether the kernel has gone on from its first look at the disks: its last row, below
        its notice, is another, or the screen is the batch's own, neither the BIOS's nor the
        kernel's."""
        rows = [row.strip(" \0") for row in self.rows]
        shown = [i for i, row in enumerate(rows) if row]
        if not any(self.shows(text) for text in ("SeaBIOS", "FreeDOS kernel")):
            return bool(shown)
        notice = [i for i, row in enumerate(rows) if "any later version" in row]
        return bool(notice) and shown[-1] > notice[-1] and "InitDisk" not in rows[shown[-1]]

    def ended(self):
        """Whether the batch has run to its end and the shell waits at its prompt."""
        return self.shows(END) and at_prompt(self.rows, self.cursor, SHELL_PROMPT)

    def dos_prompt(self):
        """The row where DOS or its shell asks the user something, or None."""
        return next((row for row in self.rows if any(p in row for p in DOS_PROMPTS)), None)

    def __str__(self):
        rows = self.rows[:max((i + 1 for i, row in enumerate(self.rows) if row), default=0)]
        return "\n".join(rows) + f"\n(cursor at column {self.cursor[0]}, row {self.cursor[1]})"


class Monitor:
    """QEMU's machine monitor (QMP) on a Unix socket: each command waits for its answer."""

    def __init__(self, path, process):
        self.socket = socket.socket(socket.AF_UNIX)
        # QEMU makes the socket as it starts, however long the machine takes to do so.
        while True:
            try:
                self.socket.connect(path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                if process.poll() is not None:
                    raise AssertionError(f"QEMU ended with {process.returncode} as it started")
                time.sleep(0.02)
        self.stream = self.socket.makefile("rw")
        self.answer()
        self.command("qmp_capabilities")

    def answer(self):
        while True:
            line = self.stream.readline()
            if not line:
                raise AssertionError("QEMU's monitor closed")
            reply = json.loads(line)
            # Events (a key's press, a floppy taken out) come between the answers.
            if "event" not in reply:
                return reply

    def command(self, name, **arguments):
        self.stream.write(json.dumps({"execute": name, "arguments": arguments}) + "\n")
        self.stream.flush()
        reply = self.answer()
        if "error" in reply:
            raise AssertionError(f"QEMU's monitor refused {name}: {reply['error']}")
        return reply.get("return")

    def close(self):
        self.stream.close()
        self.socket.close()


# What a floppy drive B: holds: nothing, or an image that can be written or one write-protected.
NO_DRIVE, EMPTY, WRITABLE, WRITE_PROTECTED = "none", "empty", "writable", "write-protected"


class FreeDosPc:
    """One session: QEMU boots the floppy, whose batch runs lines on C:, which holds the files of
    drive; B: holds floppy (an image's path) as b_drive says."""

    def __init__(self, folder, drive, lines, b_drive=NO_DRIVE, floppy=None):
        self.folder = folder
        self.drive = drive
        self.disk = os.path.join(folder, "c.img")
        self.boot = os.path.join(folder, "a.img")
        self.cells = os.path.join(folder, "cells.bin")
        self.cursor = os.path.join(folder, "cursor.bin")
        make_hard_disk(self.disk, drive)
        make_boot_floppy(self.boot, ["@echo off", "C:", *lines, "echo " + END])
        # The PC's clock counts the instructions run (32 ns each), not the host's time: a host
        # under load slows the PC down as a whole, and no wait of the BIOS or the kernel runs out
        # early (on the host's clock, sessions under load now and then stalled for good at the
        # kernel's first look at the disks). Its real-time clock, which gives the BIOS and DOS the
        # time and the date as they start, runs on the same count, from noon of DAY.
        arguments = ["timeout", str(PC_SECONDS), QEMU, "-display", "none", "-accel", "tcg",
                     "-icount", "shift=5,sleep=off",
                     "-rtc", f"base={DAY}T12:00:00,clock=vm",
                     "-m", "16", "-nodefaults",
                     "-vga", "std", "-boot", "a", "-no-reboot",
                     "-drive", f"file={self.boot},format=raw,if=floppy,index=0",
                     "-drive", f"file={self.disk},format=raw,if=ide,index=0"]
        if b_drive == EMPTY:
            arguments += ["-drive", "if=floppy,index=1"]
        elif b_drive in (WRITABLE, WRITE_PROTECTED):
            readonly = ",readonly=on" if b_drive == WRITE_PROTECTED else ""
            arguments += ["-drive", f"file={floppy},format=raw,if=floppy,index=1{readonly}"]
        monitor = os.path.join(folder, "qmp.sock")
        arguments += ["-qmp", f"unix:{monitor},server=on,wait=off"]
        self.screens = []
        for boot in range(BOOTS):
            if boot > 0:
                make_hard_disk(self.disk, drive)
                make_boot_floppy(self.boot, ["@echo off", "C:", *lines, "echo " + END])
            self.start(arguments, monitor)
            if wait_until(self.screen, Screen.past_init_disk, BOOT_STILL_SECONDS, settle=False,
                          progress=lambda: len(self.screens)):
                return
            self.stop()
            stalled = self.screens[-1]
            self.screens = []
            print(f"FreeDOS's kernel stalled at its first look at the disks; a new PC starts "
                  f"({boot + 2} of {BOOTS})", file=sys.stderr)
        raise AssertionError(f"FreeDOS's kernel stalled at its first look at the disks, {BOOTS} "
                             f"times:\n{stalled}")

    def start(self, arguments, monitor):
        self.log = open(os.path.join(self.folder, "qemu.log"), "a")
        self.process = subprocess.Popen(arguments, cwd=self.folder, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        try:
            self.monitor = Monitor(monitor, self.process)
        except BaseException:
            # timeout passes the signal on to QEMU.
            self.stop()
            raise

    def stop(self):
        if hasattr(self, "monitor"):
            self.monitor.close()
            del self.monitor
        self.process.terminate()
        self.process.wait()
        self.log.close()

    def screen(self):
        """The screen now, as read from the PC's memory: the text buffer at B800:0000 and the
        cursor of page 0 at 0040:0050. Every screen read is kept, in order."""
        self.monitor.command("pmemsave", val=0xB8000, size=4000, filename=self.cells)
        self.monitor.command("pmemsave", val=0x450, size=2, filename=self.cursor)
        with open(self.cells, "rb") as cells, open(self.cursor, "rb") as cursor:
            shown = Screen(cells.read(), cursor.read())
        if not self.screens or shown != self.screens[-1]:
            self.screens.append(shown)
        return shown

    def wait_for(self, done):
        """The first settled screen for which done holds; None where the screen stayed the same
        for STILL_SECONDS without it."""
        return wait_until(self.screen, done, STILL_SECONDS, interval=0.05,
                          progress=lambda: len(self.screens))

    def memory(self, address, size):
        """The bytes of the PC's memory from address on, as they are now."""
        path = os.path.join(self.folder, "memory.bin")
        self.monitor.command("pmemsave", val=address, size=size, filename=path)
        with open(path, "rb") as f:
            contents = f.read()
        os.remove(path)
        return contents

    def key(self, *names):
        """Presses the keys together, as QEMU's sendkey does (ctrl-c: ["ctrl", "c"])."""
        self.monitor.command("send-key", keys=[{"type": "qcode", "data": n} for n in names])

    def eject_b(self):
        """Takes the floppy out of B: whatever the PC is doing with it."""
        self.monitor.command("eject", device="floppy1", force=True)

    def end(self):
        """Stops the PC and copies what C: holds back into the drive folder."""
        try:
            self.monitor.command("quit")
        except (AssertionError, OSError):
            pass
        self.monitor.close()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.terminate()
            self.process.wait()
        self.log.close()
        read_back(self.disk, self.drive)


def run_session(folder, drive, lines, **drives):
    """Runs the lines in a session to the end of the batch; gives the session's screens, the
    last of them settled, and whether the batch came to its end with no prompt of DOS's."""
    pc = FreeDosPc(folder, drive, lines, **drives)
    try:
        shown = pc.wait_for(lambda screen: screen.ended() or screen.dos_prompt())
    finally:
        pc.end()
    return pc.screens, shown is not None and not shown.dos_prompt()
