"""The real POSIX executable: its file, its exit codes, its faults and its terminal screen."""

import fcntl
import os
import pty
import re
import resource
import select
import shutil
import signal
import stat
import struct
import subprocess
import tempfile
import termios
import time
import tty
import unittest

from cases import HELP, add_case_tests, lines_shown
from expectations import (BANNER, MIB, USAGE, assert_help_words, cut_progress_line,
                          drive_bytes, failure, progress_line, report, seconds_left)
from harness import (PacedReader, at_prompt, cpu_time_in, mount_small_disk, needs_strace,
                     read_text, replace_during_fill, sanitizer_settings, wait_for_text,
                     wait_until)

TOOL = os.path.abspath(os.environ.get("MKDRIVE", "build/mkdrive"))
# A fill of some thousand MiB, one write a record, takes half a minute on an idle machine and a
# few on a busy one: its figures are watched that long at most, and no longer than it runs.
LONG_FILL_SECONDS = 300
# A run in the test's folder that has taken no processor time for this long has hung: a wait for
# a run's end lasts for as long as the run goes on, at the machine's pace (cpu_time_in).
STALLED_SECONDS = 60
# Interactive shells as users start them: bash sets the terminal's mode of its own when a job
# stops, dash takes it as the job left it.
SHELLS = {"bash": "bash --norc --noprofile -i", "dash": "dash -i"}


def run_without_terminal(args, cwd, **kwargs):
    """Runs the tool with no controlling terminal: its text comes as plain lines on stdout."""
    return subprocess.run([TOOL, *args], cwd=cwd, capture_output=True, start_new_session=True,
                          stdin=subprocess.DEVNULL, timeout=120, **kwargs)


# The devices that runs write into, by their numbers. As root, each is a node of the test's own
# folder: a fault in taking back what a run made could delete whatever the tool is given. A user
# who is not root cannot remove or change the machine's (/dev is root's), so there they serve.
DEVICES = {"null": (1, 3), "full": (1, 7)}


class WorkFolder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def link_to_device(self, name, device):
        """Makes the link name to the folder's own entry for the device ("null" for long fills
        that need no disk), made first where it is not there: a node of its own for root, a
        link to the machine's device for another user."""
        node = self.path(device)
        if not os.path.lexists(node):
            major, minor = DEVICES[device]
            if os.geteuid() != 0:
                os.symlink(f"/dev/{device}", node)
            elif os.statvfs(self.dir).f_flag & os.ST_NODEV:
                self.skipTest("the tests' folder is on a file system mounted nodev, where no "
                              "device node opens")
            else:
                os.mknod(node, stat.S_IFCHR | 0o666, os.makedev(major, minor))
            self.assertEqual(os.stat(node).st_rdev, os.makedev(major, minor), node)
        os.symlink(device, self.path(name))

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

    def test_an_existing_file_is_lost_when_the_run_fails(self):
        with open(self.path("old.adf"), "wb") as existing:
            existing.write(drive_bytes(1))
        result = self.run_tool("old", "2", preexec_fn=file_size_limit(MIB))
        self.assert_lines(result, failure("old.adf", "File too large"), 1)
        self.assertEqual(os.listdir(self.dir), [])

    def test_help_and_version_on_standard_output(self):
        assert_help_words(self, self.run_tool, HELP["posix"])
        self.assertEqual(os.listdir(self.dir), [])

    def test_the_helps_limits_are_the_tools(self):
        text = self.run_tool("--help").stdout.decode()
        name, both = map(int, re.search(r"At most (\d+) characters, and\s+NAME and SIZE together "
                                        r"at most (\d+)\.", text).groups())
        # At each limit the file is made, one past it the usage line shows: "00001" is 1 MiB.
        for letters, size, code in ((name, "1", 0), (name + 1, "1", 2), (both - 5, "00001", 0),
                                    (both - 4, "00001", 2)):
            self.assertEqual(self.run_tool("a" * letters, size).returncode, code, (letters, size))

    def test_a_question_with_more_on_the_line_is_a_run(self):
        for args in (["--help", "1"], ["--version", "1"]):
            self.assert_lines(self.run_tool(*args), report(args[0] + ".adf", "1"), 0)
            self.assertEqual(os.path.getsize(self.path(args[0] + ".adf")), MIB)
        for word in ("--Help", "-help", "--versio", "-V", "/?", "--help "):
            self.assert_lines(self.run_tool(word), USAGE, 2)
        self.assertEqual(sorted(os.listdir(self.dir)), ["--help.adf", "--version.adf"])

    def test_help_on_a_terminal_goes_to_standard_output(self):
        # Redirected, the help is in the file and nothing is drawn on the terminal.
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.dir)
            out = os.open("help.txt", os.O_WRONLY | os.O_CREAT, 0o644)
            os.dup2(out, 1)
            os.environ["TERM"] = "xterm"
            os.execv(TOOL, [TOOL, "--help"])
        shown = b""
        while True:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        self.assertEqual((os.waitstatus_to_exitcode(status), shown), (0, b""))
        self.assertTrue(read_text(self.path("help.txt")).startswith("Usage: mkdrive NAME SIZE\n"))


# Every command line of the table, as typed to a shell.
def check_case(test, name, line, outcome, folder, link):
    """Runs the tool as a shell runs the line typed after its name, without a terminal, and
    compares its plain lines, its exit code and the files that it leaves with the row's."""
    if folder:
        os.mkdir(test.path(folder))
    if link:
        os.symlink(link, test.path(link))
    result = subprocess.run(["sh", "-c", f"'{TOOL}' {line}"], cwd=test.dir, capture_output=True,
                            start_new_session=True, stdin=subprocess.DEVNULL, timeout=120)
    test.assertEqual(result.returncode, outcome.code, result)
    # A line of 80 characters fills its row: the line end after it is a row of its own.
    test.assertEqual(result.stdout.decode().split("\n"),
                     BANNER + [outcome.last] + [""] * lines_shown(outcome.last))
    test.assertEqual(result.stderr, b"")
    left = ([outcome.made[0]] if outcome.made else []) + ([folder] if folder else []) + (
        [link] if link else [])
    test.assertEqual(sorted(os.listdir(test.dir)), sorted(left))
    if folder:
        test.assertEqual(os.listdir(test.path(folder)), [])
    if link:
        test.assertEqual(os.readlink(test.path(link)), link)
    if outcome.made:
        file_name, mebibytes = outcome.made
        test.assertEqual(os.path.getsize(test.path(file_name)), mebibytes * MIB)
        with open(test.path(file_name), "rb") as drive:
            test.assertTrue(drive.read() == drive_bytes(mebibytes), "not the filler records")


add_case_tests(DriveFileTest, "posix", check_case)


