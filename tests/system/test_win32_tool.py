"""mkdrive.exe under wine: its file, its console screen, its faults and its exit codes.

wine's console needs a terminal, so console runs take place in a detached tmux pane of a fixed
size, through console_harness.exe, which starts mkdrive.exe with an exact command line and then
reads the console back as the program left it."""

import os
import shutil
import subprocess
import tempfile
import unittest

from expectations import BANNER, USAGE, drive_bytes, failure, report
from harness import skip_unless, wait_for_text

WIN32_DIR = os.path.abspath(os.environ.get("MKDRIVE_WIN32_DIR", "build/win32"))
WINE = shutil.which("wine")
TOOL = os.path.join(WIN32_DIR, "mkdrive.exe")
HARNESS = os.path.join(WIN32_DIR, "console_harness.exe")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


@skip_unless(WINE and os.path.exists(TOOL), "wine is not installed or mkdrive.exe was not built")
class Win32ToolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One prefix for all the tests: making one takes seconds and hundreds of megabytes.
        cls.prefix = tempfile.mkdtemp(prefix="mkdrive-wine-")
        cls.env = {**os.environ, "WINEPREFIX": cls.prefix, "WINEDEBUG": "-all",
                   "LANG": "C.UTF-8", "TERM": "xterm"}
        subprocess.run(["wineboot", "-i"], env=cls.env, capture_output=True, check=True,
                       stdin=subprocess.DEVNULL, timeout=240, start_new_session=True)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-win32-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_without_console(self, *args):
        return subprocess.run(["wine", TOOL, *args], cwd=self.dir, env=self.env,
                              capture_output=True, stdin=subprocess.DEVNULL,
                              start_new_session=True, timeout=120)

    def run_on_console(self, arguments, fill=0, output="-"):
        """Runs mkdrive.exe with the exact text after its name on a console of 80 x 25, after
        fill lines; gives the exit code, the cursor and the window's rows."""
        dump = self.path("console.txt")
        command_line = windows_path(TOOL) + arguments
        script = self.path("pane.sh")
        with open(script, "w") as f:
            f.write(f"cd '{self.dir}'\nwine '{HARNESS}' '{windows_path(dump)}' {fill} "
                    f"'{output}' '{command_line}'\nsleep 60\n")
        socket = self.path("tmux.sock")
        subprocess.run(["tmux", "-u", "-S", socket, "-f", "/dev/null", "new-session", "-d", "-x",
                        "80", "-y", "25", "sh " + script], env=self.env, check=True)
        self.addCleanup(subprocess.run, ["tmux", "-S", socket, "kill-server"],
                        capture_output=True)
        text = wait_for_text(dump, 60)
        if text is None:
            self.fail("the console harness did not finish")
        head, *rows = text.split("\n")
        _, code, _, column, row, *size = head.split()
        self.assertEqual(size, ["size", "80", "25"])
        return int(code), (int(column), int(row)), rows[:25]

    def files(self):
        return sorted(set(os.listdir(self.dir)) - {"pane.sh", "tmux.sock", "console.txt", "out"})

    def test_makes_exact_drive_file(self):
        result = self.run_without_console("work", "1")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.decode().split("\n"),
                         BANNER + [report("work.adf", "1"), ""])
        with open(self.path("work.adf"), "rb") as drive:
            self.assertEqual(drive.read(), drive_bytes(1))

    def test_exit_codes_without_a_console(self):
        self.assertEqual(self.run_without_console().returncode, 2)
        missing = self.run_without_console("nodir/x", "1")
        self.assertEqual(missing.returncode, 1)
        self.assertEqual(missing.stdout.decode().split("\n")[4],
                         failure("nodir/x.adf", "Path not found."))
        self.assertEqual(self.files(), [])

    def test_report_on_the_console_from_the_top(self):
        code, cursor, rows = self.run_on_console(" work 1")
        self.assertEqual(code, 0)
        self.assertEqual(rows[:6], BANNER + [report("work.adf", "1"), ""])
        self.assertEqual(cursor, (0, 5))
        self.assertEqual(os.path.getsize(self.path("work.adf")), 1048576)

    def test_every_line_scrolls_from_the_bottom_row(self):
        code, cursor, rows = self.run_on_console(" work 1", fill=24)
        self.assertEqual(code, 0)
        self.assertEqual(rows[0], "line5")
        self.assertEqual(rows[-6:], ["prompt$", *BANNER[1:], report("work.adf", "1"), ""])
        self.assertEqual(cursor, (0, 24))

    def test_two_blanks_show_usage_on_the_console(self):
        code, cursor, rows = self.run_on_console(" work  1")
        self.assertEqual(code, 2)
        self.assertEqual(rows[4], USAGE)
        self.assertEqual(self.files(), [])

    def test_missing_folder_on_the_console_leaves_nothing(self):
        code, cursor, rows = self.run_on_console(" nodir\\x 1")
        self.assertEqual(code, 1)
        self.assertEqual(rows[4], failure("nodir\\x.adf", "Path not found."))
        self.assertEqual(self.files(), [])

    def test_redirected_output_stays_empty(self):
        code, cursor, rows = self.run_on_console(" work 1", output=windows_path(self.path("out")))
        self.assertEqual(code, 0)
        self.assertEqual(rows[4], report("work.adf", "1"))
        self.assertEqual(os.path.getsize(self.path("out")), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
