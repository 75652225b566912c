"""mkdrive.exe under wine: its file, its console screen, its faults and its exit codes.

wine's console needs a terminal, so console runs take place in a detached tmux pane of a fixed
size: either typed at the prompt of an interactive cmd, as a user would, or through
console_harness.exe, which starts mkdrive.exe with an exact command line and then reads the
console back as the program left it."""

import fcntl
import os
import platform
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from cases import HELP, WIN32_WITHOUT_A_CONSOLE, add_case_tests, lines_shown
from expectations import (BANNER, MIB, USAGE, assert_help_words, cut_progress_line,
                          drive_bytes, failure, progress_line, report, seconds_left)
from harness import (PacedReader, at_prompt, cpu_time_in, mount_small_disk, read_text,
                     replace_during_fill, wait_until)

WIN32_DIR = os.path.abspath(os.environ.get("MKDRIVE_WIN32_DIR", "build/win32"))
WINE = shutil.which("wine")
TOOL = os.path.join(WIN32_DIR, "mkdrive.exe")
HARNESS = os.path.join(WIN32_DIR, "console_harness.exe")
# A bound for a console run that has hung, never its pace: it ends as soon as the run does.
HARNESS_SECONDS = 300


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class WinePrefix(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One prefix for all the tests of a class: making one takes seconds and hundreds of
        # megabytes.
        cls.prefix = tempfile.mkdtemp(prefix="mkdrive-wine-")
        # Wine's own temporary folders (its server's among them) go with the prefix.
        temporary = os.path.join(cls.prefix, "tmp")
        os.mkdir(temporary)
        cls.env = {**os.environ, "WINEPREFIX": cls.prefix, "WINEDEBUG": "-all",
                   "LANG": "C.UTF-8", "TERM": "xterm", "TMPDIR": temporary}
        subprocess.run(["wineboot", "-i"], env=cls.env, capture_output=True, check=True,
                       stdin=subprocess.DEVNULL, timeout=240, start_new_session=True)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.prefix, ignore_errors=True)


def wine_missing():
    """Why wine cannot run mkdrive.exe here, or None where it can."""
    # Debian's wine starts programs for its own machine's processor alone: on another machine,
    # installing it would not help.
    if platform.machine() != "x86_64":
        return (f"this machine is {platform.machine()}: Debian's wine runs no x86-64 program "
                "here, and mkdrive.exe is one")
    if not WINE:
        return "wine is not installed (Debian's wine and wine64)"
    if not (shutil.which("wine64") or os.path.exists("/usr/lib/wine/wine64")):
        return "wine is installed without wine64, its part that runs x86-64 programs"
    return None


def tool_missing():
    return wine_missing() or (None if os.path.exists(TOOL) else
                              f"mkdrive.exe was not built in {WIN32_DIR}")


needs_wine = unittest.skipIf(tool_missing(), tool_missing())


class WineFolder(WinePrefix):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-win32-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    @staticmethod
    def started(run, ran, said):
        """Gives what run() gave once wine has started the program that it runs, as ran(what
        it gave) tells. Under load, wine has now and then ended with 1 without starting a
        program; it is started once more then, with what wine said, said(what it gave),
        printed in the test's output."""
        what = run()
        if not ran(what):
            print(f"\n{said(what)}\nonce more", flush=True)
            what = run()
        return what

    def files(self):
        return sorted(set(os.listdir(self.dir)) - {"pane.sh", "tmux.sock", "console.txt",
                                                   "console.txt.during", "harness.rc", "out"})

    def make_there(self, folder, link):
        """Makes what a row of the table has there before the run: a folder, a link to itself."""
        if folder:
            os.mkdir(self.path(folder))
        if link:
            os.symlink(link, self.path(link))

    def assert_left(self, outcome, folder, link):
        """Checks that the run left the drive file of the outcome, whole, and nothing else but
        what was there before it."""
        left = ([outcome.made[0]] if outcome.made else []) + ([folder] if folder else []) + (
            [link] if link else [])
        self.assertEqual(self.files(), sorted(left))
        if link:
            self.assertEqual(os.readlink(self.path(link)), link)
        if outcome.made:
            file_name, mebibytes = outcome.made
            with open(self.path(file_name), "rb") as drive:
                self.assertTrue(drive.read() == drive_bytes(mebibytes), "not the filler records")