class SystemCallTest(WorkFolder):
    """What a run costs, measured on the plain build: sanitizers allocate and write for
    themselves."""

    @needs_strace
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
        # The link is the user's: it stays, and the device is left as it is.
        self.link_to_device("full.adf", "full")
        self.assert_not_made(self.run_tool("full", "1"), "full.adf", "No space left on device")
        self.assertEqual(sorted(os.listdir(self.dir)), ["full", "full.adf"])
        self.assertEqual(os.readlink(self.path("full.adf")), "full")
        device = os.stat(self.path("full"))
        self.assertTrue(stat.S_ISCHR(device.st_mode))
        self.assertEqual(device.st_rdev, os.makedev(*DEVICES["full"]))

    def test_link_to_a_file_that_the_run_creates(self):
        # The file made through the link is taken back; the link stays, leading where it led.
        os.mkdir(self.path("target"))
        os.symlink("target/real.adf", self.path("link.adf"))
        self.assert_not_made(self.run_tool("link", "1", preexec_fn=file_size_limit(65536)),
                             "link.adf", "File too large")
        self.assertEqual(sorted(os.listdir(self.dir)), ["link.adf", "target"])
        self.assertEqual(os.readlink(self.path("link.adf")), "target/real.adf")
        self.assertEqual(os.listdir(self.path("target")), [])

    def test_link_to_a_file_that_was_there(self):
        # The create cut the file to length 0; it stays so, empty, behind the user's link.
        os.mkdir(self.path("target"))
        with open(self.path("target/real.adf"), "wb") as existing:
            existing.write(b"x" * 100)
        os.symlink("target/real.adf", self.path("link.adf"))
        self.assert_not_made(self.run_tool("link", "1", preexec_fn=file_size_limit(65536)),
                             "link.adf", "File too large")
        self.assertEqual(os.readlink(self.path("link.adf")), "target/real.adf")
        self.assertEqual(os.listdir(self.path("target")), ["real.adf"])
        self.assertEqual(os.path.getsize(self.path("target/real.adf")), 0)

    def test_file_renamed_during_the_fill(self):
        # The file is renamed and another put under its name; the run then fails. The file that
        # the run wrote is emptied where it now is, and the other is left as it is.
        tool = subprocess.Popen([TOOL, "big", "4000"], cwd=self.dir, stdout=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(tool.kill)
        replace_during_fill(self, 30)
        tool.send_signal(signal.SIGTERM)
        shown, _ = tool.communicate(timeout=60)
        self.assertEqual(tool.returncode, -signal.SIGTERM)
        self.assertEqual(shown.decode().split("\n")[4], failure("big.adf", "Terminated"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["big.adf", "moved.adf"])
        self.assertEqual(os.path.getsize(self.path("moved.adf")), 0)
        with open(self.path("big.adf"), "rb") as other:
            self.assertEqual(other.read(), b"the user's")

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


# Escape sequences that no run may send: the cursor question and an absolute move.
QUESTION_OR_ABSOLUTE_MOVE = re.compile(rb"\x1b\[6n|\x1b\[[0-9;]*H")


class PseudoTerminalTest(WorkFolder):
    """The tool on a pseudo-terminal of the test's own, read as the bytes that reached it: what
    the tool asks of its terminal and waits for, its plain lines where it cannot drive one, and
    the keys typed meanwhile. What the bytes show on a screen is the unit tests' table
    (TerminalScreenTest) and, in a real terminal, tmux's below."""

    def start_on_pty(self, command, env, size=(80, 25), typed_before=b""):
        """Starts the command with a new pseudo-terminal of size (columns, rows) as its
        controlling terminal, after the keys typed_before; gives the process, the terminal's two
        sides and its mode before the start."""
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        slave_name = os.ttyname(slave)
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", size[1], size[0], 0, 0))
        mode = termios.tcgetattr(master)
        if typed_before:
            os.write(master, typed_before)
        tool = subprocess.Popen(command, cwd=self.dir, env=env, stdout=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, start_new_session=True,
                                # a session leader's first terminal is its own
                                preexec_fn=lambda: os.close(os.open(slave_name, os.O_RDWR)))
        self.addCleanup(tool.kill)
        return tool, master, slave, mode

    def watch(self, tool, master, on_output):
        """Reads what the tool shows on the terminal until it has ended and all of it is read;
        after each read, and every 50 ms while nothing comes (then with b""), on_output(chunk,
        shown, master) may type or resize. Gives all that was shown."""
        shown = b""
        while True:
            chunk = b""
            if select.select([master], [], [], 0.05)[0]:
                chunk = os.read(master, 4096)
                shown += chunk
            elif tool.poll() is not None:
                return shown
            on_output(chunk, shown, master)

    def run_on_pty(self, args, term="xterm", size=(80, 25), wrapper=(), typed_before=b"",
                   on_output=lambda *_: None):
        """Runs the tool with the pseudo-terminal as its controlling terminal, which must end
        in the mode it began in; gives the exit code, what reached the terminal, what reached
        standard output, and the terminal's two sides."""
        env = {name: value for name, value in os.environ.items() if name != "TERM"}
        if term is not None:
            env["TERM"] = term
        if wrapper:
            # LeakSanitizer cannot run under a tracer; the sanitizer build is traced too.
            env["ASAN_OPTIONS"] = "detect_leaks=0"
        tool, master, slave, mode = self.start_on_pty([*wrapper, TOOL, *args], env, size,
                                                      typed_before)
        shown = self.watch(tool, master, on_output)
        out, _ = tool.communicate(timeout=30)
        self.assertEqual(termios.tcgetattr(master), mode, "the terminal's mode was changed")
        return tool.returncode, shown, out, (master, slave)

    @needs_strace
    def test_asks_the_terminal_nothing_and_waits_for_nothing(self):
        # Through a resize too, after which the terminal was once asked again.
        self.link_to_device("big.adf", "null")
        trace = self.path("trace")
        calls = ("trace=openat,read,readv,pread64,ioctl,poll,ppoll,select,pselect6,epoll_wait,"
                 "epoll_pwait,nanosleep,clock_nanosleep")
        resized = False

        def resize(_, shown, master):
            nonlocal resized
            if not resized and b"Making" in shown:
                fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 40, 0, 0))
                resized = True

        code, shown, _, _ = self.run_on_pty(
            ["big", "40"], wrapper=["strace", "-f", "--seccomp-bpf", "-e", calls, "-o", trace],
            on_output=resize)
        self.assertEqual(code, 0)
        self.assertTrue(resized, "no progress was drawn")
        self.assertIsNone(QUESTION_OR_ABSOLUTE_MOVE.search(shown), shown)
        # Taken from the start of the line, and drawn again for 40 columns.
        self.assertIn(b"\r\x1b[J", shown)
        text = read_text(trace)
        tty = re.search(r'openat\(AT_FDCWD, "/dev/tty", [^)]*\) = (\d+)\n', text)
        self.assertIsNotNone(tty, text)
        fd = tty.group(1)
        # From the opening of the terminal on, which the run keeps open to its end.
        for line in text[tty.end():].split("\n"):
            call = re.match(r"\d+ +(\w+)\((\d*)", line)
            if not call:
                continue
            name, first = call.groups()
            self.assertFalse(name in ("read", "readv", "pread64") and first == fd, line)
            self.assertNotIn(name, ("poll", "ppoll", "select", "pselect6", "epoll_wait",
                                    "epoll_pwait", "nanosleep", "clock_nanosleep"), line)
            self.assertNotIn("TIOCSTI", line)
            self.assertNotIn("FIONREAD", line)

    @needs_strace
    def test_one_system_call_per_record_while_the_line_is_drawn(self):
        # On a terminal the line is drawn and the clock read between passes: nothing of it
        # comes near a call per record.
        trace = self.path("trace")
        code, _, _, _ = self.run_on_pty(["w", "2"], wrapper=["strace", "-o", trace])
        self.assertEqual(code, 0)
        text = read_text(trace)
        calls = [line for line in text.split("\n") if re.match(r"\w+\(", line)]
        drive = re.search(r'open(?:at)?\([^"]*"w\.adf", [^)]*\) = (\d+)', text).group(1)
        file_writes = [line for line in calls if line.startswith(f"write({drive},")]
        self.assertEqual(len(file_writes), 2 * 16384)
        self.assertTrue(all(line.endswith(", 64) = 64") for line in file_writes))
        self.assertLess(len(calls) - len(file_writes), 2 * 1024, "more than a call per block")

    def test_dumb_terminal_gets_plain_lines_and_no_escape_byte(self):
        for term in (None, "", "dumb"):
            with self.subTest(term=term):
                code, shown, out, _ = self.run_on_pty(["work", "1"], term=term)
                self.assertEqual((code, out), (0, b""))
                self.assertNotIn(b"\x1b", shown)
                self.assertEqual(shown.decode().split("\r\n"),
                                 BANNER + [report("work.adf", "1"), ""])

    def keys_for_the_shell(self, slave):
        """What the shell would read next, in raw mode so that no line end is waited for."""
        mode = termios.tcgetattr(slave)
        tty.setraw(slave, termios.TCSANOW)
        self.addCleanup(termios.tcsetattr, slave, termios.TCSANOW, mode)
        self.assertTrue(select.select([slave], [], [], 5)[0], "no key came back")
        return os.read(slave, 100)

    def test_keys_typed_before_and_during_the_run_reach_the_shell_as_typed(self):
        # Enter included: echoed during the fill, it would move the terminal's cursor under the
        # tool's feet; nothing reads the keys, on any kernel.
        self.link_to_device("big.adf", "null")
        typed = False

        def type_during_the_fill(_, shown, master):
            nonlocal typed
            if not typed and b"%" in shown:
                os.write(master, b"pwd\r")
                typed = True

        code, shown, out, (_, slave) = self.run_on_pty(["big", "1000"], typed_before=b"ls\r",
                                                       on_output=type_during_the_fill)
        self.assertEqual((code, out), (0, b""))
        self.assertTrue(typed, "no progress was drawn")
        self.assertNotIn(b"pwd", shown)
        self.assertTrue(shown.rstrip(b"\r\n").endswith(report("big.adf", "1000").encode()),
                        shown[-200:])
        # As the shell reads them: the terminal took each carriage return as a line end.
        self.assertEqual(self.keys_for_the_shell(slave), b"ls\npwd\n")


