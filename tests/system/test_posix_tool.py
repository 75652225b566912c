"""The real POSIX executable: its file, its exit codes, its faults and its terminal screen."""

import fcntl
import os
import pty
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty
import unittest

from cases import add_case_tests, lines_shown
from expectations import BANNER, MIB, USAGE, drive_bytes, failure, report
from harness import mount_small_disk, read_text, wait_for_text, wait_until

TOOL = os.path.abspath(os.environ.get("MKDRIVE", "build/mkdrive"))
SLOW_LINK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "slow_link.py")
# A fill of some thousand MiB, one write a record, takes half a minute on an idle machine and a
# few on a busy one: waits for its end are that long, and end as soon as it does.
LONG_FILL_SECONDS = 300
# Interactive shells as users start them: bash sets the terminal's mode of its own when a job
# stops, dash takes it as the job left it.
SHELLS = {"bash": "bash --norc --noprofile -i", "dash": "dash -i"}


def run_without_terminal(args, cwd, **kwargs):
    """Runs the tool with no controlling terminal: its text comes as plain lines on stdout."""
    return subprocess.run([TOOL, *args], cwd=cwd, capture_output=True, start_new_session=True,
                          stdin=subprocess.DEVNULL, timeout=120, **kwargs)


class WorkFolder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_tool(self, *args, **kwargs):
        return run_without_terminal(args, self.dir, **kwargs)

    def assert_lines(self, result, last_line, exit_code):
        self.assertEqual(result.returncode, exit_code, result)
        self.assertEqual(result.stdout.decode().split("\n"), BANNER + [last_line, ""])
        self.assertEqual(result.stderr, b"")


class DriveFileTest(WorkFolder):
    def test_makes_exact_drive_file_and_reports_it(self):
        for size in (1, 10):
            result = self.run_tool("work", str(size))
            self.assert_lines(result, report("work.adf", str(size)), 0)
            with open(self.path("work.adf"), "rb") as drive:
                self.assertEqual(drive.read(), drive_bytes(size))

    def test_overwrites_an_existing_file(self):
        with open(self.path("old.adf"), "wb") as existing:
            existing.write(b"x" * (3 * MIB + 5))
        self.assert_lines(self.run_tool("old", "1"), report("old.adf", "1"), 0)
        with open(self.path("old.adf"), "rb") as drive:
            self.assertEqual(drive.read(), drive_bytes(1))


def check_case(test, name, line, outcome, folder):
    """Runs the tool as a shell runs the line typed after its name, without a terminal, and
    compares its plain lines, its exit code and the files that it leaves with the row's."""
    if folder:
        os.mkdir(test.path(folder))
    result = subprocess.run(["sh", "-c", f"'{TOOL}' {line}"], cwd=test.dir, capture_output=True,
                            start_new_session=True, stdin=subprocess.DEVNULL, timeout=120)
    test.assertEqual(result.returncode, outcome.code, result)
    # A line of 80 characters fills its row: the line end after it is a row of its own.
    test.assertEqual(result.stdout.decode().split("\n"),
                     BANNER + [outcome.last] + [""] * lines_shown(outcome.last))
    test.assertEqual(result.stderr, b"")
    left = ([outcome.made[0]] if outcome.made else []) + ([folder] if folder else [])
    test.assertEqual(sorted(os.listdir(test.dir)), sorted(left))
    if folder:
        test.assertEqual(os.listdir(test.path(folder)), [])
    if outcome.made:
        file_name, mebibytes = outcome.made
        test.assertEqual(os.path.getsize(test.path(file_name)), mebibytes * MIB)
        with open(test.path(file_name), "rb") as drive:
            test.assertTrue(drive.read() == drive_bytes(mebibytes), "not the filler records")


# Every command line of the table, as typed to a shell.
add_case_tests(DriveFileTest, "posix", check_case)


class SystemCallTest(WorkFolder):
    """What a run costs, measured on the plain build: sanitizers allocate and write for
    themselves."""

    @unittest.skipUnless(shutil.which("strace"), "strace is not installed")
    def test_one_64_byte_system_write_per_record(self):
        trace = self.path("trace")
        subprocess.run(["strace", "-e", "trace=write", "-o", trace, TOOL, "w", "2"], cwd=self.dir,
                       capture_output=True, start_new_session=True, check=True)
        file_writes = [line for line in read_text(trace).split("\n")
                       if line.startswith("write(3,")]
        self.assertEqual(len(file_writes), 2 * 16384)
        self.assertTrue(all(line.endswith(", 64) = 64") for line in file_writes))

    @unittest.skipUnless(shutil.which("valgrind"), "valgrind is not installed")
    def test_allocates_nothing_on_the_heap(self):
        result = subprocess.run(["valgrind", TOOL, "w", "1"], cwd=self.dir, capture_output=True,
                                start_new_session=True, check=True)
        self.assertIn(b"total heap usage: 0 allocs", result.stderr)


class FaultTest(WorkFolder):
    def assert_not_made(self, result, file_name, reason):
        self.assert_lines(result, failure(file_name, reason), 1)

    def test_device_that_is_always_full(self):
        os.symlink("/dev/full", self.path("full.adf"))
        self.assert_not_made(self.run_tool("full", "1"), "full.adf", "No space left on device")
        self.assertEqual(os.listdir(self.dir), [])

    def test_file_size_limit(self):
        self.assert_not_made(self.run_tool("big", "1", preexec_fn=file_size_limit(65536)),
                             "big.adf", "File too large")
        self.assertEqual(os.listdir(self.dir), [])

    def test_last_write_taken_in_part(self):
        # The limit lets the last record in but for its last 10 bytes: the system takes 54 of
        # its 64 bytes, and says so.
        self.assert_not_made(self.run_tool("big", "1", preexec_fn=file_size_limit(MIB - 10)),
                             "big.adf", "Disk full")
        self.assertEqual(os.listdir(self.dir), [])


def file_size_limit(size):
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


class SmallDiskTest(WorkFolder):
    def test_small_file_system_that_fills_up(self):
        disk = self.path("disk")
        mount_small_disk(self, disk, 300 * 1024)
        # The disk's room is a whole number of records, so the write that finds it full is
        # refused outright.
        self.assert_lines(self.run_tool("disk/x", "1"),
                          failure("disk/x.adf", "No space left on device"), 1)
        self.assertEqual(os.listdir(disk), [])