@needs_wine
class Win32ToolTest(WineFolder):
    """mkdrive.exe without a console: its text comes as plain lines on standard output."""

    def run_without_console(self, *args):
        def run():
            result = subprocess.run(["wine", TOOL, *args], cwd=self.dir, env=self.wine_errors(),
                                    capture_output=True, stdin=subprocess.DEVNULL,
                                    start_new_session=True, timeout=120)
            return result, result.stdout, result.stderr

        return self.tool_started(run)[0]

    def wine_errors(self):
        """The class's environment, with wine's own errors let through to standard error: the
        tool's text goes to standard output alone."""
        return {**self.env, "WINEDEBUG": "-all,err+all"}

    def tool_started(self, run):
        """Gives what run() gave, (the result, standard output, standard error) of mkdrive.exe
        under wine, once mkdrive.exe has run. It prints its banner or its answer before all
        else: where wine failed and nothing came on standard output, it never ran."""
        return self.started(
            run, lambda what: what[0].returncode == 0 or what[1],
            lambda what: f"wine ended with {what[0].returncode} without starting mkdrive.exe, "
                         f"saying {what[2].decode(errors='replace')!r}")

    def assert_exit(self, result, code, *about):
        # What the tool and wine printed, where wine itself may have said why nothing ran.
        self.assertEqual(result.returncode, code,
                         f"{' '.join(about)}\nout: {result.stdout!r}\nerr: {result.stderr!r}")

    def test_makes_exact_drive_file(self):
        result = self.run_without_console("work", "1")
        self.assert_exit(result, 0)
        self.assertEqual(result.stdout.decode().split("\n"),
                         BANNER + [report("work.adf", "1"), ""])
        with open(self.path("work.adf"), "rb") as drive:
            self.assertEqual(drive.read(), drive_bytes(1))

    def test_small_disk_that_fills_up_leaves_nothing(self):
        disk = self.path("disk")
        mount_small_disk(self, disk, 300 * 1024)
        result = self.run_without_console("disk/x", "1")
        self.assert_exit(result, 1)
        self.assertEqual(result.stdout.decode().split("\n")[4],
                         failure("disk/x.adf", "Disk full"))
        self.assertEqual(os.listdir(disk), [])

    def test_a_failed_fill_s_file_is_gone_before_its_failure_line(self):
        """The file is taken back as the fill fails, not as the process ends: standard output
        is a pipe with room for the banner alone, so that the tool waits in its write of the
        failure line; the disk holds nothing then."""
        disk = self.path("disk")
        mount_small_disk(self, disk, 300 * 1024)
        banner = "".join(line + "\n" for line in BANNER).encode()
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
        room = fcntl.fcntl(write_end, fcntl.F_GETPIPE_SZ)
        os.write(write_end, b"." * (room - len(banner)))
        tool = subprocess.Popen(["wine", TOOL, "disk/x", "1"], cwd=self.dir, env=self.env,
                                stdout=write_end, stderr=subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        self.addCleanup(tool.wait)
        self.addCleanup(os.killpg, tool.pid, signal.SIGKILL)

        def writing():
            # A thread of the run's, in its session, waiting in write(2) on the full pipe.
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    if os.getsid(int(pid)) != tool.pid:
                        continue
                    for thread in os.listdir(f"/proc/{pid}/task"):
                        with open(f"/proc/{pid}/task/{thread}/syscall") as f:
                            if f.read().split()[:1] == ["1"]:
                                return True
                except OSError:
                    continue
            return False

        self.assertTrue(wait_until(writing, bool, 120, settle=False),
                        "the tool never waited in its write")
        # The banner was written whole: the write waiting is the failure line's.
        unread = struct.unpack("i", fcntl.ioctl(read_end, termios.FIONREAD, b"\0" * 4))[0]
        self.assertEqual(unread, room)
        self.assertEqual(os.listdir(disk), [])
        shown = b""
        while True:
            chunk = os.read(read_end, 65536)
            if not chunk:
                break
            shown += chunk
        self.assertEqual(tool.wait(timeout=120), 1)
        self.assertEqual(shown[room - len(banner):].decode().split("\n")[4],
                         failure("disk/x.adf", "Disk full"))

    def test_file_behind_a_link_is_taken_back_and_the_link_stays(self):
        # The file is deleted through the handle that the tool holds: the file written, not
        # the link.
        disk = self.path("disk")
        mount_small_disk(self, disk, 300 * 1024)
        os.symlink("disk/real.adf", self.path("link.adf"))
        result = self.run_without_console("link", "1")
        self.assert_exit(result, 1)
        self.assertEqual(result.stdout.decode().split("\n")[4], failure("link.adf", "Disk full"))
        self.assertEqual(os.readlink(self.path("link.adf")), "disk/real.adf")
        self.assertEqual(os.listdir(disk), [])

    def test_file_renamed_during_the_fill_leaves_the_new_one_under_its_name(self):
        # The file is renamed and another put under its name; the run is then interrupted. The
        # other file is the user's and is left as it is. Wine 8.0 keeps the renamed file whole,
        # even though the run marked it for deletion through its handle, as Windows deletes it.
        with open(self.path("out"), "wb") as out:
            tool = subprocess.Popen(["wine", TOOL, "big", "4000"], cwd=self.dir, env=self.env,
                                    stdout=out, stderr=subprocess.DEVNULL,
                                    stdin=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(tool.kill)
        replace_during_fill(self, 60)
        # Wine gives SIGINT to the program as Ctrl-C.
        tool.send_signal(signal.SIGINT)
        self.assertEqual(tool.wait(timeout=60), 130)
        with open(self.path("out"), "rb") as out:
            self.assertEqual(out.read().decode().split("\n")[4], failure("big.adf", "Interrupt"))
        self.assertEqual(set(self.files()) - {"moved.adf"}, {"big.adf"})
        with open(self.path("big.adf"), "rb") as other:
            self.assertEqual(other.read(), b"the user's")

    def test_closed_window_waits_for_the_cleanup(self):
        # No console here can be closed under a running program: wine ends it by SIGHUP
        # instead. The handler is given the event as Windows would give it.
        check = subprocess.run(["wine", os.path.join(WIN32_DIR, "interruption_check.exe")],
                               env=self.env, capture_output=True, stdin=subprocess.DEVNULL,
                               start_new_session=True, timeout=60)
        self.assertEqual((check.returncode, check.stdout), (0, b"ok\r\n"))

    def test_names_outside_ascii_make_that_file(self):
        # Each byte of the name's UTF-8 form is a character of the text, shown as its PC glyph.
        for name in ("café", "диск", "磁盘"):
            with self.subTest(name=name):
                result = self.run_without_console(name, "1")
                self.assert_exit(result, 0)
                shown = name.encode().decode("cp437") + ".adf"
                self.assertEqual(result.stdout.decode().split("\n")[4], report(shown, "1"))
                self.assertEqual(self.files(), [name + ".adf"])
                os.remove(self.path(name + ".adf"))

    def check_case(self, name, line, outcome, folder, link):
        """Runs the line typed after the tool's name to a Linux shell that starts wine, without
        a console, and compares the plain lines, the exit code and the files left."""
        self.make_there(folder, link)
        # Standard output goes to a file: a wine server that the run starts would hold a pipe
        # open for the seconds that it stays after the run.
        def run():
            with open(self.path("out"), "wb") as out, open(self.path("err"), "wb") as err:
                result = subprocess.run(["sh", "-c", f"wine '{TOOL}' {line}"], cwd=self.dir,
                                        env=self.wine_errors(), stdout=out, stderr=err,
                                        stdin=subprocess.DEVNULL, start_new_session=True,
                                        timeout=120)
            with open(self.path("out"), "rb") as out, open(self.path("err"), "rb") as err:
                return result, out.read().decode(), err.read()

        result, shown, said = self.tool_started(run)
        os.remove(self.path("err"))
        self.assertEqual(result.returncode, outcome.code, f"{shown}\nerr: {said!r}")
        self.assertEqual(shown.split("\n"),
                         BANNER + [outcome.last] + [""] * lines_shown(outcome.last))
        self.assert_left(outcome, folder, link)

    def test_help_and_version_on_standard_output(self):
        assert_help_words(self, self.run_without_console, HELP["win32"])
        self.assertEqual(self.files(), [])

    def test_a_question_with_more_on_the_line_is_a_run(self):
        made = self.run_without_console("--help", "1")
        self.assertEqual(made.returncode, 0)
        self.assertEqual(os.path.getsize(self.path("--help.adf")), 1048576)
        for word in ("-h", "/h", "-?"):
            usage = self.run_without_console(word)
            self.assertEqual((usage.returncode, usage.stdout.decode().split("\n")[4]),
                             (2, USAGE), word)
        self.assertEqual(self.files(), ["--help.adf"])

@needs_wine
@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class Win32ConsoleTest(WineFolder):
    """mkdrive.exe on a console, started by console_harness.exe with an exact command line."""

    def run_on_console(self, arguments, fill=0, output="-", interrupt_at="", resize_to=None,
                       size=(80, 25), during=None):
        """Runs mkdrive.exe with the exact text after its name on a console of 80 x 25, after
        fill lines, sent Ctrl-C once the file interrupt_at grows where given, or resized then
        to resize_to, "COLUMNS" or "COLUMNSxROWS"; gives the exit code, the cursor and the
        window's rows, of the size given. With a list as during, the console is read too once
        the run has drawn on it again after the resize, and then sent Ctrl-C: the cursor and
        the rows then are put in the list."""
        dump = self.path("console.txt")
        socket = self.path("tmux.sock")
        command_line = windows_path(TOOL) + arguments
        script = self.path("pane.sh")
        quoted_interrupt_at = f" '{interrupt_at}'" if interrupt_at else ""
        if resize_to:
            quoted_interrupt_at += f" {resize_to}" + (" during" if during is not None else "")
        # The pane stays once wine has ended, with what it printed.
        ended = self.path("harness.rc")
        with open(script, "w") as f:
            f.write(f"cd '{self.dir}'\nwine '{HARNESS}' '{windows_path(dump)}' {fill} "
                    f"'{output}' '{command_line}'{quoted_interrupt_at}\necho $? > '{ended}'\n"
                    "sleep 600\n")
        kill_server = ["tmux", "-S", socket, "kill-server"]
        self.addCleanup(subprocess.run, kill_server, capture_output=True)
        # The harness saves the console whole, under its name, before it ends, and always
        # saves one: where wine ended without, it never ran the harness.
        def run():
            # A new server for each pane, while an old one ends.
            subprocess.run(kill_server, capture_output=True)
            for name in (socket, ended):
                if os.path.exists(name):
                    os.remove(name)
            subprocess.run(["tmux", "-u", "-S", socket, "-f", "/dev/null", "new-session", "-d",
                            "-x", "80", "-y", "25", "sh " + script], env=self.env, check=True)
            if wait_until(lambda: os.path.exists(dump) or os.path.exists(ended), bool,
                          HARNESS_SECONDS, settle=False) is None:
                self.fail(f"the console harness did not end in {HARNESS_SECONDS} s; the pane "
                          "shows:\n" + self.pane(socket))
            return os.path.exists(dump)

        def said(_):
            return (f"wine ended with {read_text(ended).strip()} without the console harness "
                    "saving the console; the pane showed:\n" + self.pane(socket))

        if not self.started(run, bool, said):
            self.fail(said(None))
        code, cursor, rows = self.read_dump(read_text(dump), size)
        if resize_to and code == "3000":
            self.fail(f"the run had ended before the console was made {resize_to}" +
                      (" and drawn on again" if during is not None else ""))
        if during is not None:
            with open(dump + ".during", encoding="utf-8") as f:
                running, *seen = self.read_dump(f.read(), size)
            self.assertEqual(running, "running")
            during.extend(seen)
        return int(code), cursor, rows

    @staticmethod
    def pane(socket):
        return subprocess.run(["tmux", "-S", socket, "capture-pane", "-p"], capture_output=True,
                              text=True).stdout.rstrip()

    def read_dump(self, text, size):
        """The exit code, the cursor and the window's rows that the harness saved."""
        head, *rows = text.split("\n")
        _, code, _, column, row, *shown_size = head.split()
        self.assertEqual(shown_size, ["size", str(size[0]), str(size[1])])
        return code, (int(column), int(row)), rows[:size[1]]

    def check_case(self, name, line, outcome, folder, link):
        """Runs the tool with the line as its command line after its name, on the console from
        its top, and compares the screen, the cursor, the exit code and the files left."""
        self.make_there(folder, link)
        code, cursor, rows = self.run_on_console(" " + line if line else "")
        self.assertEqual(code, outcome.code)
        self.assertEqual(rows, BANNER + [outcome.last] + [""] * 20)
        self.assertEqual(cursor, (0, 4 + lines_shown(outcome.last)))
        self.assert_left(outcome, folder, link)

    def check_scrolled(self, fill, first):
        """Runs the tool on a console filled to its bottom row, by FILL[/BUFFER-ROWS]; every
        line scrolls from there, and the window keeps the fill's lines from the one numbered
        first."""
        shown = ["line%d" % n for n in range(first, int(fill.split("/")[0]))]
        code, cursor, rows = self.run_on_console(" work 1", fill=fill)
        self.assertEqual(code, 0)
        self.assertEqual(rows, shown + ["prompt$", *BANNER[1:], report("work.adf", "1"), ""])
        self.assertEqual(cursor, (0, 24))

    def test_every_line_scrolls_from_the_bottom_row(self):
        self.check_scrolled("24", 5)

    def test_buffer_taller_than_the_window(self):
        # A real console keeps thousands of rows: after 60 lines the window shows rows 36 to 60
        # of its buffer, and the tool's rows count from the window's top.
        self.check_scrolled("60/300", 41)

    def test_ctrl_c_takes_the_file_back(self):
        code, cursor, rows = self.run_on_console(" big 4000",
                                                 interrupt_at=windows_path(self.path("big.adf")))
        self.assertEqual(code, 130)
        self.assertEqual(rows[:6], BANNER + [failure("big.adf", "Interrupt"), ""])
        self.assertEqual(cursor, (0, 5))
        self.assertEqual(self.files(), [])

    def test_a_narrowed_console_gets_the_report_at_its_new_width(self):
        code, cursor, rows = self.run_on_console(" big 8", resize_to=30, size=(30, 25),
                                                 interrupt_at=windows_path(self.path("big.adf")))
        self.assertEqual(code, 0)
        line = report("big.adf", "8")
        # The console keeps no blanks at a row's end.
        wrapped = [line[i:i + 30].rstrip() for i in range(0, len(line), 30)]
        self.assertIn(wrapped[0], rows)
        at = rows.index(wrapped[0])
        self.assertEqual(rows[at:at + len(wrapped)], wrapped)
        self.assertEqual(set(rows[at + len(wrapped):]), {""})
        self.assertEqual(cursor, (0, at + len(wrapped)))
        self.assertFalse(any(row.startswith("Making") for row in rows), rows)

    def check_narrowed_mid_fill(self, resize_to, banner_end):
        """Narrows the console to 40 columns during a long fill and reads it once the run has
        drawn on it again: the line drawn for 40 columns at the cursor, below the banner whose
        last line now takes the rows banner_end, and nothing of the old line below it."""
        name = "abcdefghijklmnopqrstuvwxyzabcd"
        seen = []
        code, _, _ = self.run_on_console(f" {name} 4000", resize_to=resize_to, size=(40, 25),
                                         during=seen,
                                         interrupt_at=windows_path(self.path(name + ".adf")))
        (column, row), rows = seen
        self.assertEqual(column, 0)
        self.assertEqual(rows[:row], BANNER[:3] + banner_end, rows)
        # Cut for 40 columns, as for a run at that width from the start.
        self.assertIsNotNone(cut_progress_line(rows[row], name + ".adf", 40), rows[row])
        self.assertEqual(set(rows[row + 1:]), {""}, rows)
        self.assertEqual((code, self.files()), (130, []))

    def run_resized_to_rows(self, rows_after):
        """Runs a fill on a console filled to its bottom row whose window is made rows_after
        rows tall, its width kept, during the fill; gives the rows and the cursor. The report,
        of 80 characters, wraps at the last column: its two line ends move down a row each, and
        scroll at the bottom row where the window has it now. The window keeps the cursor in
        view, so the text of the run stays on the rows it was written to."""
        name = "n" * 46
        code, cursor, rows = self.run_on_console(
            f" {name} 64", fill="24/300", resize_to=f"80x{rows_after}", size=(80, rows_after),
            interrupt_at=windows_path(self.path(name + ".adf")))
        self.assertEqual(code, 0)
        line = report(name + ".adf", "64")
        self.assertEqual(len(line), 80)
        return ["prompt$", *BANNER[1:], line, "", ""], rows, cursor

    def test_a_console_made_shorter_is_followed(self):
        run, rows, cursor = self.run_resized_to_rows(15)
        self.assertEqual(rows[-len(run):], run)
        self.assertEqual(cursor, (0, 14))

    def test_a_console_made_taller_is_followed(self):
        run, rows, cursor = self.run_resized_to_rows(40)
        self.assertEqual(rows[20:], run + [""] * 13)
        self.assertEqual(cursor, (0, 26))

    def test_redirected_output_stays_empty(self):
        code, cursor, rows = self.run_on_console(" work 1", output=windows_path(self.path("out")))
        self.assertEqual(code, 0)
        self.assertEqual(rows[4], report("work.adf", "1"))
        self.assertEqual(os.path.getsize(self.path("out")), 0)


# The console narrowed during a long fill, as wine's console does it, cutting every row, or as
# Windows 10's does, rewrapping its lines (the harness's "r"): how, the harness's resize, and the
# rows that the banner's last line takes then.
NARROWED_MID_FILL = [
    ("cut", "40", [BANNER[3][:40].rstrip()]),
    ("rewrapped", "40r", [BANNER[3][:40].rstrip(), BANNER[3][40:]]),
]
for how, resize_to, banner_end in NARROWED_MID_FILL:
    setattr(Win32ConsoleTest, f"test_a_console_narrowed_mid_fill_{how}_keeps_none_of_the_old_line",
            lambda self, r=resize_to, b=banner_end: self.check_narrowed_mid_fill(r, b))

# Every command line of the table, without a console and on one.
add_case_tests(Win32ToolTest, "win32", Win32ToolTest.check_case, WIN32_WITHOUT_A_CONSOLE)
add_case_tests(Win32ConsoleTest, "win32", Win32ConsoleTest.check_case)


# Lines typed at cmd's prompt: what it hands mkdrive.exe after taking off redirections, pipes
# and chains. Each: the typed line, the drive file made (or None), the last line of the tool's
# text, the rows that follow it, and ERRORLEVEL.
TYPED_LINES = [
    ("mkdrive.exe work 1", "work.adf", report("work.adf", "1"), [], 0),
    ("mkdrive.exe red 1 > out.txt", "red.adf", report("red.adf", "1"), [], 0),
    ("mkdrive.exe app 1 >> log.txt", "app.adf", report("app.adf", "1"), [], 0),
    ("mkdrive.exe pip 1 | more", "pip.adf", report("pip.adf", "1"), [], 0),
    ("mkdrive.exe err 1 2>nul", "err.adf", report("err.adf", "1"), [], 0),
    ("mkdrive.exe amp 1 & echo next", "amp.adf", report("amp.adf", "1"), ["next"], 0),
    # The C runtime splits the words, so extra blanks between them do not count.
    ("mkdrive.exe two  1", "two.adf", report("two.adf", "1"), [], 0),
    ('mkdrive.exe "my disk" 1', None, USAGE, [], 2),
    # Arguments are not expanded as wildcards: a.x is there, but *.x is taken as typed.
    ("mkdrive.exe *.x 1", None, failure("*.x.adf", "Invalid name"), [], 1),
    ("mkdrive.exe nodir\\x 1 > out.txt", None, failure("nodir\\x.adf", "Path not found"), [], 1),
    ("made.bat", "bat.adf", report("bat.adf", "1"), ["done"], 0),
    ("failed.bat", None, failure("nodir\\bat.adf", "Path not found"), ["FAILED", "done"], 1),
]
BATCH_FILES = {
    "made.bat": "@echo off\r\nmkdrive.exe bat 1 > nul\r\nif errorlevel 1 echo FAILED\r\necho done\r\n",
    "failed.bat": "@echo off\r\nmkdrive.exe nodir\\bat 1 > nul\r\nif errorlevel 1 echo FAILED\r\n"
                  "echo done\r\n",
}


@needs_wine
@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class CmdPromptTest(WinePrefix):
    """Every line typed at the prompt of an interactive cmd in an 80 x 25 tmux pane, each in a
    fresh folder, with mkdrive.exe found on the PATH."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkd-", dir="/tmp")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.socket = os.path.join(self.dir, "tmux.sock")
        env = {**self.env, "WINEPATH": windows_path(WIN32_DIR)}
        # The pane outlives cmd, which wine's own build ends on Ctrl-C.
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-c", self.dir,
                  "wine cmd; sleep 600", env=env)
        self.addCleanup(subprocess.run, ["tmux", "-S", self.socket, "kill-server"],
                        capture_output=True)
        self.wait_for_prompt(windows_path(self.dir) + ">", "starting")

    def tmux(self, *args, env=None):
        return subprocess.run(["tmux", "-u", "-S", self.socket, "-f", "/dev/null", *args],
                              env=env or self.env, capture_output=True, check=True,
                              timeout=20).stdout.decode()

    def rows(self, colours=False):
        """The pane's rows; with colours, each with the escape sequences of its attributes."""
        text = self.tmux("capture-pane", "-p", *(["-e"] if colours else []))
        return (text.split("\n") + [""] * 25)[:25]

    def snapshot(self):
        """The pane's rows and its cursor, read by one tmux command so that they belong
        together."""
        text = self.tmux("capture-pane", "-p", ";", "display", "-p", "#{cursor_x} #{cursor_y}")
        *rows, cursor, _ = text.split("\n")
        return tuple((rows + [""] * 25)[:25]), tuple(map(int, cursor.split()))

    def type(self, line):
        """Types the line and Enter once cmd shows its prompt, settled."""
        if wait_until(self.snapshot, lambda seen: at_prompt(*seen, ">"), 90, interval=0.1) is None:
            self.fail(f"cmd never showed its prompt for {line!r}:\n" + "\n".join(self.rows()))
        self.tmux("send-keys", "-l", line)
        self.tmux("send-keys", "Enter")

    def clear_screen(self, prompt):
        """Clears the screen; gives the row where cmd shows its prompt then."""
        self.type("cls")
        return self.wait_for(lambda rows: [r for r in rows if r] == [prompt], "cls").index(prompt)

    def type_line(self, prompt, line):
        """Types the line on a cleared screen and waits until cmd shows its prompt again; gives
        the rows from the one that holds the line."""
        at = self.clear_screen(prompt)
        self.type(line)
        rows = self.wait_for(lambda rows: rows[at] == prompt + line and prompt in rows[at + 1:],
                             line)
        return rows[at:]

    def wait_for_prompt(self, prompt, what):
        return self.wait_for(lambda rows: [r for r in rows if r][-1:] == [prompt], what)

    # Bounded, but with room for wine on a loaded machine, where cmd alone can take half a
    # minute to start.
    def wait_for(self, done, what, seconds=90, settle=True, while_running=False):
        """Reads the pane until its rows settle with done(rows) holding; gives them. While a run
        goes on, the seconds count from its last progress (the processor time of the runs in
        the test's folder)."""
        rows = wait_until(self.rows, done, seconds, interval=0.1, settle=settle,
                          progress=(lambda: cpu_time_in(self.dir)) if while_running else None)
        if rows is None:
            self.fail(f"cmd did not finish {what!r}:\n" + "\n".join(self.rows()))
        return rows

    def start_fill(self, size):
        """Starts a fill of big.adf of `size` MiB on a cleared screen and waits for its progress
        line, a whole draw: the percentage changes faster than the screen settles. Gives the
        prompt, the row of the typed command and the rows then."""
        prompt = windows_path(self.dir) + ">"
        at = self.clear_screen(prompt)
        self.type(f"mkdrive.exe big {size}")
        progress = progress_line(r"big\.adf")
        rows = self.wait_for(lambda rows: progress.fullmatch(rows[at + 5]), "the progress line",
                             settle=False)
        return prompt, at, rows

    def test_progress_while_filling_then_only_the_report(self):
        prompt, at, rows = self.start_fill(300)
        self.assertEqual(rows[at], prompt + "mkdrive.exe big 300")
        self.assertEqual(rows[at + 1:at + 5], BANNER)
        rows = self.wait_for(lambda rows: prompt in rows[at + 1:], "the prompt again",
                             while_running=True)
        self.assertEqual(rows[at + 1:at + 8], BANNER + [report("big.adf", "300"), "", prompt])
        self.assertEqual(os.path.getsize(os.path.join(self.dir, "big.adf")), 300 * 1048576)

    def watch_time_left(self, prompt, row, enough, sizes=None):
        """Reads the pane until the progress line on the row has changed its time left as
        enough(changes) asks or cmd shows its prompt below it; gives the match of each whole
        draw (the cursor back where the line begins) whose time left differs from the one
        before. With sizes, the size of big.adf at each read goes there, with its moment."""
        line = progress_line(r"big\.adf")
        drive = os.path.join(self.dir, "big.adf")
        changes = []
        deadline = time.monotonic() + 240
        while not enough(changes) and time.monotonic() < deadline:
            text = self.tmux("capture-pane", "-p", ";", "display", "-p", "#{cursor_x} #{cursor_y}")
            if sizes is not None and os.path.exists(drive):
                sizes.append((time.monotonic(), os.path.getsize(drive)))
            *rows, cursor, _ = text.split("\n")
            if prompt in rows[row + 1:]:
                break
            shown = line.fullmatch(rows[row]) if cursor == f"0 {row}" else None
            left = seconds_left(shown)
            if left is not None and (not changes or seconds_left(changes[-1]) != left):
                changes.append(shown)
            time.sleep(0.1)
        return changes

    def test_rate_and_time_left_near_the_fills_own_pace_then_the_report_alone(self):
        prompt = windows_path(self.dir) + ">"
        at = self.clear_screen(prompt)
        self.type("mkdrive.exe big 600")
        sizes = []
        judged = []

        # Each change of the time left once the file's sizes cover the seconds before it
        # (about the tool's own window), judged against the pace at which the file grew.
        def enough(changes):
            if changes and changes[-1] not in (change for change, _ in judged) and sizes:
                now = sizes[-1][0]
                window = [s for s in sizes if now - 7 <= s[0]]
                (first, from_size), (last, size) = window[0], window[-1]
                if last - first >= 6 and size > from_size:
                    judged.append((changes[-1], ((size - from_size) / (last - first), size)))
            return len(judged) >= 3

        changes = self.watch_time_left(prompt, at + 5, enough, sizes)
        self.assertGreaterEqual(len(changes), 2, [change[0] for change in changes])
        self.assertTrue(all(change["rate"] for change in changes), [c[0] for c in changes])
        self.assertTrue(judged, "the fill ended before its figures could be judged")
        # Within a quarter, and the time left drawn at most once a second in whole seconds.
        for change, (pace, size) in judged:
            rate = pace / 1048576
            left = (600 * 1048576 - size) / pace
            self.assertLess(abs(float(change["rate"]) - rate), rate / 4, (change[0], rate))
            self.assertLess(abs(seconds_left(change) - left), left / 4 + 2, (change[0], left))
        rows = self.wait_for(lambda rows: prompt in rows[at + 1:], "the prompt again", 240)
        self.assertEqual(rows[at + 1:at + 8], BANNER + [report("big.adf", "600"), "", prompt])

    def ctrl_c_takes_the_file_back(self, prompt, at):
        """Sends Ctrl-C to the fill of 4000 MiB typed on the row at: its failure line alone
        follows the banner, and big.adf goes."""
        self.tmux("send-keys", "C-c")
        line = failure("big.adf", "Interrupt")
        rows = self.wait_for(lambda rows: rows[at + 5] == line, "the failure line")
        self.assertEqual(rows[at:at + 6], [prompt + "mkdrive.exe big 4000", *BANNER, line])
        self.assertIsNotNone(wait_until(lambda: os.listdir(self.dir),
                                        lambda names: "big.adf" not in names, 20),
                             "big.adf was left")

    def test_ctrl_c_late_in_the_fill_leaves_nothing_of_the_line(self):
        prompt = windows_path(self.dir) + ">"
        at = self.clear_screen(prompt)
        self.type("mkdrive.exe big 4000")
        changes = self.watch_time_left(prompt, at + 5, lambda changes: changes)
        self.assertTrue(changes, "the time left never showed")
        self.assertGreater(len(changes[0][0]), len(failure("big.adf", "Interrupt")))
        self.ctrl_c_takes_the_file_back(prompt, at)

    def test_slow_disk_shows_its_figures_and_answers_ctrl_c_at_once(self):
        # The largest drive on a disk of 2 MiB a second, a FIFO that wine writes into as into
        # any file: a pass of the 1,024 would take 16 s. The figures show within 3 s of the
        # line, and Ctrl-C, which reaches the tool through wine's console, is answered within
        # half a second of the fill's own: at most a second's pace, 1 MiB, and a look's 64 KiB.
        reader = PacedReader(self, os.path.join(self.dir, "big.adf"), 2 * MIB)
        prompt, at, _ = self.start_fill(32767)
        line_seen = time.monotonic()
        changes = self.watch_time_left(prompt, at + 5, lambda changes: changes)
        self.assertTrue(changes, "the time left never showed")
        self.assertLessEqual(time.monotonic() - line_seen, 3, changes[0][0])
        before = reader.written()
        self.tmux("send-keys", "C-c")
        self.assertTrue(reader.ended.wait(20), "the tool never closed the file")
        self.assertLessEqual(reader.read - before, MIB + 64 * 1024)
        self.wait_for(lambda rows: rows[at + 5] == failure("big.adf", "Interrupt"),
                      "the failure line")

    def test_text_comes_in_the_default_colours_after_color_1f(self):
        prompt = windows_path(self.dir) + ">"
        self.type_line(prompt, "color 1F")
        rows = self.type_line(prompt, "mkdrive.exe work 1")
        at = self.rows().index(rows[0])
        # Attribute 7 is the console's default colours, which the pane shows as 39 and 49;
        # around the tool's text the console stays white on blue.
        shown = self.rows(colours=True)[at + 3:at + 6]
        for row, text in zip(shown, BANNER[2:] + [report("work.adf", "1")]):
            self.assertTrue(row.startswith("\x1b[39m\x1b[49m" + text + "\x1b[97m\x1b[44m"),
                            repr(row))

    def test_ctrl_c_while_filling_takes_the_file_back(self):
        prompt, at, _ = self.start_fill(4000)
        self.ctrl_c_takes_the_file_back(prompt, at)

    def test_help_typed_at_the_prompt(self):
        prompt = windows_path(self.dir) + ">"
        rows = self.type_line(prompt, "mkdrive.exe /?")
        self.assertEqual(rows[1], "Usage: mkdrive NAME SIZE")
        end = rows.index("More in README.TXT beside mkdrive.exe.")
        self.assertEqual(rows[end + 1:end + 3], ["", prompt])
        self.type_line(prompt, "echo EL=%ERRORLEVEL% >el.txt")
        with open(os.path.join(self.dir, "el.txt")) as f:
            self.assertEqual(f.read().strip(), "EL=0")

    def test_typed_lines(self):
        for number, (line, made, last_line, after, level) in enumerate(TYPED_LINES):
            with self.subTest(line=line):
                folder = os.path.join(self.dir, f"c{number}")
                os.mkdir(folder)
                with open(os.path.join(folder, "a.x"), "w"):
                    pass
                for name, text in BATCH_FILES.items():
                    with open(os.path.join(folder, name), "w", newline="") as f:
                        f.write(text)
                prompt = windows_path(folder) + ">"
                self.type(f"cd {windows_path(folder)}")
                self.wait_for_prompt(prompt, "cd")
                rows = self.type_line(prompt, line)
                self.assertEqual(rows[1:6 + len(after)], BANNER + [last_line] + after)
                self.type_line(prompt, "echo EL=%ERRORLEVEL% >el.txt")
                with open(os.path.join(folder, "el.txt")) as f:
                    self.assertEqual(f.read().strip(), f"EL={level}")
                left = sorted(set(os.listdir(folder)) - {"a.x", "el.txt", *BATCH_FILES})
                shown = {"out.txt", "log.txt"} & set(left)
                for name in shown:
                    self.assertEqual(os.path.getsize(os.path.join(folder, name)), 0, name)
                self.assertEqual(sorted(set(left) - shown), [made] if made else [])
                if made:
                    with open(os.path.join(folder, made), "rb") as drive:
                        self.assertEqual(drive.read(), drive_bytes(1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
