"""MKDRIVE.COM on two DOS engines, DOSBox and DOSBox-X: one table of cases, each run in both,
with the same command, the same screen compared cell for cell, the same files compared byte
for byte and the same ERRORLEVEL, all read back from files that the DOS session leaves on the
host. Where an engine's own behaviour differs, the case holds each engine's answer and why."""

import hashlib
import os
import platform
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
from dataclasses import dataclass, field

from cases import cases_on, lines_shown
from expectations import BANNER, USAGE, drive_bytes, failure, project_version, report

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DOS_DIR = os.path.abspath(os.environ.get("MKDRIVE_DOS_DIR", os.path.join(ROOT, "build")))
PROGRAMS = ("MKDRIVE.COM", "SCRDUMP.COM", "CLEAR.COM", "WATCH.COM", "MIDNIGHT.COM",
            "HOUR.COM", "BREAKFLG.COM")
# A session that runs longer than this has hung: a 1 MiB fill takes a few seconds.
SESSION_SECONDS = 90
# Each line counts one level: ERRORLEVEL n holds for every level up to the program's code.
ERRORLEVEL_LINES = ["IF ERRORLEVEL 1 ECHO X>>EL.TXT", "IF ERRORLEVEL 2 ECHO X>>EL.TXT",
                    "IF ERRORLEVEL 3 ECHO X>>EL.TXT"]
# The words of the refusal on a processor before the 386.
NEEDS_386 = "MKDRIVE needs an 80386 or later."
FLOPPY = "SMALL.IMG"


def not_built(programs):
    """Why the programs are not there to run, or None where they are."""
    missing = [p for p in programs if not os.path.exists(os.path.join(DOS_DIR, p))]
    if not missing:
        return None
    why = f"{', '.join(missing)} not built in {DOS_DIR}"
    if platform.machine() not in ("x86_64", "i686", "i386"):
        why += (f": the g++ of this {platform.machine()} machine makes no 16-bit code for the "
                "PC")
    return why


def built_programs_missing():
    return not_built(PROGRAMS)