def keys_waiting(tty_side):
    """How many bytes wait to be read from the terminal's tool side."""
    return struct.unpack("i", fcntl.ioctl(tty_side, termios.FIONREAD, bytes(4)))[0]


def tiocsti_refused():
    """Whether the kernel refuses this user TIOCSTI: Linux 6.2 and later can turn it off for all
    but the administrator."""
    setting = "/proc/sys/dev/tty/legacy_tiocsti"
    return os.geteuid() != 0 and os.path.exists(setting) and read_text(setting).strip() == "0"


class PseudoTerminalTest(WorkFolder):
    """The tool on a pseudo-terminal that the test plays itself: it answers the cursor query
    with the reply it is given, or not at all."""

    def start_on_pty(self, command, env, typed_before=b""):
        """Starts the command with a new pseudo-terminal as its controlling terminal, after the
        keys typed_before; gives the process, the terminal's two sides and its mode before the
        start."""
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        slave_name = os.ttyname(slave)
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        mode = termios.tcgetattr(master)
        if typed_before:
            os.write(master, typed_before)
        tool = subprocess.Popen(command, cwd=self.dir, env=env, stdout=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, start_new_session=True,
                                # a session leader's first terminal is its own
                                preexec_fn=lambda: os.close(os.open(slave_name, os.O_RDWR)))
        return tool, master, slave, mode

    def watch(self, tool, master, on_output):
        """Reads what the tool shows on the terminal until it has ended and all of it is read;
        after each read, and every 50 ms while nothing comes (then with b""), on_output(chunk,
        shown) may answer or type. Gives all that was shown."""
        shown = b""
        while True:
            chunk = b""
            if select.select([master], [], [], 0.05)[0]:
                chunk = os.read(master, 4096)
                shown += chunk
            elif tool.poll() is not None:
                return shown
            on_output(chunk, shown)

    def run_on_pty(self, args, term="xterm", reply=None, wrapper=(), reply_after=0,
                   typed_before=b""):
        """Runs the tool with the pseudo-terminal as its controlling terminal, which must end
        in the mode it began in; gives the exit code, what reached the terminal, what reached
        standard output, and the terminal."""
        env = {name: value for name, value in os.environ.items() if name != "TERM"}
        if term is not None:
            env["TERM"] = term
        if wrapper:
            # LeakSanitizer cannot run under a tracer; the sanitizer build is traced too.
            env["ASAN_OPTIONS"] = "detect_leaks=0"
        tool, master, slave, mode = self.start_on_pty([*wrapper, TOOL, *args], env, typed_before)
        reply_at = None

        def answer(chunk, _):
            nonlocal reply_at
            if reply is not None and b"\x1b[6n" in chunk:
                reply_at = time.monotonic() + reply_after
            if reply_at is not None and time.monotonic() >= reply_at:
                os.write(master, reply)
                reply_at = None

        shown = self.watch(tool, master, answer)
        if reply_at is not None:
            # Later than the tool's run: the reply comes after it ended.
            time.sleep(max(reply_at - time.monotonic(), 0))
            os.write(master, reply)
        out, _ = tool.communicate(timeout=30)
        self.assertEqual(termios.tcgetattr(master), mode, "the terminal's mode was changed")
        return tool.returncode, shown, out, (master, slave)

    def test_plain_lines_on_a_terminal_that_does_not_answer(self):
        started = time.monotonic()
        code, shown, out, (master, _) = self.run_on_pty(["work", "1"])
        elapsed = time.monotonic() - started
        self.assertEqual((code, out), (0, b""))
        # The tool waits half a second for the answer, and collects a late one until 2 s after
        # the question, no longer.
        self.assertLess(elapsed, 3)
        self.assertTrue(shown.startswith(b"\x1b[6n"), shown)
        lines = shown[4:].decode().replace("\r\n", "\n").split("\n")
        self.assertEqual(lines, BANNER + [report("work.adf", "1"), ""])

    def test_dumb_terminal_gets_plain_lines_and_no_escape_byte(self):
        for term in (None, "", "dumb"):
            with self.subTest(term=term):
                code, shown, out, _ = self.run_on_pty(["work", "1"], term=term,
                                                      reply=b"\x1b[1;1R")
                self.assertEqual((code, out), (0, b""))
                self.assertNotIn(b"\x1b", shown)
                self.assertEqual(shown.decode().split("\r\n"),
                                 BANNER + [report("work.adf", "1"), ""])

    def shell_side(self, slave):
        """The terminal as the shell would read it next: in raw mode, so that no line end is
        waited for."""
        mode = termios.tcgetattr(slave)
        tty.setraw(slave, termios.TCSANOW)
        self.addCleanup(termios.tcsetattr, slave, termios.TCSANOW, mode)
        return slave

    def keys_for_the_shell(self, slave):
        """What the shell would read next."""
        self.assertTrue(select.select([self.shell_side(slave)], [], [], 5)[0], "no key came back")
        return os.read(slave, 100)

    def test_keys_typed_before_the_answer_go_back_to_the_terminal(self):
        # They are read with the answer and can only be put back, through TIOCSTI.
        if tiocsti_refused():
            self.skipTest("the kernel refuses TIOCSTI (dev.tty.legacy_tiocsti = 0), so keys "
                          "typed before the answer cannot go back")
        code, shown, _, (_, slave) = self.run_on_pty(["work", "1"], reply=b"ls\x1b[A\x1b[3;1R")
        self.assertEqual(code, 0)
        self.assertIn(report("work.adf", "1").encode(), shown)
        self.assertEqual(self.keys_for_the_shell(slave), b"ls\x1b[A")

    def nothing_for_the_shell(self, slave):
        if select.select([self.shell_side(slave)], [], [], 0.3)[0]:
            self.fail(f"the shell would read {os.read(slave, 100)!r}")

    def test_a_late_answer_is_collected(self):
        # In 0.8 s: too late to place the cursor, so plain lines; the answer itself is taken out
        # before the tool ends, echoed nowhere, and keys typed around it are left as typed.
        for reply, keys in ((b"\x1b[3;1R", b""), (b"ab\x1b[3;1Rcd", b"abcd")):
            with self.subTest(reply=reply):
                started = time.monotonic()
                code, shown, out, (_, slave) = self.run_on_pty(["work", "1"], reply=reply,
                                                               reply_after=0.8)
                self.assertLess(time.monotonic() - started, 3)
                self.assertEqual((code, out), (0, b""))
                self.assertEqual(shown[4:].decode().replace("\r\n", "\n").split("\n"),
                                 BANNER + [report("work.adf", "1"), ""])
                if keys and tiocsti_refused():
                    continue
                if keys:
                    self.assertEqual(self.keys_for_the_shell(slave), keys)
                else:
                    self.nothing_for_the_shell(slave)

    def test_an_answer_after_the_run_reaches_the_shell(self):
        # After 3 s the tool has ended: what comes then is the shell's, as the README says.
        code, _, out, (_, slave) = self.run_on_pty(["work", "1"], reply=b"\x1b[3;1R",
                                                   reply_after=3)
        self.assertEqual((code, out), (0, b""))
        self.assertEqual(self.keys_for_the_shell(slave), b"\x1b[3;1R")

    def test_no_question_while_keys_are_waiting(self):
        # Keys typed before the tool starts are the shell's: nothing may be mixed with them.
        code, shown, out, (_, slave) = self.run_on_pty(["work", "1"], reply=b"\x1b[1;1R",
                                                       typed_before=b"ls\r")
        self.assertEqual((code, out), (0, b""))
        self.assertNotIn(b"\x1b[6n", shown)
        self.assertIn(report("work.adf", "1").encode(), shown)
        # As the shell reads them: the terminal took the carriage return as a line end.
        self.assertEqual(self.keys_for_the_shell(slave), b"ls\n")

    def test_keys_typed_to_a_terminal_that_never_answers_reach_the_shell(self):
        if tiocsti_refused():
            self.skipTest("the kernel refuses TIOCSTI (dev.tty.legacy_tiocsti = 0), so keys "
                          "read while the answer was awaited cannot go back")
        code, _, out, (_, slave) = self.run_on_pty(["work", "1"], reply=b"pwd\r",
                                                   reply_after=0.2)
        self.assertEqual((code, out), (0, b""))
        # Handed back in the shell's mode, where the carriage return is taken as a line end.
        self.assertEqual(self.keys_for_the_shell(slave), b"pwd\n")

    def test_a_resize_that_is_not_answered_ends_in_plain_lines(self):
        # The terminal answers at the start, then not after its window is resized, or is not
        # asked again for keys typed during the fill: the cursor is not known any more, so the
        # row is cleared and the report comes on a new line, never over earlier text.
        for typed in (b"", b"ls\r"):
            with self.subTest(typed=typed):
                self.resize_with_no_answer(typed)

    def resize_with_no_answer(self, typed):
        big = self.path("big.adf")
        if not os.path.lexists(big):
            os.symlink("/dev/null", big)
        tool, master, slave, _ = self.start_on_pty([TOOL, "big", "1000"],
                                                   {**os.environ, "TERM": "xterm"})
        questions = 0
        resized_at = None

        def answer_once_and_resize(chunk, shown):
            nonlocal questions, resized_at
            if b"\x1b[6n" in chunk:
                questions += 1
                if questions == 1:
                    os.write(master, b"\x1b[1;1R")
            if resized_at is None and b"Making" in shown:
                if typed:
                    os.write(master, typed)
                    # A pseudo-terminal passes keys on later: not before they wait for the tool.
                    self.assertTrue(wait_until(lambda: keys_waiting(slave), bool, 10),
                                    "the typed keys never reached the tool's terminal")
                fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 40, 0, 0))
                resized_at = len(shown)

        shown = self.watch(tool, master, answer_once_and_resize)
        tool.communicate(timeout=30)
        self.assertEqual(tool.returncode, 0)
        self.assertIsNotNone(resized_at, "no progress was drawn")
        line = report("big.adf", "1000").encode()
        given_up = b"\r\x1b[K\r\n" + line[:40] + b"\r\n" + line[40:] + b"\r\n"
        if typed:
            self.assertEqual(questions, 1)
            self.assertTrue(shown.endswith(given_up), shown[-200:])
            self.assertGreaterEqual(shown.rindex(given_up), resized_at)
            self.assertNotIn(b"ls", shown)
            self.assertEqual(self.keys_for_the_shell(slave), b"ls\n")
        else:
            self.assertEqual(questions, 2)
            self.assertEqual(shown[shown.rindex(b"\x1b[6n") + 4:], given_up)

    def test_keys_typed_during_the_fill_are_not_echoed_and_wait_for_the_shell(self):
        # Enter included: echoed, it would move the terminal's cursor under the tool's feet.
        os.symlink("/dev/null", self.path("big.adf"))
        tool, master, slave, _ = self.start_on_pty([TOOL, "big", "4000"],
                                                   {**os.environ, "TERM": "xterm"})
        typed = False

        def answer_and_type(chunk, shown):
            nonlocal typed
            if b"\x1b[6n" in chunk:
                os.write(master, b"\x1b[1;1R")
            if not typed and b"%" in shown:
                os.write(master, b"echo typed\r")
                typed = True

        shown = self.watch(tool, master, answer_and_type)
        tool.communicate(timeout=30)
        self.assertEqual(tool.returncode, 0)
        self.assertTrue(typed, "no progress was drawn")
        self.assertNotIn(b"typed", shown)
        self.assertTrue(shown.rstrip(b"\r\n").endswith(report("big.adf", "4000").encode()),
                        shown[-200:])
        self.assertEqual(self.keys_for_the_shell(slave), b"echo typed\n")

    def test_keys_typed_after_the_answer_are_left_in_the_terminal(self):
        # Under strace, where it is there, to see that they were not read and put back.
        trace = self.path("trace")
        wrapper = ["strace", "-e", "trace=ioctl", "-o", trace] if shutil.which("strace") else []
        code, shown, _, (_, slave) = self.run_on_pty(["work", "1"], reply=b"\x1b[3;1Rpwd\r",
                                                     wrapper=wrapper)
        self.assertEqual(code, 0)
        self.assertIn(report("work.adf", "1").encode(), shown)
        self.assertEqual(self.keys_for_the_shell(slave), b"pwd\r")
        if wrapper:
            self.assertNotIn("TIOCSTI", read_text(trace))