class Terminal:
    """A tmux pane of a fixed size, read back as the screen a user would see."""

    def __init__(self, test, columns, rows):
        self.test = test
        self.control = tempfile.mkdtemp(prefix="pane-", dir=test.dir)
        self.socket = os.path.join(self.control, "tmux.sock")
        self.columns, self.rows = columns, rows
        test.addCleanup(self.end)

    def end(self):
        """Ends the pane and waits for its programs to go: a shell writes its history as it
        ends, which must not come after the test's folder was removed, or the folder stays."""
        panes = subprocess.run(["tmux", "-S", self.socket, "list-panes", "-a", "-F",
                                "#{pane_pid}"], capture_output=True, text=True).stdout.split()
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        wait_until(lambda: [pid for pid in panes if os.path.exists(f"/proc/{pid}")],
                   lambda running: not running, 20)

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

    def start_shell(self, shell="bash"):
        """Starts an interactive shell in the pane, bash or dash, as a user's own."""
        sanitizers = " ".join(f"{name}='{value}'" for name, value in sanitizer_settings().items())
        self.tmux("new-session", "-d", "-s", "t", "-x", str(self.columns), "-y", str(self.rows),
                  f"env -i PATH=/usr/bin:/bin TERM=xterm PS1='$ ' HOME='{self.control}' "
                  f"HISTFILE='{self.control}/history' {sanitizers} {SHELLS[shell]}")

    def type(self, line, ahead=False):
        """Types the line and Enter once the shell shows its prompt, settled; typed ahead, while
        the shell runs a command, at once."""
        if not ahead:
            self.wait_for_screen(lambda rows, cursor: at_prompt(rows, cursor, "$ "),
                                 "the shell's prompt")
        self.tmux("send-keys", "-t", "t", "-l", line)
        self.tmux("send-keys", "-t", "t", "Enter")

    def wait_for_screen(self, done, what, seconds=60, settle=True, while_running=False):
        """Reads the screen and its cursor until they settle with done(rows, cursor) holding;
        gives those rows. While a run goes on, the seconds count from its last progress (the
        processor time of the runs in the test's folder)."""
        settled = wait_until(self.snapshot, lambda seen: done(*seen), seconds, settle=settle,
                             progress=self.progress if while_running else None)
        if settled is None:
            self.test.fail(f"the pane never showed {what}:\n" + "\n".join(self.screen()))
        return settled[0]

    def progress(self):
        """What grows while a run in the test's folder goes on."""
        return cpu_time_in(self.test.dir)

    def start_fill_in_shell(self, args, first="", shell="bash"):
        """Starts an interactive shell in the pane and, after the commands first, a fill of
        NAME SIZE there from the top of a cleared screen; waits until its progress line shows
        and gives the rows."""
        self.start_shell(shell=shell)
        self.type(f"cd '{self.test.dir}'; clear; {first}'{TOOL}' {' '.join(args)}")
        return self.wait_for_screen(
            lambda rows, _: any(progress_percent(r, args[0] + ".adf") is not None for r in rows),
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
        text = wait_for_text(rc, STALLED_SECONDS, progress=self.progress)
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

    def tool_pid(self):
        """The process of the shell's job in the pane: the tool that it started."""
        shell = self.tmux("display", "-p", "-t", "t", "#{pane_pid}").decode().strip()
        return int(subprocess.run(["pgrep", "-P", shell], capture_output=True,
                                  check=True).stdout.split()[0])

    def snapshot(self):
        """The pane's rows and its cursor, read by one tmux command so that they belong
        together."""
        text = self.tmux("capture-pane", "-p", "-t", "t", ";",
                         "display", "-p", "-t", "t", "#{cursor_x} #{cursor_y}").decode()
        *rows, position, _ = text.split("\n")
        x, y = position.split()
        return tuple((rows + [""] * self.rows)[:self.rows]), (int(x), int(y))


def report_rows(name, size, columns):
    """The rows of a pane that show the report wrapped at its width: it keeps no blank at a
    row's end."""
    line = report(name + ".adf", size)
    return [line[i:i + columns].rstrip() for i in range(0, len(line), columns)]


# Runs in a tmux pane from where the setup left the cursor: (name, the pane's columns and rows,
# the setup printed before the run, the command line, the terminal's mode set with stty before
# it, the exit code, the whole screen afterwards and the cursor). Every text begins at column 0
# after a line end, so the pane ends as the PC's screen would, whatever row the run began on.
CLEAR = r"\033[H\033[2J"
NAME_80 = "n" * 46  # a name whose report takes exactly 80 characters
REPORT_80 = report(NAME_80 + ".adf", "1")


def at(row, column):
    return CLEAR + rf"\033[{row + 1};{column + 1}H"


def scrolled(rows):
    return CLEAR + "".join(rf"line{i}\n" for i in range(rows - 1)) + "prompt$ "


TERMINAL_STARTS = [
    ("from the top of a cleared screen", (80, 25), CLEAR, ["work", "1"], "", 0,
     BANNER + [report("work.adf", "1")] + [""] * 20, (0, 5)),
    # The tool's own carriage returns bring each line back to column 0.
    ("without onlcr", (80, 25), CLEAR, ["work", "1"], "-onlcr", 0,
     BANNER + [report("work.adf", "1")] + [""] * 20, (0, 5)),
    ("the usage line from the middle", (80, 25), at(10, 40), [], "", 2,
     [""] * 12 + BANNER[2:] + [USAGE] + [""] * 10, (0, 15)),
    ("rows past one hundred", (80, 120), at(104, 0), ["work", "1"], "", 0,
     [""] * 104 + BANNER + [report("work.adf", "1")] + [""] * 11, (0, 109)),
    ("every line scrolls from the bottom row", (80, 25), scrolled(25), ["w", "1"], "", 0,
     [f"line{i}" for i in range(5, 24)] + ["prompt$"] + BANNER[1:] + [report("w.adf", "1"), ""],
     (0, 24)),
    ("every line scrolls from the bottom row of 40", (120, 40), scrolled(40), ["w", "1"], "", 0,
     [f"line{i}" for i in range(5, 39)] + ["prompt$"] + BANNER[1:] + [report("w.adf", "1"), ""],
     (0, 39)),
    ("an 80-character report at 100 columns", (100, 25), CLEAR, [NAME_80, "1"], "", 0,
     BANNER + [REPORT_80] + [""] * 20, (0, 6)),
    ("an 80-character report at 60 columns", (60, 25), CLEAR, [NAME_80, "1"], "", 0,
     BANNER + [REPORT_80[:60], REPORT_80[60:]] + [""] * 19, (0, 6)),
]


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TerminalScreenTest(WorkFolder):
    def test_screen_after_a_run_from_where_the_cursor_was(self):
        for name, size, setup, args, stty, code, screen, cursor in TERMINAL_STARTS:
            with self.subTest(name):
                terminal = Terminal(self, *size)
                self.assertEqual(terminal.exit_code(terminal.start(setup, args, stty=stty)), code)
                self.assertEqual(terminal.screen(), screen)
                self.assertEqual(terminal.cursor(), cursor)
                terminal.tmux("kill-server")
                if args:
                    os.remove(self.path(args[0] + ".adf"))

    def test_terminal_mode_is_as_it_was(self):
        for stty in ("", "-echo icanon"):
            with self.subTest(stty=stty):
                terminal = Terminal(self, 80, 25)
                self.assertEqual(terminal.run(CLEAR, ["work", "1"]), 0)
                before, after = terminal.modes()
                self.assertEqual(after, before)
                terminal.tmux("kill-server")

    def test_text_comes_in_the_default_colours(self):
        terminal = Terminal(self, 80, 25)
        # Red on blue, and bold, as a prompt or a program before it may have left them.
        self.assertEqual(terminal.run(CLEAR + r"\033[1;31;44m", ["work", "1"]), 0)
        self.assertEqual(terminal.screen(colours=True)[2:5],
                         BANNER[2:] + [report("work.adf", "1")])

    def test_background_run_gets_plain_lines_and_is_not_stopped(self):
        terminal = Terminal(self, 80, 25)
        self.assertEqual(terminal.run_in_background(["work", "1"]), 0)
        screen = "\n".join(terminal.screen())
        self.assertIn("\n".join(BANNER[2:] + [report("work.adf", "1")]), screen)
        self.assertNotIn("Making", screen)
        self.assertEqual(os.path.getsize(self.path("work.adf")), MIB)

    def test_redirected_output_catches_nothing_and_bytes_show_as_glyphs(self):
        terminal = Terminal(self, 80, 25)
        self.assertEqual(terminal.run(CLEAR, ["a\tb\x01\x1b", "1"], "> out 2>&1"), 0)
        self.assertEqual(terminal.screen()[4], report("a○b☺←.adf", "1"))
        self.assertEqual(os.path.getsize(self.path("out")), 0)


def progress_percent(row, file_name):
    """The percentage that a progress row shows, or None where the row is not one."""
    shown = progress_line(re.escape(file_name)).fullmatch(row)
    return int(shown["percent"]) if shown else None


class ProgressTest(WorkFolder):
    """Long fills that need no disk: the drive file is a link to a null device."""

    def setUp(self):
        super().setUp()
        self.link_to_device("big.adf", "null")

    @unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
    def test_banner_and_rising_percentage_then_only_the_report(self):
        terminal = Terminal(self, 80, 25)
        rc = terminal.start(CLEAR, ["big", "400"])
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
        self.link_to_device(name + ".adf", "null")
        terminal = Terminal(self, 20, 10)
        rc = terminal.start(CLEAR, [name, "400"])
        seen = []

        # The banner takes seven rows of 20 columns.
        def during(rows, cursor):
            match = cut_progress_line(rows[7], name + ".adf", 20)
            if match and cursor == (0, 7):
                seen.append(int(match["percent"]))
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
        text = wait_for_text(log, STALLED_SECONDS, progress=lambda: cpu_time_in(self.dir))
        self.assertIsNone(tool.poll(), "the fill ended before the log was read")
        self.assertEqual(text, "\n".join(BANNER) + "\n")


def watch_figures(terminal, name, running, enough, draws=None):
    """Reads the pane while the fill of NAME.adf goes on, until enough(changes) holds or
    running() no longer does; gives the changes of the time left that the progress line showed:
    the match of each whole draw (the cursor back where the line begins) whose time left differs
    from the one before. Every whole draw read goes to draws, with the moment it was read."""
    changes = []
    deadline = time.monotonic() + LONG_FILL_SECONDS
    while not enough(changes) and running() and time.monotonic() < deadline:
        rows, (column, row) = terminal.snapshot()
        shown = None if column else cut_progress_line(rows[row], name + ".adf", terminal.columns)
        if shown and draws is not None:
            draws.append((time.monotonic(), shown))
        left = seconds_left(shown)
        if left is not None and (not changes or seconds_left(changes[-1]) != left):
            changes.append(shown)
        time.sleep(0.05)
    return changes


# The seconds of percentages that a time left is judged against: about the tool's own window.
JUDGED_OVER = 7


def pace_before(draws, moment):
    """The percent a second that the draws show over the seconds before the moment, and the
    percentage then; None while they cover too little of them."""
    window = [(t, int(shown["percent"])) for t, shown in draws if moment - JUDGED_OVER <= t <= moment]
    (first, from_percent), (last, percent) = window[0], window[-1]
    if last - first < JUDGED_OVER - 1 or percent == from_percent:
        return None
    return (percent - from_percent) / (last - first), percent


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class RateTest(WorkFolder):
    """Fills long enough for the progress line to give the rate and the time left: a link to
    /dev/null, at the speed of the system's writes alone."""

    def test_rate_and_a_decreasing_time_left_then_the_report_alone(self):
        # At 40 columns a name of 40 letters is cut so that the time left still shows, and the
        # rate is left out.
        for columns, name in ((80, "big"), (40, "abcdefghijklmnopqrstuvwxyzabcdefghijklmn")):
            with self.subTest(columns=columns):
                self.fill_with_figures(columns, name)

    def fill_with_figures(self, columns, name):
        self.link_to_device(name + ".adf", "null")
        terminal = Terminal(self, columns, 25)
        rc = terminal.start(CLEAR, [name, "3000"])
        draws = []
        judged = []

        # Each change of the time left once the percentages cover the seconds before it, judged
        # against the pace that they show: the fill's own, however fast the machine is.
        def enough(changes):
            if changes and changes[-1] not in (change for change, _ in judged):
                moment = draws[-1][0]
                measured = pace_before(draws, moment)
                if measured:
                    pace, percent = measured
                    judged.append((changes[-1], (100 - percent) / pace))
            return len(judged) >= 3

        changes = watch_figures(terminal, name, lambda: not os.path.exists(rc), enough, draws)
        self.assertGreaterEqual(len(changes), 2, f"the time left was not seen to change: "
                                f"{[c[0] for c in changes]}")
        for change in changes:
            # Where the row has room for it, the rate comes before the time left.
            self.assertEqual(change["rate"] is not None, columns == 80, change[0])
        self.assertTrue(judged, "the fill ended before a time left could be judged")
        # Drawn at most once a second and shown in whole seconds.
        for change, expected in judged:
            self.assertLess(abs(seconds_left(change) - expected), expected / 4 + 2,
                            (change[0], expected))
        self.assertEqual(terminal.exit_code(rc), 0)
        rows, cursor = terminal.snapshot()
        wrapped = report_rows(name, "3000", columns)
        at = rows.index(wrapped[0])
        self.assertEqual(list(rows[at:at + len(wrapped)]), wrapped)
        self.assertEqual(set(rows[at + len(wrapped):]), {""}, rows)
        # A line that fills its last row wraps, and its line end moves on a row more.
        self.assertEqual(cursor, (0, at + len(report(name + ".adf", "3000")) // columns + 1))
        self.assertTrue("".join(rows[:at]).endswith("MIT License."), rows)
        terminal.tmux("kill-server")
        os.remove(self.path(name + ".adf"))


# A fill that the test holds to a pace of its own until it has looked, and then lets end.
HELD_FILL = ["big", "400"]
HELD_PACE = 2 * MIB
# What a run writes at most between two looks, and what it may have written besides, waiting in
# the FIFO or taken with the reader's last read.
LOOK = 64 * 1024
SLACK = 64 * 1024 + 16 * 1024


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
    """The window resized during a long fill (a link to a null device): the screen must end with
    the banner as the terminal now shows it, the report right below it at the new width, and
    nothing else changed."""

    def test_resized_window(self):
        for name, size, new_size, lines in RESIZES:
            with self.subTest(name):
                self.resize_during_fill(size, new_size, lines)

    def resize_during_fill(self, size, new_size, lines):
        if not os.path.lexists(self.path("big.adf")):
            self.link_to_device("big.adf", "null")
        terminal = Terminal(self, *size)
        setup = CLEAR + "".join(rf"line{i}\n" for i in range(lines))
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
        self.link_to_device("big.adf", "null")
        terminal = Terminal(self, 80, 25)
        terminal.start_fill_in_shell(["big", "6000"])
        terminal.tmux("resize-window", "-t", "t", "-x", "60", "-y", "25")
        terminal.rows = 25
        terminal.wait_for_screen(lambda rows, _: any(cut_progress_line(r, "big.adf", 60)
                                                     for r in rows),
                                 "the progress line at 60 columns", settle=False)
        terminal.tmux("send-keys", "-t", "t", "C-z")
        terminal.wait_for_screen(lambda rows, _: any("Stopped" in r for r in rows), "the stop")
        # A job that stops ends `wait` too, with 128 and the signal (150 for SIGTTOU); a bare
        # `wait` would give 0 for it.
        terminal.type("bg; wait $!; echo $? > status")
        self.assertEqual(wait_for_text(self.path("status"), STALLED_SECONDS,
                                       progress=terminal.progress), "0\n")
        terminal.tmux("kill-server")

    def test_followed_at_the_next_look(self):
        # On a fill at 2 MiB/s, whose percentage moves every 160 s, a resize is followed at the
        # next look, 64 KiB on, not when the line would next change: soon after the line shows
        # (before the figures, on a machine that is not too busy) and once the figures show. The
        # run is let write a few looks' worth after the resize, then held, so that the pane
        # shows what it drew by then.
        name = "abcdefghijklmnopqrstuvwxyzabcd"
        reader = PacedReader(self, self.path(name + ".adf"), HELD_PACE)
        terminal = Terminal(self, 80, 25)
        terminal.start_fill_in_shell([name, "32767"])
        for width, figures in ((40, False), (60, True)):
            if figures:
                terminal.wait_for_screen(lambda rows, _: any(r.endswith(" left") for r in rows),
                                         "the figures", settle=False)
            reader.hold(3 * LOOK)
            terminal.tmux("resize-window", "-t", "t", "-x", str(width), "-y", "25")
            terminal.columns = width
            rows = terminal.wait_for_screen(
                lambda rows, cursor: cursor[0] == 0 and
                cut_progress_line(rows[cursor[1]], name + ".adf", width),
                f"the line drawn for {width} columns")
            if figures:
                self.assertTrue(any(r.endswith(" left") for r in rows), rows)
            reader.release()
        terminal.tmux("kill-server")

    def test_narrowed_with_a_long_name(self):
        # tmux rewraps the line drawn for 80 columns; the tool clears from the line's start
        # downward and draws it again, cut for the new width as for a run at that width from the
        # start (the name with "~", then the percentage), so that while the fill goes on nothing
        # of the old line is left below it. The report then wraps at the new width.
        name = "abcdefghijklmnopqrstuvwxyzabcd"
        self.link_to_device(name + ".adf", "null")
        for width in (40, 30):
            with self.subTest(width=width):
                self.narrow_during_fill(name, width)

    def narrow_during_fill(self, name, width):
        terminal = Terminal(self, 80, 25)
        rc = terminal.start(CLEAR, [name, "4000"])
        terminal.wait_for_screen(lambda rows, _: progress_percent(rows[4], name + ".adf")
                                 is not None, "the progress line", settle=False)
        terminal.tmux("resize-window", "-t", "t", "-x", str(width), "-y", "25")
        terminal.columns = width
        # Until the tool draws again, the pane shows its own cut of the line drawn for 80
        # columns, which has no "~".
        seen = wait_until(terminal.snapshot,
                          lambda seen: seen[1][0] == 0 and
                          cut_progress_line(seen[0][seen[1][1]], name + ".adf", width), 60)
        if seen is None:
            self.fail(f"the pane never showed the line drawn for {width} columns:\n" +
                      "\n".join(terminal.screen()))
        rows, (_, at) = seen
        self.assertFalse(os.path.exists(rc), "the fill ended before the screen was read")
        self.assertTrue("".join(rows[:at]).endswith("MIT License."), rows)
        self.assertEqual(set(rows[at + 1:]), {""}, rows)
        self.assertEqual(terminal.exit_code(rc), 0)
        rows, _ = terminal.snapshot()
        wrapped = report_rows(name, "4000", width)
        at = rows.index(wrapped[0])
        self.assertEqual(list(rows[at:at + len(wrapped)]), wrapped)
        self.assertFalse(any(r.startswith("Making") for r in rows), rows)
        terminal.tmux("kill-server")


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class StopTest(WorkFolder):
    def test_stopped_and_brought_back(self):
        # Ctrl-Z, then fg: while the run is stopped the shell has the terminal in the mode it
        # was in, echo included, and no progress line is left; back in the foreground the run
        # goes on below what the shell wrote, and ends as any run. At 40 columns the report
        # takes two rows, the second below the first, never over what the shell wrote. Keys
        # typed after fg wait for the shell, as during any fill. The fill is held to a slow
        # pace until the test has looked, so that it cannot end before, however fast the disk.
        for shell, columns, type_after_fg in (("bash", 80, False), ("dash", 80, False),
                                              ("bash", 40, False), ("bash", 80, True)):
            with self.subTest(shell=shell, columns=columns, type_after_fg=type_after_fg):
                try:
                    self.stop_and_bring_back(shell, columns, type_after_fg)
                finally:
                    for name in ("after", "before", "stopped", "big.adf"):
                        if os.path.lexists(self.path(name)):
                            os.remove(self.path(name))

    def stop_and_bring_back(self, shell, columns, type_after_fg):
        reader = PacedReader(self, self.path("big.adf"), HELD_PACE)
        terminal = Terminal(self, columns, 25)
        terminal.start_fill_in_shell(HELD_FILL, first="stty -g > before; ", shell=shell)
        terminal.tmux("send-keys", "-t", "t", "C-z")
        rows = terminal.wait_for_screen(lambda rows, _: any("Stopped" in r for r in rows),
                                        "the stop")
        self.assertFalse(any(r.startswith("Making") for r in rows), rows)
        stopped = [r for r in rows if "Stopped" in r]
        self.bring_back(terminal, reader, "stty -g > stopped; fg")
        keys = "echo typed"
        if type_after_fg:
            reader.release()
            self.type_during_the_fill(terminal, keys)
        reader.unleash()
        line = report("big.adf", HELD_FILL[1])
        wrapped = [line[i:i + columns] for i in range(0, len(line), columns)]
        # The run has ended once the shell shows its prompt below the line that typed fg, after
        # it has run the line typed during the fill.
        shell_rows = [f"$ {keys}", "typed", "$"] if type_after_fg else ["$"]
        rows = terminal.wait_for_screen(
            lambda rows, _: [r for r in rows if r][-len(shell_rows):] == shell_rows and
            any(r.endswith("; fg") for r in rows), "the prompt after the run",
            seconds=STALLED_SECONDS, while_running=True)
        terminal.type("stty -g > after")
        self.assertEqual(wait_for_text(self.path("after"), STALLED_SECONDS),
                         read_text(self.path("before")))
        self.assertEqual(read_text(self.path("stopped")), read_text(self.path("before")))
        self.assertIn(wrapped[0], rows)
        at = rows.index(wrapped[0])
        self.assertEqual(list(rows[at:at + len(wrapped)]), wrapped)
        self.assertEqual(list(rows[at + len(wrapped):at + len(wrapped) + len(shell_rows)]),
                         shell_rows, rows)
        self.assertEqual("".join(rows[:at]).count("Stopped"), 1, rows)
        self.assertEqual([r for r in rows[:at] if "Stopped" in r], stopped, rows)
        # fg shows the job's command, on as many rows as it takes (the pane keeps no blank at a
        # row's end), and the run goes on from the row below it.
        typed = next(i for i, r in enumerate(rows) if r.endswith("; fg"))
        self.assertTrue("".join(rows[typed + 1:at]).replace(" ", "").endswith("big400"), rows)
        self.assertFalse(any(r.startswith("Making") for r in rows), rows)
        terminal.tmux("kill-server")

    def bring_back(self, terminal, reader, line):
        """Types the line, which ends with fg, and once the shell has shown the job's command
        lets the run write a few looks' worth, then holds it: the progress line must then stand
        in the row below that command, on a fill whose percentage moves only every 4 MiB,
        whatever else changed. Until then the run is held, so that a run that goes on in the
        background has no look left to take when fg continues it."""
        reader.hold(0)
        command = "".join(HELD_FILL)

        def typed_at(rows):
            typed = [i for i, r in enumerate(rows) if r.endswith("$ " + line)]
            return typed[-1] if typed else None

        terminal.type(line)
        terminal.wait_for_screen(
            lambda rows, _: typed_at(rows) is not None and
            command in "".join(rows[typed_at(rows) + 1:]).replace(" ", ""),
            "the job's command", settle=False)
        reader.hold(3 * LOOK)

        def drawn_below_fg(rows, cursor):
            column, row = cursor
            return (column == 0 and row > typed_at(rows) + 1 and
                    progress_percent(rows[row], "big.adf") is not None)

        terminal.wait_for_screen(drawn_below_fg, "the progress row right after fg")

    def test_stopped_and_continued_from_outside(self):
        # kill -STOP, then kill -CONT from outside the shell: the shell has taken the terminal
        # and shows its prompt, and the run goes on in the background, drawing nothing there;
        # brought back with fg it takes its line up again, and ends as any run. Left in the
        # background, it ends with the report as a plain line below the prompt's row.
        for brought_back in (True, False):
            with self.subTest(brought_back=brought_back):
                try:
                    self.continue_from_outside(brought_back)
                finally:
                    os.remove(self.path("big.adf"))

    def continue_from_outside(self, brought_back):
        reader = PacedReader(self, self.path("big.adf"), HELD_PACE)
        terminal = Terminal(self, 80, 25)
        terminal.start_fill_in_shell(HELD_FILL)
        tool = terminal.tool_pid()
        os.kill(tool, signal.SIGSTOP)
        stopped = terminal.wait_for_screen(
            lambda rows, cursor: any("Stopped" in r for r in rows) and
            at_prompt(rows, cursor, "$ "), "the stop and the prompt")
        stopped_at = terminal.cursor()
        written = reader.written()
        os.kill(tool, signal.SIGCONT)
        # Once the run has gone past a change of its percentage (every 4 MiB) and a new estimate
        # (every second), which it would have drawn in the foreground, the screen is the shell's
        # as it was.
        self.assertIsNotNone(wait_until(reader.written, lambda w: w > written + 4 * MIB + SLACK,
                                        20, settle=False), "the run did not go on")
        self.assertEqual(terminal.snapshot(), (stopped, stopped_at))
        prompt_row = stopped_at[1]
        line = report("big.adf", HELD_FILL[1])
        if brought_back:
            self.bring_back(terminal, reader, "fg")
        reader.unleash()
        rows = terminal.wait_for_screen(
            lambda rows, cursor: line in rows and at_prompt(rows, cursor, "$ ") if brought_back
            else line in rows, "the report", seconds=STALLED_SECONDS, while_running=True)
        at = rows.index(line)
        if brought_back:
            # fg shows the job's command on the rows below the prompt, and the report takes the
            # progress line's row right below them.
            self.assertTrue("".join(rows[prompt_row + 1:at]).replace(" ", "").endswith("big400"),
                            rows)
            self.assertEqual(rows[at + 1], "$", rows)
        else:
            self.assertEqual(list(rows[:prompt_row + 1]), list(stopped[:prompt_row + 1]))
            self.assertEqual(at, prompt_row + 1, rows)
        self.assertFalse(any(r.startswith("Making") for r in rows[prompt_row:]), rows)
        terminal.tmux("kill-server")

    def type_during_the_fill(self, terminal, keys):
        """Types the keys and Enter while the fill goes on; once it has drawn a higher
        percentage, the progress row is all that changed on the screen."""
        def progress(rows):
            return [i for i, row in enumerate(rows) if progress_percent(row, "big.adf") is not None]

        before = terminal.wait_for_screen(lambda rows, _: progress(rows), "the fill going on")
        (at,) = progress(before)
        percent = progress_percent(before[at], "big.adf")

        def others(rows):
            return rows[:at] + rows[at + 1:]

        def drawn_again(rows, _):
            shown = progress_percent(rows[at], "big.adf")
            return shown is None or shown > percent or others(rows) != others(before)

        terminal.type(keys, ahead=True)
        after = terminal.wait_for_screen(drawn_again, "a higher percentage", while_running=True)
        self.assertEqual(progress(after), [at], after)
        self.assertEqual(others(after), others(before), after)

    def test_sent_on_with_bg_leaves_the_shells_row(self):
        # The run goes on as plain lines from a new line, below the prompt that the shell
        # showed after bg: that row is the shell's, and stays as it is. The shell takes a
        # second over each prompt, as a user's may that shows more in it, and the run goes on
        # meanwhile.
        self.link_to_device("big.adf", "null")
        terminal = Terminal(self, 80, 25)
        terminal.start_fill_in_shell(["big", "2000"], first="PROMPT_COMMAND='sleep 1'; ")
        terminal.tmux("send-keys", "-t", "t", "C-z")
        terminal.wait_for_screen(lambda rows, _: any("Stopped" in r for r in rows), "the stop")
        terminal.type("bg")
        line = report("big.adf", "2000")
        rows = terminal.wait_for_screen(lambda rows, _: line in rows, "the report",
                                        seconds=STALLED_SECONDS, while_running=True)
        at = rows.index(line)
        self.assertEqual(list(rows[:4]), BANNER)
        self.assertEqual(rows[at - 3], "$ bg", rows)
        self.assertTrue(rows[at - 2].endswith("big 2000 &"), rows)
        self.assertEqual(rows[at - 1], "$", rows)
        self.assertEqual(set(rows[at + 1:]), {""}, rows)
        terminal.tmux("kill-server")


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TypeAheadTest(WorkFolder):
    def test_keys_typed_while_the_tool_starts_run_after_it(self):
        terminal = Terminal(self, 80, 25)
        terminal.start_shell()
        terminal.type(f"cd '{self.dir}'; clear; sleep 1; '{TOOL}' work 1")
        terminal.type("echo typed-ahead", ahead=True)
        rows = terminal.wait_for_screen(lambda rows, _: "typed-ahead" in rows, "the typed line's output")
        report_row = rows.index(report("work.adf", "1"))
        self.assertEqual(list(rows[report_row - 3:report_row]), BANNER[1:])
        self.assertIn("$ echo typed-ahead", rows[report_row + 1:])
        self.assertEqual(os.path.getsize(self.path("work.adf")), MIB)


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

    def assert_ended_by(self, terminal, reason, status):
        """The screen ends with the banner and the failure line, the shell sees status, the
        terminal's mode is as it was, and the folder holds nothing but what the shell wrote."""
        terminal.wait_for_screen(lambda rows, _: "$" in rows[5:7], "the prompt again")
        terminal.type("echo $? > status; stty -g > after")
        self.assertEqual(wait_for_text(self.path("status"), STALLED_SECONDS), f"{status}\n")
        rows = terminal.screen()
        self.assertEqual(rows[:5], BANNER + [failure("big.adf", reason)])
        # The shell writes "after" once "status" is written: wait for it as well.
        self.assertEqual(wait_for_text(self.path("after"), STALLED_SECONDS),
                         read_text(self.path("before")))
        self.assertEqual(self.files_left(), ["after", "before", "status"])

    def test_ctrl_c(self):
        terminal = self.start_fill()
        terminal.tmux("send-keys", "-t", "t", "C-c")
        self.assert_ended_by(terminal, "Interrupt", 130)

    def wait_for_the_time_left(self, terminal):
        """Waits until the progress line gives the time left, which makes it longer than the
        failure line."""
        tool = terminal.tool_pid()
        changes = watch_figures(terminal, "big", lambda: os.path.exists(f"/proc/{tool}"),
                                lambda changes: changes)
        self.assertTrue(changes, "the time left never showed:\n" + "\n".join(terminal.screen()))
        self.assertGreater(len(changes[0][0]), len(failure("big.adf", "Interrupt")))

    def test_ctrl_c_late_in_the_fill(self):
        terminal = self.start_fill()
        self.wait_for_the_time_left(terminal)
        terminal.tmux("send-keys", "-t", "t", "C-c")
        self.assert_ended_by(terminal, "Interrupt", 130)

    @unittest.skipUnless(shutil.which("prlimit"), "prlimit is not installed (util-linux)")
    def test_failure_late_in_the_fill(self):
        # The file-size limit, set on the running tool at the size that the file has reached,
        # refuses the next write.
        terminal = self.start_fill()
        self.wait_for_the_time_left(terminal)
        size = os.path.getsize(self.path("big.adf"))
        subprocess.run(["prlimit", "--pid", str(terminal.tool_pid()), f"--fsize={size}"],
                       check=True)
        self.assert_ended_by(terminal, "File too large", 1)

    def test_signals_from_outside(self):
        for signal_number, reason in ((signal.SIGTERM, "Terminated"), (signal.SIGHUP, "Hangup")):
            with self.subTest(signal=signal_number.name):
                terminal = self.start_fill()
                os.kill(terminal.tool_pid(), signal_number)
                self.assert_ended_by(terminal, reason, 128 + signal_number)
                terminal.tmux("kill-server")
                for name in ("after", "before", "status"):
                    os.remove(self.path(name))

    def test_closed_terminal(self):
        terminal = self.start_fill()
        pid = terminal.tool_pid()
        terminal.tmux("kill-server")
        self.assertIsNotNone(wait_until(lambda: os.path.exists(f"/proc/{pid}"),
                                        lambda running: not running, 20), "the tool went on")
        self.assertEqual(self.files_left(), ["before"])


def process_state(pid):
    """The state letter of /proc's stat: T for a process stopped."""
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class SlowFillTest(WorkFolder):
    """The largest drive, on a disk that takes 2 MiB a second: a pass of the 1,024 is 32 MiB,
    16 s at that pace, and everything the fill watches is looked at every 64 KiB (31 ms). The
    signals are sent to the tool itself, as the terminal sends Ctrl-C and Ctrl-Z, so that the
    moment they were sent is known; what the tool wrote after it is measured at the FIFO."""

    PACE = 2 * MIB
    SIZE = 32767
    # A stop or an interruption is taken at the next 64 KiB; the reader may have taken a few KiB
    # more between the measure and the signal.
    AFTER_A_SIGNAL = 64 * 1024 + 16 * 1024

    def test_answers_at_once_and_its_figures_hold_after_a_stop(self):
        # Ctrl-Z and fg in an interactive shell; kill -STOP and kill -CONT where no shell takes
        # the terminal meanwhile (sh running a script), so that the run goes on in the
        # foreground.
        for stop in ("ctrl-z", "kill"):
            with self.subTest(stop=stop):
                try:
                    self.stop_during_a_slow_fill(stop)
                finally:
                    if os.path.lexists(self.path("big.adf")):
                        os.remove(self.path("big.adf"))

    def stop_during_a_slow_fill(self, stop):
        reader = PacedReader(self, self.path("big.adf"), self.PACE)
        terminal = Terminal(self, 80, 25)
        if stop == "ctrl-z":
            terminal.start_fill_in_shell(["big", str(self.SIZE)])
        else:
            terminal.start(CLEAR, ["big", str(self.SIZE)])
        line_seen = time.monotonic()
        tool = terminal.tool_pid()
        self.assertLessEqual(self.figures_within(terminal, 10) - line_seen, 3)

        # Ctrl-Z: the tool stops itself within the next 64 KiB, and the shell says so; SIGSTOP
        # stops it at once.
        before = reader.written()
        os.kill(tool, signal.SIGTSTP if stop == "ctrl-z" else signal.SIGSTOP)
        self.assertIsNotNone(wait_until(lambda: process_state(tool), lambda s: s == "T", 20),
                             "the tool never stopped")
        self.assertLessEqual(reader.written() - before, self.AFTER_A_SIGNAL)
        if stop == "ctrl-z":
            terminal.wait_for_screen(lambda rows, _: any("Stopped" in r for r in rows),
                                     "the stop")
        time.sleep(15)
        # The figures stay through the stop: the first draw after the continue, a look or two
        # on, has them, which the test reads while the run is held after those looks.
        reader.hold(3 * LOOK)
        if stop == "ctrl-z":
            terminal.type("fg")
        else:
            os.kill(tool, signal.SIGCONT)
        continued = time.monotonic()
        terminal.wait_for_screen(
            lambda rows, cursor: cursor[0] == 0 and seconds_left(
                progress_line(r"big\.adf").fullmatch(rows[cursor[1]])) is not None and
            (stop == "kill" or cursor[1] > max(i for i, r in enumerate(rows) if r == "$ fg")),
            "the figures right after the continue")
        reader.release()
        # 3 s on, the time left is within a quarter of what the pace that the reader measured
        # meanwhile leaves.
        time.sleep(max(0, continued + 3 - time.monotonic()))
        shown = self.figures_within(terminal, 5, value=True)
        truth = (self.SIZE * MIB - reader.written()) / reader.rate(continued + 0.5)
        self.assertLess(abs(seconds_left(shown) - truth), truth / 4, (shown[0], truth))

        # Ctrl-C: the file is closed within the next 64 KiB, and taken back.
        before = reader.written()
        os.kill(tool, signal.SIGINT)
        self.assertTrue(reader.ended.wait(20), "the tool never closed the file")
        self.assertLessEqual(reader.read - before, self.AFTER_A_SIGNAL)
        terminal.wait_for_screen(
            lambda rows, _: failure("big.adf", "Interrupt") in rows, "the failure line")
        self.assertFalse(os.path.exists(self.path("big.adf")))
        terminal.tmux("kill-server")

    def figures_within(self, terminal, seconds, after=0.0, value=False):
        """Waits until the progress line shows the rate and the time left, in a draw read after
        the moment given; gives the moment it was seen, or with value the line's match."""
        line = progress_line(r"big\.adf")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            rows, (column, row) = terminal.snapshot()
            seen = time.monotonic()
            shown = line.fullmatch(rows[row]) if column == 0 else None
            if seen > after and shown and shown["rate"] and seconds_left(shown) is not None:
                return shown if value else seen
            time.sleep(0.05)
        self.fail("the figures never showed:\n" + "\n".join(terminal.screen()))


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

    def test_signal_after_the_last_write_keeps_the_file(self):
        # Standard output is a pipe with room for the banner alone, so that the tool waits to
        # show its report once the file is whole and closed; the signal comes then. The file is
        # kept and reported, and the tool ends by the signal.
        reader, writer = os.pipe()
        self.addCleanup(os.close, reader)
        fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 4096)
        banner = ("\n".join(BANNER) + "\n").encode()
        os.write(writer, b"#" * (4096 - len(banner)))
        tool = subprocess.Popen([TOOL, "work", "1"], cwd=self.dir, stdout=writer,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        os.close(writer)
        self.addCleanup(tool.kill)
        drive = self.path("work.adf")
        self.assertIsNotNone(wait_until(lambda: os.path.getsize(drive) if os.path.exists(drive)
                                        else 0, lambda size: size == MIB, 30))
        self.assertIsNone(tool.poll(), "the tool did not wait to show its report")
        tool.send_signal(signal.SIGTERM)
        shown = b""
        while chunk := os.read(reader, 65536):
            shown += chunk
        tool.wait(timeout=30)
        self.assertEqual(tool.returncode, -signal.SIGTERM)
        self.assertEqual(shown.lstrip(b"#").decode().split("\n"),
                         BANNER + [report("work.adf", "1"), ""])
        with open(drive, "rb") as made:
            self.assertEqual(made.read(), drive_bytes(1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