class DosBox:
    """Debian's DOSBox 0.74, run without a display."""
    name = "DOSBox"
    program = shutil.which("dosbox")
    # What the last session wrote to its standard error, for a failure's message.
    errors = ""
    CONFIG = """\
[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
{cpu}
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[autoexec]
"""

    def __init__(self, cpu="cycles=max"):
        self.cpu = cpu

    @classmethod
    def missing(cls):
        return None if cls.program else "dosbox is not installed (Debian's dosbox)"

    def run(self, session, drive, lines, floppy=None):
        return self.run_lines(session, [f"mount c {drive}", "c:", *floppy_lines(floppy), *lines])

    def run_lines(self, session, lines):
        """Runs the lines as the autoexec, in the session's folder; gives DOSBox's exit code,
        124 where it still ran after SESSION_SECONDS."""
        config = os.path.join(session, "dosbox.conf")
        with open(config, "w") as f:
            f.write(self.CONFIG.format(cpu=self.cpu) + "\n".join([*lines, "exit"]) + "\n")
        env = {**os.environ, "HOME": session, "SDL_VIDEODRIVER": "dummy",
               "SDL_AUDIODRIVER": "dummy"}
        result = subprocess.run(["timeout", str(SESSION_SECONDS), self.program, "-conf", config],
                                env=env, cwd=session, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace")
        self.errors = result.stderr[-2000:]
        return result.returncode


DOSBOX = DosBox.program


def floppy_lines(floppy):
    """What makes the floppy image, which lies on C:, drive A: of DOSBox and DOSBox-X."""
    return [f"imgmount a {os.path.basename(floppy)} -t floppy"] if floppy else []


def run_dosbox(folder, lines):
    """Runs DOSBox without a display with the lines as its autoexec, in folder; fails where it
    fails or hangs."""
    code = DosBox().run_lines(folder, lines)
    if code != 0:
        raise AssertionError(f"DOSBox ended with {code}" +
                             (f": still running after {SESSION_SECONDS} s" if code == 124 else ""))


class DosBoxX:
    """DOSBox-X built to WebAssembly (the npm package "emulators", pinned in package.json),
    headless in Node, through dosbox_x.js."""
    name = "DOSBox-X"
    node = shutil.which("node")
    errors = ""
    package = os.path.join(ROOT, "node_modules", "emulators", "package.json")

    def __init__(self, cputype="386", cpu="cycles=max"):
        self.cputype = cputype
        self.cpu = cpu
        self.output = None

    @classmethod
    def missing(cls):
        if not cls.node:
            return "node is not installed (Debian's nodejs)"
        if not os.path.exists(cls.package):
            return "the npm package emulators is not installed: run npm ci in " + ROOT
        return None

    # The emulator built to WebAssembly can trap on a loaded machine (its own fault, reported as
    # exit 3, with the folder left as it was). The traps seen were all in the shell's CLS, which
    # the sessions no longer use (CLEAR.COM clears the screen instead); should one still come,
    # the session is run again, a few times at most, and says so.
    ATTEMPTS = 3

    def run(self, session, drive, lines, floppy=None):
        lines = [*floppy_lines(floppy), *lines]
        for _ in range(self.ATTEMPTS):
            code = self.run_once(session, drive, lines)
            if code != 3:
                return code
            print(f"DOSBox-X failed on its own ({self.errors.strip()}); running the session again")
        return code

    def run_once(self, session, drive, lines):
        config = os.path.join(session, "dosbox-x.conf")
        with open(config, "w") as f:
            f.write(f"[cpu]\ncputype={self.cputype}\n{self.cpu}\n[autoexec]\n" +
                    "\n".join(["mount c .", "c:", *lines, "echo end-of-session"]) + "\n")
        self.output = os.path.join(session, "output.txt")
        if os.path.exists(self.output):
            os.remove(self.output)
        result = subprocess.run([self.node, os.path.join(HERE, "dosbox_x.js"), drive, config,
                                 str(SESSION_SECONDS), self.output], cwd=ROOT,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=SESSION_SECONDS + 30)
        self.errors = result.stderr[-1500:]
        return result.returncode

    def shown_lines(self):
        """The lines that DOS wrote to its standard output in the last session."""
        with open(self.output, "rb") as f:
            return f.read().decode("cp437").replace("\r", "").split("\n")


class DosScreen:
    """SCREEN.BIN as SCRDUMP.COM saved it: 80 x 25 cells of character and attribute, then the
    cursor's column and row."""

    def __init__(self, dump):
        self.rows = [dump[r * 160:(r + 1) * 160:2].decode("cp437").rstrip() for r in range(25)]
        self.attributes = dump[1:4000:2]
        self.cursor = (dump[4000], dump[4001])


@dataclass
class Case:
    name: str
    command: str
    level: int
    # The screen's rows from the top and the cursor, after a run from a cleared screen.
    rows: list
    cursor: tuple = (0, 5)
    # The files of drive C: afterwards (beside the programs), with their bytes where given.
    files: dict = field(default_factory=dict)
    # Files made on the host and DOS commands run before the command.
    setup_files: dict = field(default_factory=dict)
    before: list = field(default_factory=list)
    # A 360 KiB floppy image as A: (B: where A: holds the engine's DOS), and the files that it
    # holds afterwards.
    floppy: bool = False
    floppy_files: list = field(default_factory=list)
    # Where an engine's own behaviour differs: engine name -> what differs, with the reason.
    engines: dict = field(default_factory=dict)


def described(files):
    """Files as a failure's message can show them: a long file by its size and its digest (a
    message that set out MiBs of bytes would take minutes to make)."""
    def described_one(contents):
        if isinstance(contents, dict):
            return described(contents)
        if isinstance(contents, bytes) and len(contents) > 100:
            return f"{len(contents)} bytes, SHA-256 {hashlib.sha256(contents).hexdigest()}"
        return contents
    return {name: described_one(contents) for name, contents in files.items()}


def whole_screen(last_line):
    return BANNER + [last_line] + [""] * 20


# The DOS engines that the table's rows may name: these two, and FreeDOS (test_freedos_tool.py).
ENGINES = ("DOSBox", "DOSBox-X", "FreeDOS")

FILL = b"".join(b"line%d\r\n" % i for i in range(30))


def from_table(row):
    """A row of the table of command lines, as DOS gives it: the tail is the line as typed
    behind one blank, and the names of the files left are in capitals."""
    def expected(engine=None):
        line, outcome = row.on("dos", engine)
        files = {row.folder.upper(): {}} if row.folder else {}
        if outcome.made:
            name, mebibytes = outcome.made
            files[name.upper()] = drive_bytes(mebibytes)
        return {"command": "MKDRIVE.COM" + (" " + line if line else ""), "level": outcome.code,
                "rows": whole_screen(outcome.last),
                "cursor": (0, 4 + lines_shown(outcome.last)), "files": files}

    engines = {engine: expected(engine) for engine in ENGINES if engine in row.differs}
    return Case("case_" + row.name, **expected(), engines=engines,
                before=["md " + row.folder.upper()] if row.folder else [])


CASES = [from_table(row) for row in cases_on("dos")] + [
    Case("scrolls_every_line_from_the_bottom_row", "MKDRIVE.COM", 2,
         ["line%d" % i for i in range(11, 30)] + BANNER + [USAGE, ""], cursor=(0, 24),
         setup_files={"FILL.TXT": FILL}, files={"FILL.TXT": FILL}, before=["type FILL.TXT"]),
    # DOS would cut the name to LONGNAME.ADF and replace that file.
    Case("a_name_cut_by_dos_leaves_the_file_of_the_cut_name", "MKDRIVE.COM LONGNAME99 1", 1,
         whole_screen(failure("LONGNAME99.adf", "Name too long for DOS")),
         setup_files={"LONGNAME.ADF": b"KEEP"}, files={"LONGNAME.ADF": b"KEEP"}),
    # and a folder's name cut to LONGDIRE would lead to that folder's X.ADF.
    Case("a_cut_folder_leaves_its_file", "MKDRIVE.COM LONGDIRECTORY\\X 1", 1,
         whole_screen(failure("LONGDIRECTORY\\X.adf", "Name too long for DOS")),
         setup_files={"LONGDIRE/X.ADF": b"KEEP"}, files={"LONGDIRE": {"X.ADF": b"KEEP"}}),
    # A Ctrl-Break pressed before the run leaves the BIOS's flag set: it is not this run's.
    Case("a_ctrl_break_from_before_the_run_stops_nothing", "MKDRIVE.COM WORK 1", 0,
         whole_screen(report("WORK.adf", "1")), files={"WORK.ADF": drive_bytes(1)},
         before=["BREAKFLG.COM"],
         # With BREAK ON, FreeDOS's kernel takes the flag for a Ctrl-Break at its next call, and
         # the shell asks about the batch before the run: with BREAK OFF it stays to the run.
         engines={"FreeDOS": {"before": ["BREAK OFF", "BREAKFLG.COM"]}}),
    # The fill goes on for a while before the disk is full: nothing of the progress line may
    # be left on the screen.
    Case("a_full_disk_leaves_nothing_behind", "MKDRIVE.COM A:\\FULL 1", 1,
         whole_screen(failure("A:\\FULL.adf", "Disk full")), floppy=True,
         # FreeDOS boots from A:, and so has the floppy as B:.
         engines={"FreeDOS": {"command": "MKDRIVE.COM B:\\FULL 1",
                              "rows": whole_screen(failure("B:\\FULL.adf", "Disk full"))}}),
]


class DosSession:
    """Runs one case in one engine and compares what it left with what the case expects."""
    engine = None

    @classmethod
    def setUpClass(cls):
        # The programs first: where they cannot be built (a machine that is not a PC), no
        # emulator would help.
        why = built_programs_missing() or cls.engine.missing()
        if why:
            raise unittest.SkipTest(why)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-dos-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.drive = os.path.join(self.dir, "c")
        os.mkdir(self.drive)
        for program in PROGRAMS:
            shutil.copy(os.path.join(DOS_DIR, program), self.drive)

    def run_session(self, lines, floppy=None):
        code = self.engine.run(self.dir, self.drive, ["@echo off", *lines], floppy=floppy)
        self.assertNotEqual(code, 124, f"{self.engine.name} still ran after "
                                       f"{SESSION_SECONDS} s")
        self.assertEqual(code, 0, f"{self.engine.name} failed: {self.engine.errors}")

    def take(self, name):
        path = os.path.join(self.drive, name)
        with open(path, "rb") as f:
            contents = f.read()
        os.remove(path)
        return contents

    def run_dos(self, command, before=(), floppy=None):
        """Runs command after the lines before, then saves the screen and the ERRORLEVEL; gives
        the screen and the level."""
        self.run_session([*before, command, *ERRORLEVEL_LINES, "SCRDUMP.COM"], floppy=floppy)
        return DosScreen(self.take("SCREEN.BIN")), self.errorlevel()

    def errorlevel(self):
        """The last program's ERRORLEVEL, as the lines of ERRORLEVEL_LINES counted it."""
        found = os.path.exists(os.path.join(self.drive, "EL.TXT"))
        return self.take("EL.TXT").count(b"X") if found else 0

    def files(self, folder=None):
        """The files of drive C: beside the programs (or of a folder of it): bytes for a file,
        the same for its files for a folder."""
        found = {}
        names = os.listdir(folder) if folder else set(os.listdir(self.drive)) - set(PROGRAMS) - {
            FLOPPY}
        for name in sorted(names):
            path = os.path.join(folder or self.drive, name)
            if os.path.isdir(path):
                found[name] = self.files(path)
            else:
                with open(path, "rb") as f:
                    found[name] = f.read()
        return found

    def check(self, case):
        expected = {**case.__dict__, **case.engines.get(self.engine.name, {})}
        for name, contents in case.setup_files.items():
            os.makedirs(os.path.dirname(os.path.join(self.drive, name)), exist_ok=True)
            with open(os.path.join(self.drive, name), "wb") as f:
                f.write(contents)
        before = ["CLEAR.COM", *expected["before"]]
        floppy = None
        if case.floppy:
            floppy = os.path.join(self.drive, FLOPPY)
            subprocess.run(["mformat", "-C", "-i", floppy, "-f", "360", "::"], check=True,
                           capture_output=True)
        screen, level = self.run_dos(expected["command"], before=before, floppy=floppy)
        self.assertEqual(screen.rows, expected["rows"])
        self.assertEqual(set(screen.attributes), {7})
        self.assertEqual(screen.cursor, expected["cursor"])
        self.assertEqual(level, expected["level"])
        self.assertEqual(described(self.files()), described(expected["files"]))
        if case.floppy:
            listing = subprocess.run(["mdir", "-b", "-i", floppy, "::"], capture_output=True,
                                     text=True).stdout.split()
            self.assertEqual(listing, expected["floppy_files"])


# What MKDRIVE /? shows, from where the cursor was.
DOS_HELP = [
    "MKDRIVE NAME SIZE makes NAME.ADF, a hard-drive file of SIZE MiB (1-32767).",
    "ERRORLEVEL 0 made, 1 not, 2 usage. More in MKDRIVE.TXT, beside MKDRIVE.COM",
    f"or, from the package, in DOC\\MKDRIVE. Version {project_version()}.",
]


class HelpCases:
    """MKDRIVE /? in each engine: the help at the cursor, ERRORLEVEL 0, no file; with one blank
    more it is a command line like any other."""

    def test_help_at_the_cursor(self):
        self.check(Case("help", "MKDRIVE.COM /?", 0, ["FILL"] + DOS_HELP + [""] * 21,
                        cursor=(0, 4), setup_files={"FILL.TXT": b"FILL\r\n"},
                        files={"FILL.TXT": b"FILL\r\n"}, before=["type FILL.TXT"]))

    def test_help_word_with_another_blank_is_a_run(self):
        self.check(Case("two_blanks", "MKDRIVE.COM  /?", 2, whole_screen(USAGE)))


# The BIOS's timer ticks 1,193,182 / 65,536 times a second, and 1,573,040 times a day, after
# which its count goes back to 0.
TICKS_PER_SECOND = 1193182 / 65536
TICKS_PER_DAY = 0x1800B0
PROGRESS = re.compile(r"Making WORK\.adf: (\d+)%(?:, (\d+(?:\.\d)?) MiB/s)?"
                      r"(?:, (?:(\d+):)?(\d+):(\d\d) left)?")


@dataclass
class Shown:
    """What the screen's row showed from a moment of the fill on, in seconds from the moment
    the progress line first came (the tick count made to run on across midnight)."""
    seconds: float
    text: str
    # The BIOS's midnight flag, which DOS takes in (and clears) to turn its date.
    midnight_flag: int = 0
    percent: int = None
    rate: float = None
    left: int = None


def watched_rows(dump, hours=None):
    """The rows that WATCH.COM kept, in order, with the seconds since the first; and the
    second at which the tick count went back to 0, or None. Where hours is a list, the seconds
    at which the count's low word ran over are added to it."""
    count, = struct.unpack_from("<H", dump)
    rows = []
    midnight = None
    days = 0
    last = None
    for i in range(count):
        ticks, = struct.unpack_from("<I", dump, 2 + 84 * i)
        ticks, flag = ticks & 0xFFFFFF, ticks >> 24
        if last is not None and ticks < last:
            days += 1
            midnight = days * TICKS_PER_DAY
        elif last is not None and hours is not None and ticks >> 16 != last >> 16:
            hours.append(ticks & ~0xFFFF)
        last = ticks
        rows.append((days * TICKS_PER_DAY + ticks,
                     dump[6 + 84 * i:86 + 84 * i].decode("cp437").rstrip(), flag))
    start = next(ticks for ticks, text, _ in rows if text.startswith("Making "))
    shown = []
    for ticks, text, flag in rows:
        if ticks < start:
            continue
        row = Shown((ticks - start) / TICKS_PER_SECOND, text, flag)
        found = PROGRESS.fullmatch(text)
        if found:
            row.percent = int(found[1])
            row.rate = float(found[2]) if found[2] else None
            if found[5]:
                row.left = (int(found[3] or 0) * 3600 + int(found[4]) * 60 + int(found[5]))
        shown.append(row)
    if hours:
        hours[:] = [(hour - start) / TICKS_PER_SECOND for hour in hours]
    return shown, None if midnight is None else (midnight - start) / TICKS_PER_SECOND


class WatchedFillCases:
    """A fill of some 13 s (of MEBIBYTES, as the engine's pace asks), its progress line read
    mid-fill by WATCH.COM, which keeps the row at each tick where it changed: the rate and the
    time left come a few seconds in, and each is near what the fill's own progress says at that
    moment (the percentage shown in the seconds before, counted in the BIOS's ticks, as the tool
    counts them: a fill slowed by a loaded machine is judged by its own pace); at the end the
    report stands alone."""
    MEBIBYTES = 8
    # The seconds of the fill behind each judgement; the estimate may follow its own a second
    # late, and shows whole seconds.
    PACE_SECONDS = 4
    SLACK_SECONDS = 2
    SLACK_PART = 0.3

    def watch_fill(self, before=(), hours=None):
        self.run_session(["CLEAR.COM", *before, "WATCH.COM", f"MKDRIVE.COM WORK {self.MEBIBYTES}",
                          *ERRORLEVEL_LINES, "WATCH.COM", "SCRDUMP.COM"])
        screen = DosScreen(self.take("SCREEN.BIN"))
        made = report("WORK.adf", str(self.MEBIBYTES))
        self.assertEqual(screen.rows, whole_screen(made))
        self.assertEqual(self.errorlevel(), 0)
        shown, midnight = watched_rows(self.take("WATCH.BIN"), hours)
        self.assertEqual(self.files(), {"WORK.ADF": drive_bytes(self.MEBIBYTES)})
        self.assertEqual(shown[-1].text, made, [row.text for row in shown])
        for row in shown[:-1]:
            self.assertIsNotNone(row.percent, row.text)
        return shown, midnight

    def check_figures(self, shown):
        """Each rate and time left against the fill's pace in the seconds before it."""
        fill = shown[:-1]
        for row in fill:
            if row.left is None:
                continue
            since = next(r for r in fill if r.seconds >= row.seconds - self.PACE_SECONDS)
            seconds = row.seconds - since.seconds
            with self.subTest(shown=row.text, at=round(row.seconds, 1)):
                self.assertIsNotNone(row.rate)
                self.assertGreaterEqual(seconds, 1, "figures before a second of the fill")
                pace = (row.percent - since.percent) / seconds
                self.assertGreater(pace, 0)
                left = (100 - row.percent) / pace
                rate = self.MEBIBYTES * pace / 100
                self.assertLessEqual(abs(row.left - left), self.SLACK_SECONDS +
                                     self.SLACK_PART * left, f"the fill's pace leaves {left:.1f} s")
                self.assertLessEqual(abs(row.rate - rate), 0.1 + self.SLACK_PART * rate,
                                     f"the fill's pace is {rate:.2f} MiB/s")

    def first_figures(self, shown, after=0):
        return next((row.seconds for row in shown if row.left is not None and
                     row.seconds > after), None)

    def test_rate_and_time_left_shown_mid_fill(self):
        shown, midnight = self.watch_fill()
        self.assertIsNone(midnight)
        # The rate after two seconds of readings, once the line is drawn again.
        came = self.first_figures(shown)
        self.assertIsNotNone(came, [row.text for row in shown])
        self.assertLessEqual(came, 5)
        self.check_figures(shown)
        lefts = [row.left for row in shown if row.left is not None]
        self.assertGreater(lefts[0], lefts[-1])
        self.assertLessEqual(lefts[-1], 2)

    def test_figures_across_midnight(self):
        shown, midnight = self.watch_fill(["MIDNIGHT.COM"])
        texts = [row.text for row in shown]
        # The tick count went back to 0 during the fill, not before the line came or after it.
        self.assertIsNotNone(midnight, texts)
        self.assertLess(midnight, shown[-1].seconds - 5, texts)
        came = self.first_figures(shown, after=midnight)
        self.assertIsNotNone(came, texts)
        self.assertLessEqual(came - midnight, 5, texts)
        self.check_figures(shown)
        # The BIOS's midnight flag stays for DOS, which turns its date by it, for the rest of
        # the fill: the tool's clock never takes it in. (The report's row may be kept once the
        # tool has ended, and DOS has taken the flag.)
        after = [row for row in shown[:-1] if row.seconds > midnight + 0.2]
        self.assertTrue(after, texts)
        self.assertEqual([row.midnight_flag for row in after], [1] * len(after), texts)

    def test_figures_across_an_hour_of_the_tick_count(self):
        # The count's low word runs over after the figures came and before the end: the
        # figures stay, since the clock goes on as the count does.
        hours = []
        shown, midnight = self.watch_fill(["HOUR.COM"], hours)
        texts = [row.text for row in shown]
        came = self.first_figures(shown)
        self.assertIsNotNone(came, texts)
        self.assertEqual(len(hours), 1, texts)
        self.assertLess(came, hours[0], texts)
        self.assertLess(hours[0], shown[-1].seconds - 1, texts)
        for row in shown[:-1]:
            if row.seconds > came:
                self.assertIsNotNone(row.left, (round(row.seconds, 1), texts))
        self.check_figures(shown)


def add_cases(cls):
    for case in CASES:
        setattr(cls, "test_" + case.name, lambda self, case=case: self.check(case))
    return cls


@add_cases
class DosBoxTest(DosSession, HelpCases, unittest.TestCase):
    engine = DosBox()


@add_cases
class DosBoxXTest(DosSession, HelpCases, unittest.TestCase):
    engine = DosBoxX()


# Each engine's settings for a fill of some 13 s: in DOSBox of about 0.6 MiB/s, a little below
# what its default gives; DOSBox-X, whose DOS calls cost it next to nothing, takes a larger drive,
# since fewer cycles would slow all the rest of the session.
class DosBoxFillTest(DosSession, WatchedFillCases, unittest.TestCase):
    engine = DosBox("cycles=fixed 2500")


class DosBoxXFillTest(DosSession, WatchedFillCases, unittest.TestCase):
    engine = DosBoxX(cpu="core=normal\ncycles=fixed 500")
    MEBIBYTES = 36


class ProcessorTest(DosSession, unittest.TestCase):
    """The check for a 386, on the processors that DOSBox-X can be: before the 386 the program
    shows why through DOS and returns 1 without a file, and on a 386 it runs. SCRDUMP.COM needs
    a 386 too, so the refusal is read from what DOS wrote to its standard output."""
    engine = DosBoxX()

    def run_on(self, cputype):
        self.engine = DosBoxX(cputype)
        self.run_session(["MKDRIVE.COM WORK 1", *ERRORLEVEL_LINES])
        return self.engine.shown_lines(), self.errorlevel()

    def test_refused_before_the_386(self):
        for cputype in ("8086", "286"):
            with self.subTest(cputype=cputype):
                lines, level = self.run_on(cputype)
                self.assertIn(NEEDS_386, lines)
                self.assertEqual(level, 1)
                self.assertEqual(self.files(), {})

    def test_runs_on_a_386(self):
        lines, level = self.run_on("386")
        self.assertNotIn(NEEDS_386, lines)
        self.assertEqual(level, 0)
        self.assertEqual(self.files(), {"WORK.ADF": drive_bytes(1)})


class StartUpCodeTest(unittest.TestCase):
    """What every DOS program of ours runs before it knows that the processor is a 386 must run
    on an 8086: no 32-bit operand or address, no 0Fh opcode, nothing the 80186 added."""
    ALLOWED = {"pushf", "popf", "push", "pop", "mov", "and", "or", "test", "cmp", "je", "jne",
               "int"}

    def setUp(self):
        self.elf = os.path.join(DOS_DIR, "dos_loader.elf")
        why = not_built(["dos_loader.elf"])
        if why:
            self.skipTest(why)
        if not shutil.which("objdump"):
            self.skipTest("objdump is not installed (Debian's binutils)")

    def instructions(self, start, stop):
        """The 8086 reading of the program's bytes from symbol start up to symbol stop."""
        symbols = {}
        for line in subprocess.run(["nm", self.elf], capture_output=True, text=True,
                                   check=True).stdout.splitlines():
            address, _, name = line.split()
            symbols[name] = int(address, 16)
        listing = subprocess.run(
            ["objdump", "-d", "-m", "i8086", f"--start-address={symbols[start]}",
             f"--stop-address={symbols[stop]}", self.elf],
            capture_output=True, text=True, check=True).stdout
        found = []
        for line in listing.splitlines():
            parts = line.split("\t")
            if len(parts) == 3 and parts[0].strip().endswith(":"):
                found.append((parts[1].split(), parts[2].split()))
        self.assertTrue(found, listing)
        return found

    def test_the_check_and_the_refusal_run_on_an_8086(self):
        # The refusal follows the check, before the unpacking.
        for start, stop in (("_start", "_unpack"),):
            for code, text in self.instructions(start, stop):
                with self.subTest(instruction=" ".join(text)):
                    self.assertIn(text[0], self.ALLOWED)
                    self.assertNotIn(code[0], ("66", "67", "0f"))
                    if text[0] in ("push", "pop"):
                        self.assertNotIn("$", text[1])  # push of an immediate is 80186


if __name__ == "__main__":
    unittest.main(verbosity=2)
