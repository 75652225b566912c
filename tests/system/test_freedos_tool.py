"""MKDRIVE.COM on a real DOS kernel: FreeDOS, booted from its floppy in QEMU's PC (freedos.py).
FreeDosTest runs the DOS engines' table of test_dos_tool.py there, read back the same way; the
other classes are what DOSBox and DOSBox-X cannot show: the keys that stop a fill (Ctrl-C, and
Ctrl-Break, which DOS sees through the BIOS, with BREAK on and off), the critical errors of
a floppy drive (a write-protected disk, no disk, the disk taken out mid-fill) and DOS's date
after a fill across midnight, each one session of a table of cases. While a session runs its
screen is read from the PC's memory: a key is pressed once the fill's progress line shows its
figures, the floppy taken out once the fill has written to it, and no prompt of DOS's may show
on any screen read before the batch ends."""

import datetime
import os
import re
import struct
import subprocess
import threading
import unittest
from dataclasses import dataclass, field

import freedos
from expectations import BANNER, drive_bytes, failure, progress_line, report
from harness import SideBySide
from test_dos_tool import DosScreen, DosSession, HelpCases, add_cases, described, whole_screen


class FreeDos:
    """The engine of DosSession: a session boots FreeDOS with its lines as the batch."""
    name = "FreeDOS"

    def __init__(self):
        # Sessions run side by side, each on a thread of its own.
        self.local = threading.local()

    @property
    def errors(self):
        return getattr(self.local, "errors", "")

    @staticmethod
    def missing():
        return freedos.missing()

    def run(self, session, drive, lines, floppy=None):
        """Runs the lines; gives 0 where the batch came to its end, 1 where it did not (a prompt
        of DOS's, or a screen that stayed the same), with the screen as the error. A floppy image
        given, which lies on C: for the other engines, is drive B: here (A: holds FreeDOS)."""
        drives = {}
        if floppy:
            drives = {"b_drive": freedos.WRITABLE, "floppy": os.path.join(session, "b.img")}
            os.rename(floppy, drives["floppy"])
        screens, ended = freedos.run_session(session, drive, lines, **drives)
        if floppy:
            os.rename(drives["floppy"], floppy)
        self.local.errors = "" if ended else ("the batch did not come to its end; its screen:\n" +
                                              str(screens[-1]))
        return 0 if ended else 1


@add_cases
class FreeDosTest(SideBySide, DosSession, HelpCases, unittest.TestCase):
    engine = FreeDos()


# What a session does mid-fill: a key pressed, or the floppy taken out of B:.
CTRL_C, CTRL_BREAK, EJECT = ("ctrl", "c"), ("ctrl", "pause"), "eject"
WORK_FILL = "MKDRIVE.COM WORK 20"
B_FILL = "MKDRIVE.COM B:\\WORK 1"
INTERRUPTED = whole_screen(failure("WORK.adf", "Interrupt"))


@dataclass
class Run:
    name: str
    command: str
    level: int
    # The screen's rows from the top and the cursor, after a run from a cleared screen.
    rows: list
    cursor: tuple = (0, 5)
    # What the session does mid-fill: a key pressed, or the floppy taken out of B:.
    during: object = None
    before: list = field(default_factory=list)
    # Drive B:, and the files that its floppy holds afterwards.
    b_drive: str = freedos.NO_DRIVE
    b_files: list = None
    # The files of drive C: afterwards, beside the programs.
    files: dict = field(default_factory=dict)
    # Whether the shell asks, after the batch, whether to end it for a key that it saw.
    shell_asks: bool = False
    # The lines after the screen is saved.
    after: list = field(default_factory=list)
    # Where MIDNIGHT.COM runs: the calls of interrupt 1Ah, AH 00h, that the programs started
    # after it made (it counts them at 0040:00F0h).
    clock_calls: int = None


# DOS's date as its shell shows it, a number of days after the day that the PC starts on.
def date_shown(days):
    day = datetime.date.fromisoformat(freedos.DAY) + datetime.timedelta(days)
    return f"Current date is {day:%a %m-%d-%Y}\r\n".encode()


