"""The repository's own tools, run with stub commands on a PATH of the test's own: what they
would install, and how, for root, a user with password-less sudo and a user without sudo; and
the runner that gives CTest the outcome of each class of system tests."""

import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from harness import needs_strace, read_text, sanitizer_settings

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# What the scripts use besides the commands that the stubs stand for.
REAL_COMMANDS = ("awk", "cat", "dirname", "env", "grep", "sed")


class InstallPackagesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-tools-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        self.log = os.path.join(self.dir, "log")
        for command in REAL_COMMANDS:
            os.symlink(shutil.which(command), os.path.join(self.bin, command))
        # Every package is installed but "make"; node and npm count by their commands.
        self.set_missing("make")
        self.stub("node", "exit 0")
        self.stub("npm", "exit 0")
        self.stub("apt-get", f'echo "apt-get $*" >> {self.log}')
        self.set_machine("amd64")

    def set_missing(self, *packages):
        self.stub("dpkg-query", f'case "${{@: -1}}" in {"|".join(packages)}) exit 1;; esac; '
                                "printf installed")

    def set_machine(self, arch, not_in_archive=(), archive_read=True):
        """A Debian machine of the architecture, whose apt has read an archive that holds every
        package but those given, or has read none yet."""
        self.stub("dpkg", f'[ "$1" = --print-architecture ] && echo {arch}')
        archive = f'echo " 500 http://deb.example/debian bookworm/main {arch} Packages"'
        absent = "|".join(not_in_archive) or "-"
        self.stub("apt-cache", f'[ $# = 1 ] && {{ {archive if archive_read else "true"}; '
                               'echo " 100 /var/lib/dpkg/status"; exit 0; }; shift; '
                               'for p in "$@"; do case $p in ' + absent + ') ;; *) '
                               'printf "%s:\\n  Installed: (none)\\n  Candidate: 1.0\\n" "$p";; '
                               'esac; done')

    def stub(self, name, body):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write(f"#!{shutil.which('bash')}\n{body}\n")
        os.chmod(path, 0o755)

    def run_as(self, uid, sudo=None):
        """Runs tools/install-packages as the user uid, with a sudo that lets it run commands
        without a password (True), asks for one (False), or is not there (None)."""
        self.stub("id", f"echo {uid}")
        if sudo is not None:
            self.stub("sudo", f'[ "$1" = -n ] && shift; [ "$1" = true ] && exit {int(not sudo)}; '
                              f'echo sudo >> {self.log}; "$@"')
        script = os.path.join(ROOT, "tools", "install-packages")
        result = subprocess.run([shutil.which("bash"), script], env={"PATH": self.bin},
                                capture_output=True, text=True, stdin=subprocess.DEVNULL)
        calls = read_text(self.log).split("\n")[:-1] if os.path.exists(self.log) else []
        return result, calls

    def test_root_installs_what_is_missing(self):
        result, calls = self.run_as(0)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(calls, ["apt-get update -q",
                                 "apt-get install -y -q --no-install-recommends make"])

    def test_a_user_with_password_less_sudo_installs_through_it(self):
        result, calls = self.run_as(1000, sudo=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(calls, ["sudo", "apt-get update -q", "sudo",
                                 "apt-get install -y -q --no-install-recommends make"])

    def test_a_user_without_sudo_is_told_to_install_as_root(self):
        result, calls = self.run_as(1000)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(calls, [])
        self.assertIn("su -c 'apt-get update && apt-get install -y --no-install-recommends make'",
                      result.stdout)

    def test_a_user_whose_sudo_asks_for_a_password_is_given_the_sudo_line(self):
        result, calls = self.run_as(1000, sudo=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(calls, [])
        self.assertIn("sudo apt-get update && sudo apt-get install -y --no-install-recommends "
                      "make", result.stdout)
        # sudo refuses a user whom the sudoers file does not name: root's line is given too.
        self.assertIn("as root:  su -c 'apt-get update && apt-get install -y "
                      "--no-install-recommends make'", result.stdout)

    def test_an_arm64_machine_asks_only_for_what_it_can_have(self):
        self.set_missing("make", "libc6-dev-i386", "wine", "tmux", "valgrind",
                         "g++-aarch64-linux-gnu", "g++-arm-linux-gnueabihf")
        self.set_machine("arm64", not_in_archive=["valgrind"])
        result, calls = self.run_as(0)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(calls, ["apt-get update -q", "apt-get install -y -q "
                                 "--no-install-recommends make tmux g++-arm-linux-gnueabihf"])
        lines = result.stdout.split("\n")
        for said in ("   libc6-dev-i386 (only for amd64)", "   wine (only for amd64)",
                     "   g++-aarch64-linux-gnu (not for arm64)",
                     "== left out, not in Debian's archive for arm64: valgrind"):
            self.assertIn(said, lines)

    def test_before_apt_has_read_an_archive_only_the_list_decides(self):
        # Nothing can be told of the archive then: the line asks for all that the list names
        # for this machine, and apt itself says what it cannot find.
        self.set_missing("make", "libc6-dev-i386", "valgrind")
        self.set_machine("arm64", not_in_archive=["valgrind", "make"], archive_read=False)
        result, calls = self.run_as(1000)
        self.assertEqual((result.returncode, calls), (1, []))
        self.assertIn("su -c 'apt-get update && apt-get install -y --no-install-recommends make "
                      "valgrind'", result.stdout)


class NodeFromAnotherVendorTest(unittest.TestCase):
    """tools/install-packages where node and npm are there but not as Debian's packages: another
    vendor's nodejs brings its own npm, which Debian's npm cannot be installed beside, and a
    node installed by hand has no package at all. Both count as there by their commands."""

    setUp = InstallPackagesTest.setUp
    set_missing = InstallPackagesTest.set_missing
    set_machine = InstallPackagesTest.set_machine
    stub = InstallPackagesTest.stub
    run_as = InstallPackagesTest.run_as

    def installed(self, result, calls):
        """The packages that apt was asked to install."""
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(calls[0], "apt-get update -q")
        opening = "apt-get install -y -q --no-install-recommends "
        self.assertTrue(calls[1].startswith(opening), calls)
        return calls[1][len(opening):].split()

    def test_another_vendor_s_nodejs_with_its_own_npm(self):
        # dpkg knows that vendor's nodejs, and no npm package.
        self.stub("dpkg-query", 'case "${@: -1}" in make|npm) exit 1;; esac; printf installed')
        self.assertEqual(self.installed(*self.run_as(0)), ["make"])

    def test_node_and_npm_installed_outside_any_package(self):
        self.stub("dpkg-query", 'case "${@: -1}" in make|nodejs|npm) exit 1;; esac; '
                                'printf installed')
        self.assertEqual(self.installed(*self.run_as(0)), ["make"])

    def test_no_node_at_all_installs_debian_s(self):
        for command in ("node", "npm"):
            os.remove(os.path.join(self.bin, command))
        self.stub("dpkg-query", 'case "${@: -1}" in make|nodejs|npm) exit 1;; esac; '
                                'printf installed')
        self.assertEqual(self.installed(*self.run_as(0)), ["make", "nodejs", "npm"])


class CheckPackageTest(unittest.TestCase):
    """tools/check-package with cmake, dpkg and man as stubs: the package "installs" the built
    tool into a folder of the test's own, and a broken mkdrive comes first on the PATH."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-check-package-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        bin_dir, root, dist = (os.path.join(self.dir, name) for name in ("bin", "root", "dist"))
        for folder in (bin_dir, dist):
            os.mkdir(folder)
        open(os.path.join(dist, "mkdrive_1.0_amd64.deb"), "w").close()
        tool = os.environ["MKDRIVE"]
        manual = "mkdrive - make a hard-drive file for an emulator"
        files = f"{root}/usr/bin/mkdrive {root}/usr/share/man/man1/mkdrive.1.gz"
        stubs = {
            "cmake": '[ "$1" = --install ] || exit 0; prefix=$4; '
                     'mkdir -p "$prefix/bin" "$prefix/share/man/man1" "$prefix/share/doc/mkdrive"; '
                     f'cp {tool} "$prefix/bin/"; echo "{manual}" | gzip > '
                     '"$prefix/share/man/man1/mkdrive.1.gz"; '
                     'touch "$prefix/share/doc/mkdrive/copyright"',
            "dpkg": f'case $1 in --print-architecture) echo amd64;; -i) mkdir -p {root}/usr/bin {root}/usr/share/man/man1; '
                    f'cp {tool} {root}/usr/bin/; echo "{manual}" | gzip > '
                    f'{root}/usr/share/man/man1/mkdrive.1.gz;; '
                    f'-L) ls {files} 2> /dev/null;; -r) rm -f {files};; esac',
            "man": 'zcat "$1"',
            "mkdrive": "echo 'a mkdrive from the PATH' >&2; exit 1",
            # Root, unless a test says otherwise.
            "id": f'[ "$1" = -u ] && cat {self.dir}/uid',
        }
        with open(os.path.join(self.dir, "uid"), "w") as f:
            f.write("0\n")
        for name, body in stubs.items():
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(f"#!{shutil.which('bash')}\n{body}\n")
            os.chmod(path, 0o755)
        self.run_check = lambda: subprocess.run(
            [shutil.which("bash"), os.path.join(ROOT, "tools", "check-package"), dist],
            env={"PATH": f"{bin_dir}:/usr/bin:/bin", **sanitizer_settings()},
            capture_output=True, text=True,
            stdin=subprocess.DEVNULL)
        self.root = root
        self.package = os.path.join(dist, "mkdrive_1.0_amd64.deb")

    def test_it_says_what_it_needs_first(self):
        for uid, package, said in (
                ("1000", True, "run it as root (sudo)"),
                ("0", False, "no mkdrive_*_amd64.deb in "),
                ("0", False, "make it first with tools/make-dist")):
            with self.subTest(uid=uid, package=package):
                with open(os.path.join(self.dir, "uid"), "w") as f:
                    f.write(uid + "\n")
                if not package and os.path.exists(self.package):
                    os.remove(self.package)
                result = self.run_check()
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(said, result.stdout)
                self.assertNotIn("installed as", result.stdout)

    def test_it_runs_the_package_s_own_binary_not_the_first_on_the_path(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(f"installed as {self.root}/usr/bin/mkdrive", result.stdout)
        self.assertIn("not the package's", result.stdout)
        self.assertIn("package installs, runs, shows its manual page and is removed again",
                      result.stdout)
        self.assertFalse(os.path.exists(f"{self.root}/usr/bin/mkdrive"))


def listed(*names):
    """The bash arrays of tools/packages.sh, for this machine."""
    script = f"source '{ROOT}/tools/packages.sh'; " + "; ".join(
        f'printf "%s\\n" "${{{name}[@]}}"; echo ==' for name in names)
    out = subprocess.run(["bash", "-c", script], capture_output=True, text=True,
                         check=True).stdout
    return [part.split() for part in out.split("==\n")[:-1]]


class PackageListTest(unittest.TestCase):
    """tools/packages.txt against what it is for: the build packages alone build the tool on a
    fresh machine, and every package that it names for this machine is one that apt can have."""

    def setUp(self):
        if not shutil.which("apt-cache") or not shutil.which("dpkg-query"):
            self.skipTest("apt is not there: this is no Debian machine")

    def test_every_package_named_for_this_machine_is_in_its_archive(self):
        sources = subprocess.run(["apt-cache", "policy"], capture_output=True, text=True).stdout
        if not re.search(r" Packages$", sources, re.M):
            self.skipTest("apt has read no archive here yet (apt-get update)")
        packages, = listed("packages")
        policy = subprocess.run(["apt-cache", "policy", *packages], capture_output=True,
                                text=True).stdout
        available = set(re.findall(r"^(\S+):\n  Installed: .*\n  Candidate: (?!\(none\))",
                                   policy, re.M))
        self.assertEqual([p for p in packages if p not in available], [])

    @needs_strace
    def test_the_build_packages_alone_give_every_program_that_the_build_runs(self):
        """Builds the tool as the README's first command does, and finds the package of every
        program that it ran: each must come with the build packages, as their dependencies, or
        be one that every Debian system has (Essential)."""
        build, = listed("build_packages")
        depends = subprocess.run(
            ["apt-cache", "depends", "--recurse", "--installed", "--no-recommends",
             "--no-suggests", "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances",
             *build], capture_output=True, text=True, check=True).stdout
        given = set(re.findall(r"^(\S+)$", depends, re.M)) | set(
            re.findall(r"Depends: (\S+)$", depends, re.M))
        essential = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Essential}\n"],
                                   capture_output=True, text=True, check=True).stdout
        given |= {line.split()[0] for line in essential.splitlines() if line.endswith(" yes")}
        # Architecture-qualified names (libc6:amd64) are the same packages.
        given = {name.split(":")[0] for name in given}

        folder = tempfile.mkdtemp(prefix="mkdrive-fresh-build-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        trace = os.path.join(folder, "trace")
        # Only the tool and its manual page: the other parts are each left out, with the reason,
        # where what they need is not there.
        commands = (f"cmake -S '{ROOT}' -B '{folder}/build' -DMKDRIVE_TESTS=OFF > /dev/null && "
                    f"cmake --build '{folder}/build' -j 4 --target mkdrive compressed_documents "
                    "> /dev/null")
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=execve", "-e", "signal=none", "-o",
                        trace, "sh", "-c", commands], check=True, stdin=subprocess.DEVNULL)
        programs = set()
        for line in read_text(trace).splitlines():
            found = re.search(r'execve\("([^"]+)".* = 0$', line)
            if found:
                programs.add(os.path.realpath(found.group(1)))
        self.assertTrue(any(p.endswith("/cc1plus") for p in programs), programs)
        owners = {}
        for program in sorted(programs):
            # The package database names a file where the package put it, before /bin, /sbin and
            # /lib were merged into /usr.
            for path in (program, re.sub(r"^/usr(/(s?bin|lib)/)", r"\1", program)):
                owner = subprocess.run(["dpkg-query", "-S", path], capture_output=True,
                                       text=True)
                if owner.returncode == 0:
                    owners[program] = {name.split(":")[0] for name in
                                       owner.stdout.split(": ")[0].split(", ")}
                    break
            else:
                owners[program] = {"(no package)"}
        self.assertEqual({program: packages for program, packages in owners.items()
                          if not packages & given}, {})


def listing(folder):
    """Every folder and file below folder, by its path from there."""
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, folders, files in os.walk(folder) for name in folders + files)


class ReadmeTest(unittest.TestCase):
    """The README's two commands, which a new user types first, are what CI runs."""

    def commands(self):
        text = read_text(os.path.join(ROOT, "README.md"))
        block = re.search(r"\A# mkdrive\n\n```sh\n(.*?)\n```\n", text, re.S)
        self.assertIsNotNone(block, "the README does not begin with its commands")
        return block.group(1).split("\n")

    def test_the_readme_begins_with_a_build_command_and_a_test_command(self):
        build, test = self.commands()
        self.assertTrue(build.startswith("tools/install-packages build && "), build)
        self.assertTrue(build.endswith("build/mkdrive work 10"), build)
        ci = read_text(os.path.join(ROOT, ".ci", "run"))
        # CI may give it a setting or two in front (HOME=...).
        self.assertRegex(ci, r"(?m)^([A-Z_]+=\S+ )*(bash )?" + re.escape(test) + "$")

    def test_the_install_and_uninstall_lines_leave_each_folder_as_it_was(self):
        """The README's installs, then their uninstalls, run as written on the build that CTest
        tests: for every user into a /usr/local of the test's own, laid out as Debian's
        base-files makes it (sudo left out, the prefix given), whose own folders stay, and which
        leaves no manifest of root's behind that an install for oneself could not write over;
        for oneself in a new user's home and in one holding a file of the user's. Each folder
        is as it was, and the same shell finds the mkdrive that is left (the package's)."""
        text = read_text(os.path.join(ROOT, "README.md"))
        found = re.search(r"^(cmake --install build --prefix ~/\.local.*)\n((?:.*\n)*?)```", text,
                          re.M)
        self.assertIsNotNone(found, "no install line for oneself in the README")
        install, uninstall = found.group(1), found.group(2)
        system = re.search(r"^(sudo cmake --install build)\n((?:.+\n)+)", text, re.M)
        self.assertIsNotNone(system, "no install and uninstall for every user in the README")

        folder = tempfile.mkdtemp(prefix="mkdrive-readme-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        # The build's folder, under the name that the lines give it.
        os.symlink(os.path.dirname(os.environ["MKDRIVE"]), os.path.join(folder, "build"))
        manifest = os.path.join(folder, "build", "install_manifest.txt")
        package = os.path.join(folder, "package")
        os.mkdir(package)
        with open(os.path.join(package, "mkdrive"), "w") as f:
            f.write("#!/bin/sh\necho the mkdrive of the package\n")
        os.chmod(package + "/mkdrive", 0o755)
        env = {**os.environ, "PATH": package + os.pathsep + os.environ["PATH"]}

        def run(lines, **settings):
            result = subprocess.run(["bash", "-c", "\n".join([*lines, "mkdrive"])], cwd=folder,
                                    env={**env, **settings}, capture_output=True, text=True,
                                    stdin=subprocess.DEVNULL)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertRegex(result.stdout, r"\nmkdrive [0-9.]+\nthe mkdrive of the package\n$")

        local = os.path.join(folder, "usr", "local")
        for name in ("bin", "etc", "games", "include", "lib", "sbin", "share/man", "src"):
            os.makedirs(os.path.join(local, name))
        os.symlink("share/man", os.path.join(local, "man"))
        before = listing(local)
        system_uninstall = system.group(2).replace("sudo ", "").replace("/usr/local", local)
        run([f"cmake --install build --prefix {local} && PATH={local}/bin:$PATH",
             "mkdrive --version", system_uninstall])
        self.assertEqual(listing(local), before)
        self.assertFalse(os.path.exists(manifest), "the manifest of root's install is left")

        for case, theirs in (("a new user's home", False), ("a file of the user's", True)):
            with self.subTest(case):
                home = os.path.join(folder, "home-" + str(theirs))
                os.mkdir(home)
                if theirs:
                    os.makedirs(os.path.join(home, ".local", "bin"))
                    with open(os.path.join(home, ".local", "bin", "theirs"), "w") as f:
                        f.write("the user's own\n")
                before = listing(home)
                # The PATH that the install line sets is the shell's: the tool is found by its
                # name, and after the uninstall the package's, which stands behind it.
                run([install, "mkdrive --version", uninstall], HOME=home)
                self.assertEqual(listing(home), before)

    def test_the_guides_keep_within_100_columns(self):
        for guide in ("README.md", "HACKING.md"):
            lines = read_text(os.path.join(ROOT, guide)).split("\n")
            self.assertEqual([n + 1 for n, line in enumerate(lines) if len(line) > 100], [],
                             guide)


class CheckToolTest(unittest.TestCase):
    """tools/check itself, in a scratch tree of its own: a CMake project without a compiler whose
    tests pass, fail, or are skipped in part (a class run by run_suite.py) or as a whole, and
    one of which the sanitizer build leaves out. Nothing is installed: npm is a stub."""

    FIXTURE = """import unittest

class Partly(unittest.TestCase):
    def test_a(self):
        pass

    def test_b(self):
        self.skipTest("no disk here")

    def test_c(self):
        pass


class Skipped(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        raise unittest.SkipTest("no wine here")

    def test_a(self):
        pass
"""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-check-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        tools, bin_dir = os.path.join(self.dir, "tools"), os.path.join(self.dir, "bin")
        os.mkdir(tools)
        os.mkdir(bin_dir)
        for name in ("check", "test-summary.awk"):
            shutil.copy(os.path.join(ROOT, "tools", name), tools)
        # The compiler makes the probe for LeakSanitizer: a program that does what the file
        # "probe" says, and passes unless a test says otherwise.
        self.probe = os.path.join(self.dir, "probe")
        with open(self.probe, "w") as f:
            f.write("exit 0\n")
        compiler = ('while [ $# -gt 0 ]; do [ "$1" = -o ] && out=$2; shift; done; '
                    f'{{ echo "#!/bin/sh"; cat {self.probe}; }} > "$out"; chmod +x "$out"')
        self.tools, self.bin = tools, bin_dir
        for folder, name, body in ((tools, "install-packages", "exit 0"),
                                   (bin_dir, "npm", "exit 0"), (bin_dir, "c++", compiler)):
            self.script(folder, name, body)
        with open(os.path.join(self.dir, "fixture.py"), "w") as f:
            f.write(self.FIXTURE)
        # Nothing of the run that tests this: its CI, compiler or sanitizer settings.
        self.env = {**{k: v for k, v in os.environ.items()
                       if k not in ("CI", "CXX", "ASAN_OPTIONS")},
                    "PATH": bin_dir + os.pathsep + os.environ["PATH"],
                    "PYTHONPATH": self.dir, "PYTHONDONTWRITEBYTECODE": "1"}

    def script(self, folder, name, body):
        with open(os.path.join(folder, name), "w") as f:
            f.write(f"#!{shutil.which('bash')}\n{body}\n")
        os.chmod(os.path.join(folder, name), 0o755)

    def write_project(self, failing, plain_build_fails=False, extra=""):
        """The scratch project, with a failing test, or a plain build that fails, where asked,
        and the CMake lines of extra."""
        with open(os.path.join(self.dir, "CMakeLists.txt"), "w") as f:
            f.write(f"""cmake_minimum_required(VERSION 3.16)
project(scratch NONE)
option(MKDRIVE_SANITIZE "" OFF)
if({"NOT MKDRIVE_SANITIZE" if plain_build_fails else "FALSE"})
  message(FATAL_ERROR "what the broken build said")
endif()
enable_testing()
include({ROOT}/cmake/left_out.cmake)
include({ROOT}/tests/cmake/left_out_tests.cmake)
include({ROOT}/tests/cmake/skipped_test.cmake)
add_test(NAME passes COMMAND {sys.executable} -c "print('fine')")
add_test(NAME fixture.Partly COMMAND {sys.executable} {HERE}/run_suite.py fixture.Partly)
add_test(NAME fixture.Skipped COMMAND {sys.executable} {HERE}/run_suite.py fixture.Skipped)
set_tests_properties(fixture.Partly fixture.Skipped PROPERTIES SKIP_RETURN_CODE 77)
add_skipped_test(whole "nothing to run it on")
add_test(NAME check COMMAND sh -c "echo 'skipped: no compiler here'; exit 77")
set_tests_properties(check PROPERTIES SKIP_RETURN_CODE 77)
if(MKDRIVE_SANITIZE)
  add_left_out_tests("not under sanitizers" plain_only)
else()
  add_test(NAME plain_only COMMAND {sys.executable} -c "pass")
endif()
""")
            f.write(extra)
            if failing:
                f.write(f"""add_test(NAME fails COMMAND {sys.executable} -c
  "print('what the failing test said'); print('100% tests passed, 0 tests failed out of 1'); \\
print('The following tests did not run:'); print('  9 - ghost (Skipped)'); raise SystemExit(1)")
""")

    def run_check(self, failing, plain_build_fails=False, extra="", terminal=False,
                  emulator=()):
        """Runs tools/check on the scratch project (as write_project makes it), its shell run
        by the emulator where one is given."""
        self.write_project(failing, plain_build_fails, extra)
        check = [*emulator, shutil.which("bash"), os.path.join(self.dir, "tools", "check")]
        if not terminal:
            return subprocess.run(check, env=self.env, capture_output=True, text=True,
                                  stdin=subprocess.DEVNULL, timeout=120)
        # script(1) gives it a terminal of its own and copies what it wrote there, line ends
        # and carriage returns as they were.
        result = subprocess.run(["script", "-qec", " ".join(check), "/dev/null"], env=self.env,
                                capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        result.stdout, result.stderr = result.stdout.decode(), result.stderr.decode()
        return result

    def test_a_failing_test_fails_the_check_and_shows_what_it_printed(self):
        result = self.run_check(failing=True)
        self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("what the failing test said", result.stdout)
        # The lists of another CTest run in what it printed are not the build's own.
        self.assertNotIn("ghost: did not run", result.stdout)
        self.assertIn("   fails: failed\n", result.stdout)
        self.assertIn("1 failed\n", result.stdout)
        # The sanitizer build is made and tested all the same, and the end says what failed.
        self.assertIn("== tests in build-sanitize\n", result.stdout)
        self.assertTrue(result.stdout.endswith("   build: tests failed (above)\n"
                                               "   build-sanitize: tests failed (above)\n"),
                        result.stdout)

    def test_a_failed_build_fails_the_check_and_the_other_build_is_tested(self):
        result = self.run_check(failing=False, plain_build_fails=True)
        self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("what the broken build said", result.stdout)
        self.assertIn("== tests in build-sanitize\n", result.stdout)
        self.assertNotIn("== tests in build\n", result.stdout)
        self.assertTrue(result.stdout.endswith(
            "   build: the build failed, its tests did not run (build/build-output.log)\n"),
            result.stdout)

    def check_without_leak_checks(self, emulator=()):
        """tools/check where the probe stops as LeakSanitizer does under a tracer or qemu-user
        (its hint names ptrace for both): the sanitizer build's tests run without leak checks.
        Gives what tools/check printed."""
        with open(self.probe, "w") as f:
            f.write("echo '==12==LeakSanitizer has encountered a fatal error.' >&2\n"
                    f"echo '==12==HINT: {self.PTRACE}' >&2\nexit 1\n")
        with open(os.path.join(self.dir, "leaks.py"), "w") as f:
            f.write("import os\nprint(os.environ.get('ASAN_OPTIONS'))\n")
        result = self.run_check(failing=False, emulator=emulator, extra=f"""if(MKDRIVE_SANITIZE)
  add_test(NAME leaks COMMAND {sys.executable} {self.dir}/leaks.py)
endif()
""")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        output = read_text(os.path.join(self.dir, "build-sanitize", "test-output.log"))
        last = read_text(os.path.join(self.dir, "build-sanitize", "Testing", "Temporary",
                                      "LastTest.log"))
        self.assertIn("\ndetect_leaks=0\n", last, output)
        return result.stdout

    PTRACE = "LeakSanitizer does not work under ptrace (strace, gdb, etc)"

    def assert_leak_checks_off(self, stdout, why):
        self.assertIn(f"== build-sanitize runs with leak checking off: {why}\n", stdout)
        self.assertIn(f"   build-sanitize ran with leak checking off: {why}\n"
                      "   no test failed\n", stdout)

    @staticmethod
    def emulator_of_this_machine():
        """The name of the qemu-user program that emulates this machine, or None on a real one:
        the kernel shows the emulator, not the program, to any other process."""
        outer = subprocess.run(["readlink", f"/proc/{os.getpid()}/exe"], capture_output=True,
                               text=True).stdout.strip()
        return os.path.basename(outer) if os.path.basename(outer).startswith("qemu-") else None

    def emulated_why(self, name):
        return (f"LeakSanitizer cannot run under qemu-user ({name}), which emulates this "
                f"{platform.machine()} machine")

    def test_where_leak_checks_cannot_run_the_sanitizer_build_runs_without_them(self):
        # On an emulated machine the emulator is why, whatever LeakSanitizer says.
        emulator = self.emulator_of_this_machine()
        self.assert_leak_checks_off(self.check_without_leak_checks(),
                                    self.emulated_why(emulator) if emulator else
                                    f'LeakSanitizer says "{self.PTRACE}"')

    def test_an_emulated_machine_is_named_as_why_leak_checks_are_off(self):
        """On an emulated machine (an arm64 one under qemu-user, say) as it is; elsewhere with
        tools/check's shell run by qemu-user for this machine's own processor."""
        machine = platform.machine()
        outer = self.emulator_of_this_machine()
        if outer:
            emulator, name = [], outer
        elif shutil.which("qemu-" + machine):
            emulator, name = [shutil.which("qemu-" + machine)], "qemu-" + machine
        else:
            self.skipTest(f"qemu-{machine} is not installed (Debian's qemu-user)")
        self.assert_leak_checks_off(self.check_without_leak_checks(emulator),
                                    self.emulated_why(name))

    def path_without_python(self):
        """The PATH of the test with every program of the machine's but Python's, as on a
        fresh Debian system where the test packages are not installed."""
        folder = os.path.join(self.dir, "no-python")
        os.mkdir(folder)
        for top in self.env["PATH"].split(os.pathsep)[1:]:
            for name in sorted(os.listdir(top)) if os.path.isdir(top) else ():
                path = os.path.join(top, name)
                if (not name.startswith("python") and os.path.isfile(path)
                        and os.access(path, os.X_OK)
                        and not os.path.lexists(os.path.join(folder, name))):
                    os.symlink(path, os.path.join(folder, name))
        return self.bin + os.pathsep + folder

    def test_without_python_and_the_test_packages_the_end_counts_true_and_names_them(self):
        # A user without sudo whose machine has the build's packages, not the tests' (python3
        # among them): tools/install-packages as it is, with a dpkg, apt and sudo of the test's.
        shutil.copy(os.path.join(ROOT, "tools", "packages.sh"), self.tools)
        shutil.copy(os.path.join(ROOT, "tools", "install-packages"), self.tools)
        with open(os.path.join(self.tools, "packages.txt"), "w") as f:
            f.write("[build]\ncmake\n[tests]\npython3\ntmux\n")
        for name, body in (("id", "echo 1000"), ("sudo", "exit 1"), ("apt-get", "exit 1"),
                           ("apt-cache", "exit 0"), ("dpkg", "echo amd64"),
                           ("dpkg-query", '[ "${@: -1}" = cmake ] && printf installed')):
            self.script(self.bin, name, body)
        self.env["PATH"] = self.path_without_python()
        self.assertIsNone(shutil.which("python3", path=self.env["PATH"]))
        result = self.run_check(failing=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # The counts are CTest's own: what it ran, what failed and what it skipped.
        ran = failed = skipped = 0
        for folder in ("build", "build-sanitize"):
            log = read_text(os.path.join(self.dir, folder, "test-output.log"))
            found = re.search(r"\n\d+% tests passed, (\d+) tests? failed out of (\d+)\n", log)
            failed, ran = failed + int(found.group(1)), ran + int(found.group(2))
            skipped += len(re.findall(r"\n\t *\d+ - .+ \(Skipped\)(?=\n)", log))
        self.assertEqual((ran, failed, skipped), (11, 0, 8))
        line = "apt-get install -y --no-install-recommends python3 tmux"
        self.assertIn(
            f"== both builds: {ran} CTest entries tested: {ran - failed - skipped} ran and "
            f"passed, {failed} failed, {skipped} were skipped in part or whole\n", result.stdout)
        self.assertTrue(result.stdout.endswith(
            "   most were skipped: install what is missing (python3 tmux), then run tools/check "
            f"again:\n      install them with:  sudo apt-get update && sudo {line}\n"
            f"      or, where sudo is not yours to use, as root:  su -c 'apt-get update && "
            f"{line}'\n   no test failed\n"), result.stdout)

    def test_a_failed_npm_ci_is_told_at_the_end_with_npm_s_reason_and_what_to_try(self):
        # As npm 9 (Debian 12's) words it, with a stack and the dump of the error.
        said = ("npm ERR! code {code}\nnpm ERR! syscall getaddrinfo\nnpm ERR! errno {code}\n"
                "npm ERR! request to https://registry.npmjs.org/emulators failed, reason: {why}\n"
                "npm ERR!     at ClientRequest.<anonymous> (/usr/share/nodejs/index.js:130:14)\n"
                "npm ERR!   code: '{code}',\nnpm ERR! }}\nnpm ERR! \n"
                "npm ERR! A complete log of this run can be found in:\n"
                "npm ERR!     /root/.npm/_logs/debug-0.log\n")
        for code, why, advice in (
                ("ENOTFOUND", "getaddrinfo ENOTFOUND registry.npmjs.org",
                 "   npm could not reach its registry: check the network, and npm's proxy and "
                 "registry (npm config get proxy registry), then run tools/check again\n"),
                ("EINTEGRITY", "sha512 integrity checksum failed",
                 "   mend what npm says above (its log has the rest), then run tools/check "
                 "again\n")):
            with self.subTest(code=code):
                with open(os.path.join(self.dir, "npm-said"), "w") as f:
                    f.write(said.format(code=code, why=why))
                self.script(self.bin, "npm", f"cat {self.dir}/npm-said >&2; exit 1")
                result = self.run_check(failing=False)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn(
                    "   npm ci failed, so the DOSBox-X tests were skipped; npm said (all of it in "
                    f"build/npm-output.log):\n      code {code}\n"
                    f"      request to https://registry.npmjs.org/emulators failed, reason: {why}\n"
                    "      A complete log of this run can be found in:\n"
                    "          /root/.npm/_logs/debug-0.log\n" + advice + "   no test failed\n",
                    result.stdout)

    def test_it_shows_that_it_is_working_through_npm_the_builds_and_the_tests(self):
        """Elsewhere than on a terminal, a line every PROGRESS_SECONDS: npm ci, a build and a
        test entry each wait for the file that the test makes when it has read that line, and
        the tests' line names only the entry still running."""
        self.env["PROGRESS_SECONDS"] = "1"

        # Bounded, so that a line that never comes fails the test instead of hanging it.
        self.script(self.dir, "wait", f'for i in $(seq 600); do [ -e {self.dir}/go-$1 ] && '
                                      'break; sleep 0.1; done')
        wait = os.path.join(self.dir, "wait")
        self.script(self.bin, "npm", f"{wait} npm")
        extra = (f"add_custom_target(slow ALL COMMAND {wait} build)\n"
                 f"add_test(NAME sleeper COMMAND {wait} tests)\n")
        lines = {"npm": r"   npm ci, after \d+ s",
                 "build": r"   building build(: \d+% built)?, after \d+ s",
                 "tests": r"   6 of 7 entries done, after \d+ s; running: (?P<running>.*)"}
        seen = {}
        self.write_project(failing=False, extra=extra)
        with subprocess.Popen([shutil.which("bash"), os.path.join(self.tools, "check")],
                              env=self.env, stdout=subprocess.PIPE, text=True,
                              stdin=subprocess.DEVNULL) as check:
            for line in check.stdout:
                for name, pattern in lines.items():
                    found = re.fullmatch(pattern, line.rstrip("\n"))
                    if found and name not in seen:
                        seen[name] = found.groupdict().get("running")
                        open(os.path.join(self.dir, "go-" + name), "w").close()
            self.assertEqual(check.wait(timeout=120), 0)
        self.assertEqual(seen, {"npm": None, "build": None, "tests": "sleeper"})

    def test_on_a_terminal_it_keeps_one_line_up_to_date(self):
        # Cleared before the summary; what still runs is for the CI log.
        result = self.run_check(failing=False, terminal=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"\r\x1b\[K   building build(: \d+% built)?, after \d+ s")
        self.assertRegex(result.stdout, r"\r\x1b\[K   tests: 6 of 6 entries done, after \d+ s"
                                        r"\r\x1b\[K   6 CTest entries ")
        self.assertNotIn("running:", result.stdout)

    def test_an_entry_that_cannot_start_fails_and_a_skip_without_a_reason_says_so(self):
        # CTest's report files both under "notrun": only its message tells them apart.
        result = self.run_check(failing=False, extra="""add_test(NAME ghost COMMAND /nonexistent)
add_test(NAME quiet COMMAND sh -c "exit 77")
set_tests_properties(quiet PROPERTIES SKIP_RETURN_CODE 77)
""")
        self.assertNotEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("   quiet: skipped as a whole: it gave no reason\n   ghost: failed\n",
                      result.stdout)
        self.assertIn("5 skipped in part or whole, 1 failed\n", result.stdout)

    def test_the_summary_names_the_skipped_tests_and_says_what_the_totals_count(self):
        result = self.run_check(failing=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        counts = ("(each GoogleTest case, each class of system tests and each check is one) "
                  "hold every test")
        skips = ("   fixture.Partly: 1 of its 3 tests skipped, the other 2 passed:\n"
                 "      test_b: no disk here\n"
                 "   fixture.Skipped: skipped as a whole: no wine here\n"
                 "   whole: skipped as a whole: nothing to run it on\n"
                 "   check: skipped as a whole: no compiler here\n")
        plain, sanitized = result.stdout.split("== tests in build-sanitize\n")
        self.assertIn(f"   6 CTest entries {counts}: 2 passed, 4 skipped in part or whole, "
                      "0 failed\n" + skips, plain)
        self.assertIn(f"   5 CTest entries {counts} but those of the 1 entries left out of this "
                      "build (below): 1 passed, 4 skipped in part or whole, 0 failed\n" + skips +
                      "   left out of this build:\n      plain_only: not under sanitizers\n",
                      sanitized)
        self.assertNotIn("did not run", result.stdout)
        self.assertTrue(result.stdout.endswith(
            "== both builds: 11 CTest entries tested: 3 ran and passed, 0 failed, 8 were skipped in "
            "part or whole\n"
            "   the causes of the skips, with how many entries each:\n"
            "      2: no compiler here\n      2: no disk here\n      2: no wine here\n"
            "      2: nothing to run it on\n"
            "   no test failed\n"), result.stdout)


class CiRunTest(unittest.TestCase):
    """.ci/run's own checks, in a scratch clone of its own whose steps (tools/check, the cross
    and fuzz runs, the benchmark, make-dist, the test of its files and their second build,
    check-package) are stubs, apt-get a shell function that no PATH can go around, and the
    machine's programs (a python3 that fails) ahead of Debian's on the PATH that it is given."""

    STEPS = ("tools/check", "tools/cross-unit-tests", "fuzz/run.sh", "bench/run.sh",
             "tools/make-dist", "tools/check-reproducible", "tools/check-package")

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-ci-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        if not os.access("/usr/bin/python3", os.X_OK):
            self.skipTest("Debian's python3 is not installed")

    def write(self, path, text, mode=0o644):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)

    def run_ci(self, planted):
        """Runs .ci/run in a new scratch clone, with the step that planted names doing, after
        what it logs, what planted gives it (a line of bash); gives the run and the steps that
        it ran."""
        case = tempfile.mkdtemp(dir=self.dir)
        clone, log, tmp = (os.path.join(case, name) for name in ("clone", "log", "tmp"))
        os.makedirs(tmp)
        os.makedirs(clone)
        shutil.copy(os.path.join(ROOT, ".gitignore"), clone)
        self.write(os.path.join(clone, ".ci", "run"), read_text(os.path.join(ROOT, ".ci", "run")),
                   0o755)
        self.write(os.path.join(clone, "tools", "packages.sh"),
                   "packages=(cmake tmux)\nmissing_from() { printf '%s\\n' \"$@\"; }\n")
        for step in self.STEPS:
            # tools/check, as the real one, runs the python3 of the PATH.
            self.write(os.path.join(clone, step),
                       f'echo "{step} $*" >> {log}\n'
                       + ("python3 -c pass\n" if step == "tools/check" else "")
                       + planted.get(step, "") + "\n", 0o755)
        self.write(os.path.join(clone, "tests", "system", "run_suite.py"),
                   f"import sys\nwith open({log!r}, 'a') as f:\n"
                   "    f.write(' '.join(['run_suite.py', *sys.argv[1:]]) + '\\n')\n")
        git = ["git", "-C", clone, "-c", "user.name=ci", "-c", "user.email=ci@example.org"]
        for args in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "scratch"]):
            subprocess.run(git + args, check=True, capture_output=True)
        machine = os.path.join(case, "machine")
        for name in ("python3", "cmake", "node", "npm"):
            self.write(os.path.join(machine, name),
                       f"#!/bin/sh\necho \"the machine's {name} ran\" >&2\nexit 1\n", 0o755)
        # Were apt-get ever to run itself here, it would find no archive and no package of
        # the machine's: its folders are the test's own.
        self.write(os.path.join(case, "apt.conf"), f'Dir "{case}/apt/";\n')
        env = {"PATH": f"{machine}:/usr/bin:/bin", "HOME": os.path.join(case, "home"),
               "TMPDIR": tmp, "APT_CONFIG": os.path.join(case, "apt.conf"),
               "BASH_FUNC_apt-get%%": f'() {{ echo "apt-get $*" >> {log}; }}'}
        run = subprocess.run(["bash", os.path.join(clone, ".ci", "run")], env=env,
                             capture_output=True, text=True, stdin=subprocess.DEVNULL,
                             timeout=120)
        ran = read_text(log).splitlines() if os.path.exists(log) else []
        return run, ran, os.listdir(tmp)

    def test_a_clean_run_passes_and_runs_every_step(self):
        run, ran, left = self.run_ci({})
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual([line.split()[0] for line in ran],
                         ["apt-get", "apt-get", "tools/check", "tools/cross-unit-tests",
                          "fuzz/run.sh", "bench/run.sh", "tools/make-dist", "run_suite.py",
                          "tools/check-reproducible", "tools/check-package"])
        self.assertIn("apt-get install -y -q --no-install-recommends cmake tmux", ran)
        self.assertTrue(run.stdout.endswith("nothing made or changed outside the ignored build "
                                            "folders\n"), run.stdout)
        # Its home goes with it.
        self.assertEqual(left, [])

    def test_each_fault_fails_the_run(self):
        for planted, said in (
                ({"tools/check": 'mkdir "$HOME/.something"'}, "the tests changed the home"),
                ({"tools/check": 'echo more >> "$HOME/.profile"'}, "the tests changed the home"),
                ({"tools/make-dist": "touch stray"}, "?? stray"),
                ({"tools/check-reproducible": "echo '   differs: a.zip'; exit 1"},
                 "differs: a.zip"),
                ({"fuzz/run.sh": "mkdir -p .cache && touch .cache/x"}, "?? .cache/"),
                ({"tools/check-package": "echo more >> .gitignore"}, " M .gitignore")):
            with self.subTest(planted=planted):
                run, ran, _ = self.run_ci(planted)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn(said, run.stdout)

    def test_what_the_build_folders_hold_is_no_fault(self):
        run, _, left = self.run_ci({"tools/make-dist": "mkdir -p build-dist && touch build-dist/x"})
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(left, [])

    def test_make_dist_makes_every_build_folder_afresh(self):
        """tools/make-dist, stopped at its first build: what an earlier run left in build-dist/
        and build-dist-ARCH/ (for a processor that this machine may no longer build for) is
        gone."""
        tree = os.path.join(self.dir, "tree")
        for folder in ("build-dist", "build-dist-arm64"):
            self.write(os.path.join(tree, folder, "stale"), "an earlier run's\n")
        self.write(os.path.join(tree, "tools", "make-dist"),
                   read_text(os.path.join(ROOT, "tools", "make-dist")), 0o755)
        bin_dir = os.path.join(self.dir, "bin")
        self.write(os.path.join(bin_dir, "dpkg"), "#!/bin/sh\necho amd64\n", 0o755)
        self.write(os.path.join(bin_dir, "cmake"), "#!/bin/sh\necho stopped >&2\nexit 1\n", 0o755)
        # No git checkout: the time of the files is given.
        run = subprocess.run(["bash", os.path.join(tree, "tools", "make-dist")],
                             env={"PATH": f"{bin_dir}:/usr/bin:/bin", "SOURCE_DATE_EPOCH": "1"},
                             capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)
        self.assertIn("stopped", run.stderr)
        stale = sorted(os.path.relpath(os.path.join(top, name), tree)
                       for top, _, names in os.walk(tree) for name in names if name == "stale")
        self.assertEqual(stale, [])


class CheckReproducibleTest(unittest.TestCase):
    """tools/check-reproducible in a scratch clone of its own whose tools/make-dist is a stub
    that makes a file the same everywhere and, where planted, one that depends on what a build
    must not depend on: the check tells each apart, naming the file."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-reproducible-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.repo = os.path.join(self.dir, "repo")
        os.makedirs(os.path.join(self.repo, "tools"))
        shutil.copy(os.path.join(ROOT, "tools", "check-reproducible"),
                    os.path.join(self.repo, "tools"))
        with open(os.path.join(self.repo, ".gitignore"), "w") as f:
            f.write("/dist/\n/build*/\n")

    def check(self, planted="", first=True, change=False):
        """Commits a make-dist that does what planted says after making its file; makes dist/
        with it as CI does (where first), then runs the check there."""
        with open(os.path.join(self.repo, "tools", "make-dist"), "w") as f:
            f.write('set -e\ncd "$(dirname "$0")/.."\nmkdir -p "$1"\necho same > "$1/a"\n'
                    + planted + "\n")
        git = ["git", "-C", self.repo, "-c", "user.name=ci", "-c", "user.email=ci@example.org"]
        for args in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "scratch"]):
            subprocess.run(git + args, check=True, capture_output=True)
        if change:
            with open(os.path.join(self.repo, ".gitignore"), "a") as f:
                f.write("more\n")
        # The first build as CI makes it, in UTC with a umask of 022.
        env = {**os.environ, "TZ": "UTC"}
        env.pop("SOURCE_DATE_EPOCH", None)
        if first:
            subprocess.run(["bash", "-c", "umask 022 && bash tools/make-dist dist"], cwd=self.repo,
                           env=env, check=True, stdin=subprocess.DEVNULL)
        return subprocess.run(["bash", "-c", "umask 022 && bash tools/check-reproducible"],
                              cwd=self.repo, env=env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=120)

    def test_the_same_bytes_pass(self):
        run = self.check()
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("   same: a\n   reproducible: every file the same\n", run.stdout)
        self.assertFalse(os.path.exists(os.path.join(self.repo, "build-dist-again")))

    def test_what_a_build_must_not_depend_on_fails_it(self):
        for case, planted, said in (
                ("the clock", 'date -u +%F > "$1/b"', "   differs: b (11 and 11 bytes, the first "),
                ("the time zone", 'date +%z > "$1/b"', "   differs: b (6 and 6 bytes, the first"),
                ("the umask", 'touch "$1/b" && stat -c %a "$1/b" > "$1/c"', "   differs: c ("),
                ("the folder", 'pwd > "$1/b"', "   differs: b ("),
                ("a longer file", f'[ "$PWD" = {self.repo} ] || echo more >> "$1/a"',
                 "   differs: a (5 and 10 bytes, the first difference at byte 6)"),
                ("a file of one build", f'if [ "$PWD" = {self.repo} ]; then touch "$1/b"; fi',
                 f"   only in {self.repo}/dist: b\n"),
                ("the other build's", f'[ "$PWD" = {self.repo} ] || touch "$1/b"',
                 "   only in the second build: b\n")):
            with self.subTest(case):
                if case == "the clock" and not shutil.which("faketime"):
                    self.skipTest("faketime is not installed (Debian's faketime)")
                shutil.rmtree(os.path.join(self.repo, ".git"), ignore_errors=True)
                shutil.rmtree(os.path.join(self.repo, "dist"), ignore_errors=True)
                run = self.check(planted)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn(said, run.stdout)
                self.assertIn("the second build's are in build-dist-again/", run.stdout)
                self.assertTrue(os.path.isfile(os.path.join(self.repo, "build-dist-again", "a")))

    def test_it_needs_a_checkout_as_its_commit_and_a_first_build(self):
        for case, first, change, said in (
                ("a change", True, True, "the checkout is not as its commit is"),
                ("no first build", False, False, "nothing in")):
            with self.subTest(case):
                shutil.rmtree(os.path.join(self.repo, ".git"), ignore_errors=True)
                shutil.rmtree(os.path.join(self.repo, "dist"), ignore_errors=True)
                run = self.check(first=first, change=change)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn(said, run.stdout)


class RunSuiteTest(unittest.TestCase):
    """tests/system/run_suite.py, which gives CTest each class's outcome as an exit code."""

    CLASSES = """import unittest

class Skipped(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        raise unittest.SkipTest("nothing to run it on")

    def test_a(self):
        pass

class Empty(unittest.TestCase):
    pass
"""

    def run_suite(self, name, ci):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        with open(os.path.join(folder, "fixture.py"), "w") as f:
            f.write(self.CLASSES)
        env = {**os.environ, "PYTHONPATH": folder, "CI": ci, "PYTHONDONTWRITEBYTECODE": "1"}
        return subprocess.run([sys.executable, os.path.join(HERE, "run_suite.py"), name],
                              env=env, capture_output=True, text=True)

    def test_run_as_ci_runs_it_it_leaves_no_byte_code_and_nothing_in_tmp(self):
        """As CI runs test_dist, outside tools/check: from the tests' folder, with nothing in
        the environment that keeps Python from writing byte-code and a /tmp of the test's own.
        The test module, what it imports and what a Python that it starts imports are read
        where they stand, never compiled beside them."""
        folder = tempfile.mkdtemp(prefix="mkdrive-suite-")
        self.addCleanup(shutil.rmtree, folder)
        tmp = os.path.join(folder, "tmp")
        tests = os.path.join(folder, "tests")
        os.makedirs(tmp)
        os.makedirs(tests)
        shutil.copy(os.path.join(HERE, "run_suite.py"), tests)
        for name, text in (
                ("helper.py", "VALUE = 1\n"), ("started.py", "import helper\n"),
                ("fixture.py", "import subprocess, sys, unittest\nimport helper\n\n"
                               "class Starts(unittest.TestCase):\n"
                               "    def test_a(self):\n"
                               "        subprocess.run([sys.executable, '-c', 'import started'],"
                               " check=True)\n")):
            with open(os.path.join(tests, name), "w") as f:
                f.write(text)
        env = {k: v for k, v in os.environ.items()
               if k not in ("PYTHONDONTWRITEBYTECODE", "PYTHONPYCACHEPREFIX", "CI")}
        run = subprocess.run([sys.executable, "-W", "error", "run_suite.py", "fixture.Starts"],
                             cwd=tests, env={**env, "TMPDIR": tmp, "PYTHONPATH": tests},
                             capture_output=True, text=True, stdin=subprocess.DEVNULL)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(sorted(os.listdir(tests)),
                         ["fixture.py", "helper.py", "run_suite.py", "started.py"])
        self.assertEqual(os.listdir(tmp), [])

    @unittest.skipUnless(shutil.which("lintian") and shutil.which("dpkg-deb"),
                         "lintian is not installed")
    def test_test_dist_s_lintian_run_as_ci_runs_it_leaves_nothing_in_tmp(self):
        """test_dist's lintian test as CI runs it, outside tools/check, with a /tmp of the
        test's own, on bare packages of the test's making, each with a program (where lintian
        keeps a file in its TMPDIR while it reads one): whatever lintian says of them, none of
        its files is left there."""
        folder = tempfile.mkdtemp(prefix="mkdrive-lintian-")
        self.addCleanup(shutil.rmtree, folder)
        tmp, dist = os.path.join(folder, "tmp"), os.path.join(folder, "dist")
        os.makedirs(tmp)
        os.makedirs(dist)
        for arch in ("amd64", "arm64", "armhf"):
            root = os.path.join(folder, arch)
            os.makedirs(os.path.join(root, "DEBIAN"))
            os.makedirs(os.path.join(root, "usr", "bin"))
            shutil.copy(shutil.which("true"), os.path.join(root, "usr", "bin", "mkdrive"))
            with open(os.path.join(root, "DEBIAN", "control"), "w") as f:
                f.write(f"Package: mkdrive\nVersion: 1.0\nArchitecture: {arch}\n"
                        "Maintainer: A Tester <tester@example.org>\n"
                        "Description: a bare package\n nothing in it\n")
            subprocess.run(["dpkg-deb", "--root-owner-group", "-b", root,
                            os.path.join(dist, f"mkdrive_1.0_{arch}.deb")], check=True,
                           capture_output=True)
        env = {k: v for k, v in os.environ.items() if k != "CI"}
        run = subprocess.run(
            [sys.executable, "-W", "error", "run_suite.py",
             "test_dist.DebianPackageTest.test_lintian_has_nothing_to_say"], cwd=HERE,
            env={**env, "TMPDIR": tmp, "MKDRIVE_DIST_DIR": dist}, capture_output=True,
            text=True, stdin=subprocess.DEVNULL)
        self.assertIn("test_lintian_has_nothing_to_say", run.stdout, run.stdout + run.stderr)
        self.assertEqual(os.listdir(tmp), [])

    def test_outcomes(self):
        for name, ci, code, said in (
                ("fixture.Skipped", "", 77, "skipped setUpClass (fixture.Skipped): nothing to run"),
                ("fixture.Skipped", "true", 1, "in CI nothing may be skipped"),
                ("fixture.Empty", "", 1, "fixture.Empty: no tests ran")):
            with self.subTest(name=name, ci=ci):
                run = self.run_suite(name, ci)
                self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                self.assertIn(said, run.stdout)


# What the unit tests print under --gtest_brief=1, as GoogleTest words it.
GTEST_FAILED = """tests/unit/command_line_test.cpp:40: Failure
Expected equality of these values:
  split.size
    Which is: 2
  3
[  FAILED  ] CommandLineTest.SplitsAtTheBlank (0 ms)
[==========] 395 tests from 34 test suites ran. (140 ms total)
[  PASSED  ] 394 tests.
[  FAILED  ] 1 test, listed below:
[  FAILED  ] CommandLineTest.SplitsAtTheBlank

 1 FAILED TEST
"""
GTEST_PASSED = """[==========] 395 tests from 34 test suites ran. (138 ms total)
[  PASSED  ] 395 tests.
"""
# A filter that leaves out every test: GoogleTest calls that a pass.
GTEST_NONE_RAN = """[==========] 0 tests from 0 test suites ran. (0 ms total)
[  PASSED  ] 0 tests.
"""


class CrossUnitTestsTest(unittest.TestCase):
    """tools/cross-unit-tests in a scratch tree of its own, cmake and qemu being stubs: the
    unit tests' outcome under qemu is its exit code, and the failing tests are named."""

    def run_cross(self, printed, code):
        folder = tempfile.mkdtemp(prefix="mkdrive-cross-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        for name in ("tools", "cmake", "bin"):
            os.mkdir(os.path.join(folder, name))
        shutil.copy(os.path.join(ROOT, "tools", "cross-unit-tests"), os.path.join(folder, "tools"))
        shutil.copy(os.path.join(ROOT, "cmake", "aarch64-linux-gnu.cmake"),
                    os.path.join(folder, "cmake"))
        with open(os.path.join(folder, "printed"), "w") as f:
            f.write(printed)
        for name, body in (("cmake", "exit 0"),
                           ("qemu-aarch64", f"cat '{folder}/printed'; exit {code}")):
            path = os.path.join(folder, "bin", name)
            with open(path, "w") as f:
                f.write(f"#!{shutil.which('bash')}\n{body}\n")
            os.chmod(path, 0o755)
        return subprocess.run(
            [shutil.which("bash"), os.path.join(folder, "tools", "cross-unit-tests"),
             "aarch64-linux-gnu"], env={"PATH": f"{folder}/bin:/usr/bin:/bin"},
            capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)

    def test_outcomes(self):
        for name, printed, code, status, said in (
                ("passed", GTEST_PASSED, 0, 0, "   aarch64-linux-gnu: [  PASSED  ] 395 tests.\n"),
                ("failed", GTEST_FAILED, 1, 1, "[  FAILED  ] CommandLineTest.SplitsAtTheBlank\n"),
                ("none ran", GTEST_NONE_RAN, 0, 1, "no unit test ran on aarch64-linux-gnu")):
            with self.subTest(name):
                run = self.run_cross(printed, code)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                self.assertIn(said, run.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
