"""MKDRIVE.COM in DOSBox: its file, its screen through the video BIOS, its faults and its
ERRORLEVEL, read back from files that the DOS session leaves on the host."""

import os
import shutil
import subprocess
import tempfile
import unittest

from expectations import BANNER, USAGE, drive_bytes, failure, report
from harness import mount_small_disk

DOS_DIR = os.path.abspath(os.environ.get("MKDRIVE_DOS_DIR", "build"))
DOSBOX = shutil.which("dosbox")
CONFIG = """\
[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
cycles=max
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
# Each line counts one level: ERRORLEVEL n holds for every level up to the program's code.
ERRORLEVEL_LINES = ["IF ERRORLEVEL 1 ECHO X>>EL.TXT", "IF ERRORLEVEL 2 ECHO X>>EL.TXT",
                    "IF ERRORLEVEL 3 ECHO X>>EL.TXT"]


def run_dosbox(folder, lines):
    """Runs DOSBox without a display, with the lines as its autoexec, in folder, which also
    holds its configuration and stands as its home."""
    config = os.path.join(folder, "dosbox.conf")
    with open(config, "w") as f:
        f.write(CONFIG + "\n".join(lines) + "\n")
    env = {**os.environ, "HOME": folder, "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}
    subprocess.run(["timeout", "120", DOSBOX, "-conf", config], env=env, cwd=folder,
                   stdin=subprocess.DEVNULL, capture_output=True, check=True)


class DosScreen:
    """SCREEN.BIN as SCRDUMP.COM saved it: 80 x 25 cells of character and attribute, then the
    cursor's column and row."""

    def __init__(self, dump):
        self.rows = [dump[r * 160:(r + 1) * 160:2].decode("cp437").rstrip() for r in range(25)]
        self.attributes = dump[1:4000:2]
        self.cursor = (dump[4000], dump[4001])


@unittest.skipUnless(DOSBOX and os.path.exists(os.path.join(DOS_DIR, "MKDRIVE.COM")),
                     "dosbox is not installed or MKDRIVE.COM was not built")
class DosSession(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-dos-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.drive = os.path.join(self.dir, "c")
        os.mkdir(self.drive)
        for program in ("MKDRIVE.COM", "SCRDUMP.COM"):
            shutil.copy(os.path.join(DOS_DIR, program), self.drive)

    def run_dos(self, command, before=(), mounts=()):
        """Runs command in DOSBox after the lines before, then saves the screen and the
        ERRORLEVEL; gives the screen and the level."""
        run_dosbox(self.dir, ["@echo off", *(f"mount {d} {p}" for d, p in mounts),
                              f"mount c {self.drive}", "c:", *before, command,
                              *ERRORLEVEL_LINES, "SCRDUMP.COM", "exit"])
        with open(os.path.join(self.drive, "SCREEN.BIN"), "rb") as f:
            screen = DosScreen(f.read())
        os.remove(os.path.join(self.drive, "SCREEN.BIN"))
        level_file = os.path.join(self.drive, "EL.TXT")
        with open(level_file, "rb") as f:
            level = f.read().count(b"X")
        os.remove(level_file)
        return screen, level

    def assert_whole_screen(self, screen, last_line):
        """The screen after a run from the top of a cleared screen: the banner and last_line,
        every other cell blank, every attribute 7, and the cursor below the last line."""
        self.assertEqual(screen.rows, BANNER + [last_line] + [""] * 20)
        self.assertEqual(set(screen.attributes), {7})
        self.assertEqual(screen.cursor, (0, 5))

    def files(self, folder=None):
        return sorted(set(os.listdir(folder or self.drive)) -
                      {"MKDRIVE.COM", "SCRDUMP.COM", "dosbox.conf"})



class DosToolTest(DosSession):
    def test_makes_exact_drive_file_from_the_top_of_a_cleared_screen(self):
        screen, level = self.run_dos("MKDRIVE.COM WORK 1", before=["cls"])
        self.assertEqual(level, 0)
        self.assert_whole_screen(screen, report("WORK.adf", "1"))
        self.assertEqual(self.files(), ["WORK.ADF"])
        with open(os.path.join(self.drive, "WORK.ADF"), "rb") as drive:
            self.assertEqual(drive.read(), drive_bytes(1))

    def test_every_line_scrolls_from_the_bottom_row(self):
        with open(os.path.join(self.drive, "FILL.TXT"), "wb") as f:
            f.write(b"".join(b"line%d\r\n" % i for i in range(30)))
        screen, level = self.run_dos("MKDRIVE.COM", before=["cls", "type FILL.TXT"])
        self.assertEqual(level, 2)
        self.assertEqual(screen.rows[-7:], ["line29", *BANNER, USAGE, ""])
        self.assertEqual(screen.cursor, (0, 24))
        self.assertEqual(self.files(), ["FILL.TXT"])

    def test_size_that_reads_as_zero_shows_usage(self):
        screen, level = self.run_dos("MKDRIVE.COM WORK 0X", before=["cls"])
        self.assertEqual(level, 2)
        self.assertEqual(screen.rows[4], USAGE)
        self.assertEqual(self.files(), [])

    def test_missing_folder(self):
        screen, level = self.run_dos("MKDRIVE.COM NODIR\\X 1", before=["cls"])
        self.assertEqual(level, 1)
        self.assert_whole_screen(screen, failure("NODIR\\X.adf", "Path not found"))
        self.assertEqual(self.files(), [])

    def test_folder_that_has_the_file_name(self):
        # DOSBox refuses the create with code 2, "File not found".
        os.mkdir(os.path.join(self.drive, "D.ADF"))
        screen, level = self.run_dos("MKDRIVE.COM D 1", before=["cls"])
        self.assertEqual(level, 1)
        self.assert_whole_screen(screen, failure("D.adf", "File not found"))
        self.assertEqual(self.files(), ["D.ADF"])
        self.assertEqual(os.listdir(os.path.join(self.drive, "D.ADF")), [])



class DosFullDiskTest(DosSession):
    def test_full_disk_leaves_nothing_behind(self):
        small = os.path.join(self.dir, "small")
        mount_small_disk(self, small, 256 * 1024)
        screen, level = self.run_dos("MKDRIVE.COM D:\\FULL 1", before=["cls"],
                                     mounts=[("d", small)])
        self.assertEqual(level, 1)
        # The fill went on for a while, so the progress line was shown and taken away again.
        self.assert_whole_screen(screen, failure("D:\\FULL.adf", "Disk full"))
        self.assertEqual(os.listdir(small), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