RUNS = [
    Run("ctrl_c_with_break_on", WORK_FILL, 130, INTERRUPTED, during=CTRL_C, before=["BREAK ON"]),
    Run("ctrl_break_with_break_on", WORK_FILL, 130, INTERRUPTED, during=CTRL_BREAK,
        before=["BREAK ON"]),
    Run("ctrl_break_with_break_off", WORK_FILL, 130, INTERRUPTED, during=CTRL_BREAK,
        before=["BREAK OFF"]),
    # DOS looks for Ctrl-C only in calls that the tool does not make with BREAK OFF: the fill
    # goes on, and the shell finds the key after it.
    Run("ctrl_c_with_break_off", "MKDRIVE.COM WORK 3", 0,
        whole_screen(report("WORK.adf", "3")), during=CTRL_C, before=["BREAK OFF"],
        files={"WORK.ADF": drive_bytes(3)}, shell_asks=True),
    # DOS shows "^C" and a line end where the progress line stands: on the bottom row that
    # scrolls the screen, which the tool takes back, so that its rows stay where they were.
    Run("ctrl_c_on_the_bottom_row", WORK_FILL, 130,
        ["line%d" % n for n in range(11, 30)] + BANNER + [failure("WORK.adf", "Interrupt"), ""],
        cursor=(0, 24), during=CTRL_C,
        before=["BREAK ON", *("ECHO line%d" % n for n in range(30))]),
    Run("a_write_protected_floppy", B_FILL, 1,
        whole_screen(failure("B:\\WORK.adf", "Write protect error")),
        b_drive=freedos.WRITE_PROTECTED, b_files=[]),
    # FreeDOS takes QEMU's drive without a disk for a general failure.
    Run("no_floppy_in_the_drive", B_FILL, 1,
        whole_screen(failure("B:\\WORK.adf", "General failure")), b_drive=freedos.EMPTY),
    Run("the_floppy_taken_out_mid_fill", B_FILL, 1,
        whole_screen(failure("B:\\WORK.adf", "General failure")), during=EJECT,
        b_drive=freedos.WRITABLE),
    # The tick count is set to six seconds before midnight, and the BIOS takes it back to 0
    # during a fill of some nine seconds, setting its midnight flag: DOS takes that in to turn its
    # date, and the tool leaves it to DOS. (FreeDOS's disk driver reads the count through
    # interrupt 1Ah at each transfer, and so takes the flag in first whatever the tool does: the
    # tool's own calls, which would leave another DOS on the day before, are counted.)
    Run("a_fill_across_midnight", "MKDRIVE.COM WORK 8", 0, whole_screen(report("WORK.adf", "8")),
        before=["MIDNIGHT.COM", "DATE /D >BEFORE.TXT"], after=["DATE /D >AFTER.TXT"],
        files={"WORK.ADF": drive_bytes(8), "BEFORE.TXT": date_shown(0),
               "AFTER.TXT": date_shown(1)}, clock_calls=0),
]


class FreeDosRunTest(SideBySide, DosSession, unittest.TestCase):
    """Each row of RUNS in a session of its own, with drive C: and the programs as DosSession
    makes them: the batch clears the screen, runs the lines before and the command, and saves the
    ERRORLEVEL (FreeCOM's %ERRORLEVEL%) and the screen (SCRDUMP.COM) on C:, read back once the
    batch has ended."""
    engine = FreeDos()

    def try_run(self, run):
        lines = ["CLEAR.COM", *run.before, run.command, "ECHO %ERRORLEVEL%>EL.TXT", "SCRDUMP.COM",
                 *run.after]
        floppy = os.path.join(self.dir, "b.img")
        if run.b_drive in (freedos.WRITABLE, freedos.WRITE_PROTECTED):
            subprocess.run(["mformat", "-C", "-i", floppy, "-f", "1440", "::"], check=True,
                           capture_output=True)
        pc = freedos.FreeDosPc(self.dir, self.drive, lines, b_drive=run.b_drive, floppy=floppy)
        try:
            if run.during:
                self.act_mid_fill(pc, run)
            ended = pc.wait_for(lambda s: s.ended() or s.dos_prompt())
            if run.clock_calls is not None:
                clock_calls, = struct.unpack("<H", pc.memory(0x4F0, 2))
        finally:
            pc.end()
        # Until the batch has run its last line, the tool's and the batch's.
        running = [screen for screen in pc.screens if not screen.shows(freedos.END)]
        prompted = next((screen for screen in running if screen.dos_prompt()), None)
        self.assertIsNone(prompted, f"a prompt of DOS's came:\n{prompted}")
        self.assertIsNotNone(ended, f"the screen stayed the same, the batch not ended:\n"
                                    f"{pc.screens[-1]}")
        self.assertEqual(bool(ended.dos_prompt()), run.shell_asks, f"after the batch:\n{ended}")
        screen = DosScreen(self.take("SCREEN.BIN"))
        self.assertEqual(screen.rows, run.rows)
        self.assertEqual(screen.cursor, run.cursor)
        self.assertEqual(int(self.take("EL.TXT")), run.level)
        self.assertEqual(described(self.files()), described(run.files))
        if run.clock_calls is not None:
            self.assertEqual(clock_calls, run.clock_calls, "calls of interrupt 1Ah, AH 00h")
        if run.b_files is not None:
            listing = subprocess.run(["mdir", "-b", "-i", floppy, "::"], capture_output=True,
                                     text=True).stdout.split()
            self.assertEqual(listing, run.b_files)

    def act_mid_fill(self, pc, run):
        """Presses the key once the progress line shows the fill's rate (two seconds of its own
        in); takes the floppy out once the fill has written to it: the floppy, whose writes take
        the PC no time of its own, may be filled before the rate shows."""
        line = progress_line(re.escape(run.command.split()[1] + ".adf"))

        def progress(screen):
            """The row below the banner, wherever the banner stands."""
            rows = screen.rows
            at = next((i for i in range(len(rows) - 2) if rows[i:i + 2] == BANNER[2:]), None)
            return rows[at + 2] if at is not None else ""

        def filling(screen):
            found = line.fullmatch(progress(screen))
            underway = found and (int(found["percent"]) > 0 if run.during == EJECT else
                                  found["rate"])
            return underway or screen.ended() or screen.dos_prompt()
        shown = pc.wait_for(filling)
        self.assertIsNotNone(shown, "no progress line came:\n" + str(pc.screens[-1]))
        self.assertIsNotNone(line.fullmatch(progress(shown)), "the fill ended before it was "
                             "stopped:\n" + str(shown))
        if run.during == EJECT:
            pc.eject_b()
        else:
            pc.key(*run.during)


for _run in RUNS:
    setattr(FreeDosRunTest, "test_" + _run.name, lambda self, run=_run: self.try_run(run))


if __name__ == "__main__":
    unittest.main(verbosity=2)
