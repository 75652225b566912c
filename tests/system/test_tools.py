"""The repository's own tools, run with stub commands on a PATH of the test's own: what they
would install, and how, for root, a user with password-less sudo and a user without sudo."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import read_text

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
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
        self.stub("dpkg-query", '[ "${@: -1}" = make ] && exit 1; printf installed')
        self.stub("node", "exit 0")
        self.stub("npm", "exit 0")
        self.stub("apt-get", f'echo "apt-get $*" >> {self.log}')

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
        self.assertIn("su -c 'apt-get install -y --no-install-recommends make'", result.stdout)

    def test_a_user_whose_sudo_asks_for_a_password_is_given_the_sudo_line(self):
        result, calls = self.run_as(1000, sudo=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(calls, [])
        self.assertIn("sudo apt-get install -y --no-install-recommends make", result.stdout)


class PackageListTest(unittest.TestCase):
    def test_building_needs_cmake_make_and_g_plus_plus_and_the_tests_more(self):
        listed = subprocess.run(
            ["bash", "-c", f"source '{ROOT}/tools/packages.sh'; echo ${{build_packages[*]}}; "
                           "echo ${packages[*]}"],
            capture_output=True, text=True, check=True).stdout.split("\n")
        self.assertEqual(listed[0].split(), ["cmake", "make", "g++"])
        everything = listed[1].split()
        self.assertEqual(everything[:3], ["cmake", "make", "g++"])
        for package in ("libgtest-dev", "python3", "dosbox", "wine", "tmux", "nodejs", "npm",
                        "mtools"):
            self.assertIn(package, everything)


if __name__ == "__main__":
    unittest.main(verbosity=2)