class Terminal:
    """A tmux pane of a fixed size, read back as the screen a user would see."""

    def __init__(self, test, columns, rows):
        self.test = test
        self.control = tempfile.mkdtemp(prefix="pane-", dir=test.dir)
        self.socket = os.path.join(self.control, "tmux.sock")
        self.columns, self.rows = columns, rows
        test.addCleanup(subprocess.run, ["tmux", "-S", self.socket, "kill-server"],
                        capture_output=True)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-S", self.socket, "-f", "/dev/null", *args],
                              capture_output=True, check=True, timeout=20,
                              env={**os.environ, "LANG": "C.UTF-8", "TERM": "xterm"}).stdout

    def run(self, setup, args, redirect=""):
        """Prints setup in the pane, then runs the tool there; gives its exit code."""
        return self.exit_code(self.start(setup, args, redirect))

    def start(self, setup, args, redirect="", stty=""):
        """Sets the terminal's mode with stty where asked, prints setup in the pane and starts
        the tool there; gives the file that will hold its exit code. The terminal's mode
        before and after the run is kept for modes()."""
        script = os.path.join(self.control, "pane.sh")
        rc = os.path.join(self.control, "rc")
        mode = os.path.join(self.control, "mode")
        quoted = " ".join("'" + a.replace("'", "'\\''") + "'" for a in args)
        with open(script, "w") as f:
            f.write(f"cd '{self.test.dir}'\n{'stty ' + stty if stty else ''}\n"
                    f"stty -g > '{mode}.before'\nprintf '{setup}'\n'{TOOL}' {quoted} {redirect}\n"
                    f"code=$?\nstty -g > '{mode}.after'\necho $code > '{rc}'\nsleep 60\n")
        self.tmux("new-session", "-d", "-s", "t", "-x", str(self.columns), "-y", str(self.rows),
                  "sh " + script)
        return rc

    def start_shell(self, link_delay=None, shell="bash"):
        """Starts an interactive shell in the pane, bash or dash, as a user's own; with
        link_delay, at the far end of a link that takes that many seconds to bring each key."""
        shell = f"env -i PATH=/usr/bin:/bin TERM=xterm PS1='$ ' {SHELLS[shell]}"
        if link_delay is not None:
            shell = f"'{sys.executable}' '{SLOW_LINK}' {link_delay} {shell}"
        self.tmux("new-session", "-d", "-s", "t", "-x", str(self.columns), "-y", str(self.rows),
                  shell)
        if link_delay is not None:
            # Keys typed before the link is up would be the pane's own, not the shell's.
            self.wait_for_screen(lambda rows, _: rows[0] == "$", "the prompt")

    def type(self, line):
        self.tmux("send-keys", "-t", "t", "-l", line)
        self.tmux("send-keys", "-t", "t", "Enter")

    def wait_for_screen(self, done, what, seconds=60, settle=True):
        """Reads the screen and its cursor until they settle with done(rows, cursor) holding;
        gives those rows."""
        settled = wait_until(self.snapshot, lambda seen: done(*seen), seconds, settle=settle)
        if settled is None:
            self.test.fail(f"the pane never showed {what}:\n" + "\n".join(self.screen()))
        return settled[0]

    def start_fill_in_shell(self, args, first="", shell="bash"):
        """Starts an interactive shell in the pane and, after the commands first, a fill of
        NAME SIZE there from the top of a cleared screen; waits until its progress line shows
        and gives the rows."""
        self.start_shell(shell=shell)
        self.type(f"cd '{self.test.dir}'; clear; {first}'{TOOL}' {' '.join(args)}")
        return self.wait_for_screen(
            lambda rows, _: progress_percent(rows[4], args[0] + ".adf") is not None,
            "the progress line", settle=False)

    def run_in_background(self, args):
        """Runs the tool as a background job of an interactive shell; gives its exit code."""
        rc = os.path.join(self.control, "rc")
        self.start_shell()
        command = " ".join([f"'{TOOL}'", *args])
        self.type(f"cd '{self.test.dir}'; clear; {command} & wait $!; echo $? > '{rc}'")
        return self.exit_code(rc)

    def exit_code(self, rc):
        """Waits for the exit code that the pane writes to rc."""
        text = wait_for_text(rc, LONG_FILL_SECONDS)
        if text is None:
            self.test.fail("the tool did not end in the pane: " + "\n".join(self.screen()))
        return int(text)

    def modes(self):
        """The terminal's mode (stty -g) before and after the last run that start() began."""
        mode = os.path.join(self.control, "mode")
        return read_text(mode + ".before"), read_text(mode + ".after")

    def screen(self, colours=False):
        """The pane's rows; with colours, each with the escape sequences of its attributes."""
        text = self.tmux("capture-pane", "-p", *(["-e"] if colours else []), "-t", "t").decode()
        return (text.split("\n") + [""] * self.rows)[:self.rows]

    def cursor(self):
        x, y = self.tmux("display", "-p", "-t", "t", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def snapshot(self):
        """The pane's rows and its cursor, read by one tmux command so that they belong
        together."""
        text = self.tmux("capture-pane", "-p", "-t", "t", ";",
                         "display", "-p", "-t", "t", "#{cursor_x} #{cursor_y}").decode()
        *rows, position, _ = text.split("\n")
        x, y = position.split()
        return tuple((rows + [""] * self.rows)[:self.rows]), (int(x), int(y))


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TerminalScreenTest(WorkFolder):
    CLEAR = r"\033[H\033[2J"

    def at(self, row, column):
        return self.CLEAR + rf"\033[{row + 1};{column + 1}H"

    def test_from_the_top_of_a_cleared_screen(self):
        terminal = Terminal(self, 80, 25)
        self.assertEqual(terminal.run(self.CLEAR, ["work", "1"]), 0)
        screen = terminal.screen()
        self.assertEqual(screen[:6], BANNER + [report("work.adf", "1"), ""])
        self.assertEqual(terminal.cursor(), (0, 5))

    def test_terminal_mode_is_as_it_was(self):
        for stty in ("", "-echo icanon"):
            with self.subTest(stty=stty):
                terminal = Terminal(self, 80, 25)
                self.assertEqual(terminal.run(self.CLEAR, ["work", "1"]), 0)
                before, after = terminal.modes()
                self.assertEqual(after, before)
                terminal.tmux("kill-server")

    def test_text_comes_in_the_default_colours(self):
        terminal = Terminal(self, 80, 25)
        # Red on blue, and bold, as a prompt or a program before it may have left them.
        self.assertEqual(terminal.run(self.CLEAR + r"\033[1;31;44m", ["work", "1"]), 0)
        self.assertEqual(terminal.screen(colours=True)[2:5],
                         BANNER[2:] + [report("work.adf", "1")])

    def test_lines_land_at_column_zero_without_onlcr(self):
        # Without onlcr the terminal turns no line feed into a new line: the tool's own carriage
        # returns must bring each line back to column 0.
        terminal = Terminal(self, 80, 25)
        self.assertEqual(terminal.exit_code(terminal.start(self.CLEAR, ["work", "1"],
                                                           stty="-onlcr")), 0)
        self.assertEqual(terminal.screen()[:6], BANNER + [report("work.adf", "1"), ""])
        self.assertEqual(terminal.cursor(), (0, 5))

    def test_from_the_middle_of_the_screen(self):
        terminal = Terminal(self, 80, 25)
        self.assertEqual(terminal.run(self.at(10, 40), []), 2)
        screen = terminal.screen()
        self.assertEqual(screen[9:16], ["", "", "", BANNER[2], BANNER[3], USAGE, ""])
        self.assertEqual(terminal.cursor(), (0, 15))

    def test_rows_past_one_hundred(self):
        terminal = Terminal(self, 80, 120)
        self.assertEqual(terminal.run(self.at(104, 0), ["work", "1"]), 0)
        screen = terminal.screen()
        self.assertEqual(screen[:104], [""] * 104)
        self.assertEqual(screen[104:111], BANNER + [report("work.adf", "1"), "", ""])
        self.assertEqual(terminal.cursor(), (0, 109))

    def test_every_line_scrolls_from_the_bottom_row(self):
        for columns, rows in ((80, 25), (120, 40)):
            with self.subTest(size=(columns, rows)):
                terminal = Terminal(self, columns, rows)
                filler = "".join(rf"line{i}\n" for i in range(rows - 1))
                self.assertEqual(terminal.run(self.CLEAR + filler + "prompt$ ", ["w", "1"]), 0)
                screen = terminal.screen()
                self.assertEqual(screen[0], "line5")
                self.assertEqual(screen[rows - 6:], ["prompt$", BANNER[1], BANNER[2], BANNER[3],
                                                     report("w.adf", "1"), ""])
                self.assertEqual(terminal.cursor(), (0, rows - 1))

    def test_wraps_at_eighty_columns_or_the_narrower_width(self):
        name = "n" * 46  # an 80-character report line
        line = report(name + ".adf", "1")
        self.assertEqual(len(line), 80)
        for columns, expected in ((100, [line, ""]), (60, [line[:60], line[60:]])):
            with self.subTest(columns=columns):
                terminal = Terminal(self, columns, 25)
                self.assertEqual(terminal.run(self.CLEAR, [name, "1"]), 0)
                self.assertEqual(terminal.screen()[4:7], expected + [""])
                self.assertEqual(terminal.cursor(), (0, 6))

    def test_background_run_gets_plain_lines_and_is_not_stopped(self):
        terminal = Terminal(self, 80, 25)
        self.assertEqual(terminal.run_in_background(["work", "1"]), 0)
        screen = "\n".join(terminal.screen())
        self.assertIn("\n".join(BANNER[2:] + [report("work.adf", "1")]), screen)
        self.assertNotIn("Making", screen)
        self.assertEqual(os.path.getsize(self.path("work.adf")), MIB)

    def test_redirected_output_catches_nothing_and_bytes_show_as_glyphs(self):
        terminal = Terminal(self, 80, 25)
        self.assertEqual(terminal.run(self.CLEAR, ["a\tb\x01\x1b", "1"], "> out 2>&1"), 0)
        self.assertEqual(terminal.screen()[4], report("a○b☺←.adf", "1"))
        self.assertEqual(os.path.getsize(self.path("out")), 0)


def progress_percent(row, file_name):
    """The percentage that a progress row shows, or None where the row is not one."""
    opening = f"Making {file_name}: "
    if not (row.startswith(opening) and row.endswith("%")):
        return None
    return int(row[len(opening):-1])


class ProgressTest(WorkFolder):
    """Long fills that need no disk: the drive file is a link to /dev/null."""

    def setUp(self):
        super().setUp()
        os.symlink("/dev/null", self.path("big.adf"))

    @unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
    def test_banner_and_rising_percentage_then_only_the_report(self):
        terminal = Terminal(self, 80, 25)
        rc = terminal.start(TerminalScreenTest.CLEAR, ["big", "400"])
        seen = []

        # The percentage changes faster than the screen settles: a read counts when it holds a
        # whole draw, the cursor back where the text begins.
        def during(rows, cursor):
            percent = progress_percent(rows[4], "big.adf")
            if percent is not None and percent < 100 and cursor == (0, 4):
                seen.append((list(rows[:4]), percent))
            return len(seen) >= 2 or os.path.exists(rc)

        terminal.wait_for_screen(during, "the progress line", settle=False)
        self.assertGreaterEqual(len(seen), 2, "no whole progress draw was seen during the fill")
        for banner, percent in seen:
            self.assertEqual(banner, BANNER)
        self.assertLessEqual(seen[0][1], seen[-1][1])
        self.assertEqual(terminal.exit_code(rc), 0)
        self.assertEqual(terminal.screen(), BANNER + [report("big.adf", "400")] + [""] * 20)
        self.assertEqual(terminal.cursor(), (0, 5))

    @unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
    def test_long_name_in_a_narrow_row_is_cut_so_that_the_percentage_shows(self):
        name = "abcdefghijklmnopqrstuvwxyz"
        os.symlink("/dev/null", self.path(name + ".adf"))
        terminal = Terminal(self, 20, 10)
        rc = terminal.start(TerminalScreenTest.CLEAR, [name, "400"])
        seen = []

        # The banner takes seven rows of 20 columns.
        def during(rows, cursor):
            match = re.fullmatch(r"(Making abcdefgh?~: |)([0-9]{1,3})%", rows[7])
            if match and cursor == (0, 7):
                seen.append(int(match.group(2)))
            return len(set(seen)) >= 2 or os.path.exists(rc)

        terminal.wait_for_screen(during, "the progress line", settle=False)
        self.assertGreaterEqual(len(set(seen)), 2, f"no rising percentage was seen: {seen}")
        self.assertEqual(seen, sorted(seen))
        self.assertEqual(terminal.exit_code(rc), 0)

    def test_plain_lines_reach_a_log_before_the_fill_ends(self):
        log = self.path("log")
        with open(log, "wb") as out:
            tool = subprocess.Popen([TOOL, "big", "1500"], cwd=self.dir, stdout=out,
                                    stdin=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(tool.wait)
        self.addCleanup(tool.kill)
        text = wait_for_text(log, 10)
        self.assertIsNone(tool.poll(), "the fill ended before the log was read")
        self.assertEqual(text, "\n".join(BANNER) + "\n")


# Window sizes before and after a resize during the fill, and the lines printed before the run:
# none from the top of a cleared screen, 30 to start from the bottom row.
RESIZES = [
    ("grow at the bottom", (80, 25), (132, 43), 30),
    ("narrow from the top", (80, 25), (40, 25), 0),
    ("narrow at the bottom", (80, 25), (40, 25), 30),
    ("grow from tiny", (20, 5), (80, 25), 0),
    ("shorten at the bottom", (80, 25), (80, 10), 30),
    ("heighten from the top", (80, 25), (80, 43), 0),
    ("widen at the bottom", (40, 25), (100, 25), 30),
]


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class ResizeTest(WorkFolder):
    """The window resized during a long fill (a link to /dev/null): the screen must end with
    the banner as the terminal now shows it, the report right below it at the new width, and
    nothing else changed."""

    def test_resized_window(self):
        for name, size, new_size, lines in RESIZES:
            with self.subTest(name):
                self.resize_during_fill(size, new_size, lines)

    def resize_during_fill(self, size, new_size, lines):
        link = self.path("big.adf")
        if not os.path.lexists(link):
            os.symlink("/dev/null", link)
        terminal = Terminal(self, *size)
        setup = TerminalScreenTest.CLEAR + "".join(rf"line{i}\n" for i in range(lines))
        rc = terminal.start(setup, ["big", "600"])
        terminal.wait_for_screen(lambda rows, _: any(r.startswith("Making") for r in rows),
                                 "the progress line", settle=False)
        terminal.tmux("resize-window", "-t", "t", "-x", str(new_size[0]), "-y", str(new_size[1]))
        self.assertFalse(os.path.exists(rc), "the fill ended before the window was resized")
        self.assertEqual(terminal.exit_code(rc), 0)
        terminal.rows = new_size[1]
        rows, cursor = terminal.snapshot()
        width = min(new_size[0], 80)
        line = report("big.adf", "600")
        wrapped = [line[i:i + width] for i in range(0, len(line), width)]
        at = rows.index(wrapped[0])
        self.assertEqual(list(rows[at:at + len(wrapped)]), wrapped)
        self.assertEqual(set(rows[at + len(wrapped):]), {""})
        self.assertEqual(cursor, (0, at + len(wrapped)))
        # Rows that the terminal wrapped read as their lines again when joined, but for the
        # blanks that the pane does not keep at a row's end.
        def joined(texts):
            return "".join(texts).replace(" ", "")

        expected = joined(([f"line{lines - 1}"] if lines else []) + BANNER)
        if lines:
            self.assertTrue(joined(rows[:at]).endswith(expected), rows)
        else:
            self.assertEqual(joined(rows[:at]), expected, rows)
        terminal.tmux("kill-server")

    def test_resized_then_sent_to_the_background(self):
        # A resize, then Ctrl-Z and bg: the run goes on to its end in the background, never
        # stopped for reading the terminal or changing its mode.
        os.symlink("/dev/null", self.path("big.adf"))
        terminal = Terminal(self, 80, 25)
        terminal.start_fill_in_shell(["big", "6000"])
        terminal.tmux("resize-window", "-t", "t", "-x", "60", "-y", "25")
        terminal.rows = 25
        terminal.wait_for_screen(lambda rows, _: any(r.startswith("Making") and r.endswith("%")
                                                     and len(r) <= 60 for r in rows),
                                 "the progress line at 60 columns", settle=False)
        terminal.tmux("send-keys", "-t", "t", "C-z")
        terminal.wait_for_screen(lambda rows, _: any("Stopped" in r for r in rows), "the stop")
        # A job that stops ends `wait` too, with 128 and the signal (150 for SIGTTOU); a bare
        # `wait` would give 0 for it.
        terminal.type("bg; wait $!; echo $? > status")
        self.assertEqual(wait_for_text(self.path("status"), LONG_FILL_SECONDS), "0\n")
        terminal.tmux("kill-server")

    def test_narrowed_with_a_long_name(self):
        # The progress line after the resize is cut for the new width, as for a run at that
        # width from the start: the name with "~", then the percentage.
        name = "abcdefghijklmnopqrstuvwxyzabcd"
        os.symlink("/dev/null", self.path(name + ".adf"))
        terminal = Terminal(self, 80, 25)
        rc = terminal.start(TerminalScreenTest.CLEAR, [name, "4000"])
        terminal.wait_for_screen(lambda rows, _: any(r.startswith("Making") for r in rows),
                                 "the progress line", settle=False)
        terminal.tmux("resize-window", "-t", "t", "-x", "30", "-y", "25")
        terminal.columns = 30
        # Until the tool draws again, the pane shows its own cut of the line drawn for 80
        # columns; the lines that settle after that one are the tool's.
        cut_by_the_pane = None
        seen = set()
        last = None
        deadline = time.monotonic() + 30
        while len(seen) < 3 and not os.path.exists(rc) and time.monotonic() < deadline:
            rows, _ = terminal.snapshot()
            shown = {r for r in rows if r.startswith("Making")}
            if rows == last and shown:
                cut_by_the_pane = cut_by_the_pane or shown
                seen.update(shown - cut_by_the_pane)
            last = rows
            time.sleep(0.02)
        self.assertTrue(seen, "no progress line settled after the resize")
        for row in seen:
            self.assertRegex(row, r"^Making abcdefghijklmnopqr?~: \d{1,3}%$")
            self.assertLessEqual(len(row), 30)
        self.assertEqual(terminal.exit_code(rc), 0)
        rows, cursor = terminal.snapshot()
        line = report(name + ".adf", "4000")
        wrapped = [line[i:i + 30].rstrip() for i in range(0, len(line), 30)]
        at = rows.index(wrapped[0])
        self.assertEqual(list(rows[at:at + len(wrapped)]), wrapped)
        self.assertFalse(any(r.startswith("Making") for r in rows), rows)
        terminal.tmux("kill-server")


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class StopTest(WorkFolder):
    def test_stopped_and_brought_back(self):
        # Ctrl-Z, then fg: while the run is stopped the shell has the terminal in the mode it
        # was in, echo included, and no progress line is left; back in the foreground the run
        # goes on below what the shell wrote, and ends as any run.
        os.symlink("/dev/null", self.path("big.adf"))
        for shell in SHELLS:
            with self.subTest(shell=shell):
                self.stop_and_bring_back(shell)
                for name in ("after", "before", "stopped"):
                    os.remove(self.path(name))

    def stop_and_bring_back(self, shell):
        terminal = Terminal(self, 80, 25)
        terminal.start_fill_in_shell(["big", "2000"], first="stty -g > before; ", shell=shell)
        terminal.tmux("send-keys", "-t", "t", "C-z")
        rows = terminal.wait_for_screen(lambda rows, _: any("Stopped" in r for r in rows),
                                        "the stop")
        self.assertFalse(any(r.startswith("Making") for r in rows), rows)
        terminal.type("stty -g > stopped; fg")
        line = report("big.adf", "2000")
        rows = terminal.wait_for_screen(lambda rows, _: line in rows, "the report",
                                        seconds=LONG_FILL_SECONDS)
        terminal.type("stty -g > after")
        self.assertEqual(wait_for_text(self.path("after"), 10), read_text(self.path("before")))
        self.assertEqual(read_text(self.path("stopped")), read_text(self.path("before")))
        at = rows.index(line)
        self.assertEqual(list(rows[:4]), BANNER)
        # fg shows the job's command, and the run goes on from the row below it.
        self.assertTrue(rows[at - 1].endswith("big 2000"), rows)
        self.assertFalse(any(r.startswith("Making") for r in rows), rows)
        terminal.tmux("kill-server")


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TypeAheadTest(WorkFolder):
    def test_keys_typed_while_the_tool_starts_run_after_it(self):
        terminal = Terminal(self, 80, 25)
        terminal.start_shell()
        terminal.type(f"cd '{self.dir}'; clear; sleep 1; '{TOOL}' work 1")
        terminal.type("echo typed-ahead")
        rows = terminal.wait_for_screen(lambda rows, _: "typed-ahead" in rows, "the typed line's output")
        report_row = rows.index(report("work.adf", "1"))
        self.assertEqual(list(rows[report_row - 3:report_row]), BANNER[1:])
        self.assertIn("$ echo typed-ahead", rows[report_row + 1:])
        self.assertEqual(os.path.getsize(self.path("work.adf")), MIB)


    def test_keys_typed_during_the_fill_wait_for_the_shell(self):
        # Enter included: echoed, it would move the terminal's cursor under the tool's feet.
        os.symlink("/dev/null", self.path("big.adf"))
        terminal = Terminal(self, 80, 25)
        terminal.start_fill_in_shell(["big", "4000"])
        terminal.type("echo typed")
        # Settled while the fill goes on: the keys show nowhere.
        rows = terminal.wait_for_screen(
            lambda rows, _: progress_percent(rows[4], "big.adf") is not None, "the fill going on")
        self.assertFalse(any("typed" in row for row in rows), rows)
        rows = terminal.wait_for_screen(lambda rows, _: "typed" in rows, "the typed line's output",
                                        seconds=LONG_FILL_SECONDS)
        self.assertEqual(list(rows[:6]), BANNER + [report("big.adf", "4000"), "$ echo typed"])
        self.assertEqual(rows[6], "typed")


def set_link(delay_file, delay):
    """Sets what slow_link.py reads for each key, in one step so that it never reads half."""
    with open(delay_file + ".new", "w") as f:
        f.write(delay)
    os.replace(delay_file + ".new", delay_file)


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class SlowLinkTest(WorkFolder):
    """A shell at the far end of a slow link, which brings each key, and so the terminal's
    answer to the cursor question, late. From the start 0.8 s late: too late to place the
    cursor, so plain lines, and the answer when it comes is taken out before the shell can see
    it. Slowed down during a fill: the answer after a resize is waited for, or never comes."""

    def test_the_late_answer_never_reaches_the_shell(self):
        terminal = Terminal(self, 80, 25)
        terminal.start_shell(link_delay=0.8)
        terminal.type(f"cd '{self.dir}'; clear; '{TOOL}' work 1")
        line = report("work.adf", "1")
        terminal.wait_for_screen(lambda rows, _: rows[4:6] == (line, "$"), "the report")
        terminal.type("echo after")
        rows = terminal.wait_for_screen(lambda rows, _: "after" in rows, "the typed line's output")
        self.assertEqual(list(rows[:8]), BANNER + [line, "$ echo after", "after", "$"])
        self.assertEqual(set(rows[8:]), {""})

    def test_keys_typed_after_the_answer_wait_for_the_shell(self):
        os.symlink("/dev/null", self.path("big.adf"))
        terminal = Terminal(self, 80, 25)
        terminal.start_shell(link_delay=0.8)
        terminal.type(f"cd '{self.dir}'; clear; '{TOOL}' big 2000")
        terminal.wait_for_screen(lambda rows, _: rows[3] == BANNER[3], "the banner")
        terminal.type("echo typed")
        rows = terminal.wait_for_screen(lambda rows, _: "typed" in rows, "the typed line's output",
                                        seconds=LONG_FILL_SECONDS)
        self.assertEqual(list(rows[:8]),
                         BANNER + [report("big.adf", "2000"), "$ echo typed", "typed", "$"])
        self.assertEqual(set(rows[8:]), {""})

    def resize_on_a_link_that_slows_down(self, link):
        """Starts a long fill over a link without delay and, once its progress line shows,
        makes the link as link says and narrows the window to 60 columns; gives the settled
        screen once a line typed after the run has run, and the report as wrapped at 60."""
        os.symlink("/dev/null", self.path("big.adf"))
        delay = os.path.join(self.dir, "link-delay")
        set_link(delay, "0")
        terminal = Terminal(self, 80, 25)
        terminal.start_shell(link_delay=delay)
        terminal.type(f"cd '{self.dir}'; clear; '{TOOL}' big 4000; echo $? > status")
        terminal.wait_for_screen(lambda rows, _: progress_percent(rows[4], "big.adf") is not None,
                                 "the progress line", settle=False)
        set_link(delay, link)
        terminal.tmux("resize-window", "-t", "t", "-x", "60", "-y", "25")
        self.assertFalse(os.path.exists(self.path("status")), "the fill ended before the resize")
        self.assertEqual(wait_for_text(self.path("status"), LONG_FILL_SECONDS), "0\n")
        set_link(delay, "0")
        terminal.type("echo after")
        rows = terminal.wait_for_screen(lambda rows, _: "after" in rows, "the typed line's output")
        line = report("big.adf", "4000")
        return rows, [line[:60], line[60:]]

    def test_a_resize_answered_late_keeps_the_report_below_the_banner(self):
        # 0.8 s: later than the start's half second, within the bound that a terminal known to
        # answer is given after a resize.
        rows, wrapped = self.resize_on_a_link_that_slows_down("0.8")
        self.assertEqual(list(rows[:9]), BANNER + wrapped + ["$ echo after", "after", "$"])

    def test_a_resize_never_answered_puts_the_report_on_a_new_line(self):
        # The progress line is taken away and the report comes below it, never over it.
        rows, wrapped = self.resize_on_a_link_that_slows_down("lost")
        self.assertEqual(list(rows[:10]),
                         BANNER + [""] + wrapped + ["$ echo after", "after", "$"])


# Long enough that no fill on any disk ends before its interrupt; the test reaches a few percent.
LONG_FILL = ["big", "4000"]


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class InterruptTest(WorkFolder):
    """Fills of a real file on disk, stopped by the user: nothing of the file may be left."""

    def start_fill(self):
        """Starts a long fill in an interactive bash in a pane; waits until it shows its
        progress and gives the pane."""
        terminal = Terminal(self, 80, 25)
        rows = terminal.start_fill_in_shell(LONG_FILL, first="stty -g > before; ")
        self.assertEqual(list(rows[:4]), BANNER)
        self.assertTrue(os.path.exists(self.path("big.adf")))
        return terminal

    def files_left(self):
        """The folder's files, but for the panes' own."""
        return sorted(name for name in os.listdir(self.dir) if not name.startswith("pane-"))

    def tool_pid(self, terminal):
        shell = terminal.tmux("display", "-p", "-t", "t", "#{pane_pid}").decode().strip()
        return int(subprocess.run(["pgrep", "-P", shell], capture_output=True,
                                  check=True).stdout.split()[0])

    def assert_ended_by(self, terminal, reason, status):
        """The screen ends with the banner and the failure line, the shell sees status, the
        terminal's mode is as it was, and the folder holds nothing but what the shell wrote."""
        terminal.wait_for_screen(lambda rows, _: "$" in rows[5:7], "the prompt again")
        terminal.type("echo $? > status; stty -g > after")
        self.assertEqual(wait_for_text(self.path("status"), 10), f"{status}\n")
        rows = terminal.screen()
        self.assertEqual(rows[:5], BANNER + [failure("big.adf", reason)])
        # The shell writes "after" once "status" is written: wait for it as well.
        self.assertEqual(wait_for_text(self.path("after"), 10), read_text(self.path("before")))
        self.assertEqual(self.files_left(), ["after", "before", "status"])

    def test_ctrl_c(self):
        terminal = self.start_fill()
        terminal.tmux("send-keys", "-t", "t", "C-c")
        self.assert_ended_by(terminal, "Interrupt", 130)

    def test_signals_from_outside(self):
        for signal_number, reason in ((signal.SIGTERM, "Terminated"), (signal.SIGHUP, "Hangup")):
            with self.subTest(signal=signal_number.name):
                terminal = self.start_fill()
                os.kill(self.tool_pid(terminal), signal_number)
                self.assert_ended_by(terminal, reason, 128 + signal_number)
                terminal.tmux("kill-server")
                for name in ("after", "before", "status"):
                    os.remove(self.path(name))

    def test_closed_terminal(self):
        terminal = self.start_fill()
        pid = self.tool_pid(terminal)
        terminal.tmux("kill-server")
        self.assertIsNotNone(wait_until(lambda: os.path.exists(f"/proc/{pid}"),
                                        lambda running: not running, 20), "the tool went on")
        self.assertEqual(self.files_left(), ["before"])


class InterruptWithoutTerminalTest(WorkFolder):
    def test_interrupt_while_the_disk_is_full_too(self):
        # The fill is held while another file takes the rest of the disk, then interrupted:
        # whichever it finds first, the full disk or the signal, nothing of the file is left.
        disk = self.path("disk")
        mount_small_disk(self, disk, 256 * MIB)
        # Made before the fill, so that this test's own set-up never waits for room: the fill
        # may have filled the disk by the time it is held.
        pad = open(os.path.join(disk, "pad"), "wb", buffering=0)
        self.addCleanup(pad.close)
        tool = subprocess.Popen([TOOL, "disk/big", "2000"], cwd=self.dir, stdout=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(tool.kill)
        drive = os.path.join(disk, "big.adf")
        self.assertIsNotNone(wait_until(lambda: os.path.getsize(drive) if os.path.exists(drive)
                                        else 0, lambda size: size > 4 * MIB, 30, settle=False))
        tool.send_signal(signal.SIGSTOP)
        with self.assertRaises(OSError):
            while True:
                pad.write(b"\0" * MIB)
                pad.flush()
        tool.send_signal(signal.SIGTERM)
        tool.send_signal(signal.SIGCONT)
        shown, _ = tool.communicate(timeout=60)
        self.assertEqual(tool.returncode, -signal.SIGTERM)
        self.assertIn(shown.decode().split("\n")[4],
                      [failure("disk/big.adf", "Terminated"),
                       failure("disk/big.adf", "No space left on device")])
        self.assertEqual(os.listdir(disk), ["pad"])

    def test_interrupt_before_the_file_exists(self):
        # The tool waits for a terminal that never answers where its cursor is: a signal in
        # that time ends the run before any file is made, the terminal's mode as it was.
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        # Held open here too, so that the query can be read before the tool has the terminal.
        self.addCleanup(os.close, slave)
        slave_name = os.ttyname(slave)
        mode = termios.tcgetattr(master)
        tool = subprocess.Popen([TOOL, "work", "1"], cwd=self.dir, stdout=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, start_new_session=True,
                                env={**os.environ, "TERM": "xterm"},
                                preexec_fn=lambda: os.close(os.open(slave_name, os.O_RDWR)))
        self.addCleanup(tool.kill)
        self.assertEqual(os.read(master, 4), b"\x1b[6n")
        tool.send_signal(signal.SIGINT)
        tool.communicate(timeout=10)
        self.assertEqual(tool.returncode, -signal.SIGINT)
        self.assertEqual(termios.tcgetattr(master), mode, "the terminal's mode was changed")
        self.assertEqual(os.listdir(self.dir), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
