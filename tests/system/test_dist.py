"""The distributables that tools/make-dist leaves in one folder, each tried as its users would:
the Debian package by lintian, the static binary alone in a folder, the Windows zip unzipped
under wine, the DOS zip as a FreeDOS package unpacked in DOSBox, and the DOS floppy image in
DOSBox's A: drive."""

import email.utils
import glob
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import unittest
import zipfile
from dataclasses import dataclass

from expectations import drive_bytes, project_version, report
from test_dos_tool import DOSBOX, ROOT, run_dosbox
from test_win32_tool import WinePrefix, wine_missing

DIST_DIR = os.path.abspath(os.environ.get("MKDRIVE_DIST_DIR", "dist"))


def only(pattern):
    """The one distributable whose name matches pattern."""
    found = glob.glob(os.path.join(DIST_DIR, pattern))
    if len(found) != 1:
        raise AssertionError(f"{pattern}: {found} in {DIST_DIR}")
    return found[0]


class Folder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mkdrive-dist-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def assert_drive(self, path, mebibytes):
        with open(path, "rb") as drive:
            self.assertEqual(drive.read(), drive_bytes(mebibytes))

    def assert_crlf(self, text):
        self.assertTrue(text.endswith(b"\r\n"), text[-20:])
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""))


# The Linux machines that the packages and the static binaries are made for: Debian's name for
# the architecture, the machine's name in the tarball's, the GNU triplet of its compiler (whose
# libraries qemu-user runs a program of the package on), qemu-user's program for it, and what
# file(1) says of its programs.
@dataclass
class Machine:
    arch: str
    name: str
    triplet: str
    qemu: str
    kind: str


MACHINES = [
    Machine("amd64", "x86_64", "x86_64-linux-gnu", "qemu-x86_64", "x86-64"),
    Machine("arm64", "aarch64", "aarch64-linux-gnu", "qemu-aarch64", "ARM aarch64"),
    Machine("armhf", "armhf", "arm-linux-gnueabihf", "qemu-arm", "ARM, EABI5"),
]
HOST_ARCH = (subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True)
             .stdout.strip() if shutil.which("dpkg") else None)


class LinuxFolder(Folder):
    def file_for(self, machine, pattern):
        """The distributable for the machine; skips where tools/make-dist could not make it here,
        a machine other than this one's without its cross compiler."""
        found = glob.glob(os.path.join(DIST_DIR, pattern))
        if not found and machine.arch != HOST_ARCH and not shutil.which(machine.triplet + "-g++"):
            self.skipTest(f"not made here: no {machine.triplet}-g++ (Debian's "
                          f"g++-{machine.triplet.replace('_', '-')})")
        return only(pattern)

    def run_alone(self, machine, binary, libraries=False):
        """Runs the binary alone in an empty folder, as its users would on the machine: here,
        where it is this machine's, else under qemu-user (with the machine's libraries, for a
        program that takes them); checks that it makes a right file and reports it."""
        alone = self.path("alone-" + machine.arch)
        os.mkdir(alone)
        shutil.copy(binary, alone)
        command = ["./mkdrive"]
        if machine.arch != HOST_ARCH:
            if not shutil.which(machine.qemu):
                self.skipTest(f"{machine.qemu} is not installed (Debian's qemu-user)")
            command = [machine.qemu, *(["-L", "/usr/" + machine.triplet] if libraries else []),
                       "./mkdrive"]
        result = subprocess.run([*command, "work", "1"], cwd=alone, capture_output=True,
                                stdin=subprocess.DEVNULL, start_new_session=True, timeout=120)
        self.assertEqual(result.returncode, 0, result)
        self.assertIn(report("work.adf", "1").encode(), result.stdout)
        self.assertEqual(sorted(os.listdir(alone)), ["mkdrive", "work.adf"])
        self.assert_drive(os.path.join(alone, "work.adf"), 1)

    def assert_machine(self, machine, binary, *kinds):
        kind = subprocess.run(["file", "-b", binary], capture_output=True, text=True,
                              check=True).stdout
        for wanted in (machine.kind, *kinds):
            self.assertIn(wanted, kind)


class DebianPackageTest(LinuxFolder):
    def package(self, machine):
        return self.file_for(machine, f"mkdrive_*_{machine.arch}.deb")

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_has_nothing_to_say(self):
        for machine in MACHINES:
            with self.subTest(arch=machine.arch):
                # lintian leaves files in its TMPDIR: the test's folder, which goes with it.
                result = subprocess.run(["lintian", "--allow-root", "--fail-on", "error,warning",
                                         self.package(machine)], capture_output=True,
                                        env={**os.environ, "TMPDIR": self.dir})
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))

    def test_the_package_s_own_binary_makes_a_right_file(self):
        for machine in MACHINES:
            with self.subTest(arch=machine.arch):
                package = self.package(machine)
                fields = subprocess.run(["dpkg-deb", "-f", package, "Package", "Architecture"],
                                        capture_output=True, text=True, check=True).stdout
                self.assertEqual(fields, f"Package: mkdrive\nArchitecture: {machine.arch}\n")
                root = self.path("root-" + machine.arch)
                subprocess.run(["dpkg-deb", "-x", package, root], check=True)
                binary = os.path.join(root, "usr", "bin", "mkdrive")
                self.assert_machine(machine, binary, "dynamically linked")
                self.run_alone(machine, binary, libraries=True)


class StaticLinuxTest(LinuxFolder):
    def test_static_binary_alone_in_a_folder_makes_a_right_file(self):
        for machine in MACHINES:
            with self.subTest(arch=machine.arch):
                tarball = self.file_for(machine, f"mkdrive-*-linux-{machine.name}.tar.gz")
                top = os.path.basename(tarball)[:-len(".tar.gz")]
                with tarfile.open(tarball) as archive:
                    self.assertEqual(sorted(archive.getnames()),
                                     [top] + [f"{top}/{name}" for name in
                                              ("LICENSE", "README", "mkdrive", "mkdrive.1.gz")])
                    # The names are checked above. Debian 12's Python (3.11.2) has no extraction
                    # filters; later ones warn where none is given.
                    safe = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}
                    archive.extractall(self.dir, **safe)
                binary = self.path(top, "mkdrive")
                self.assert_machine(machine, binary, "statically linked")
                with open(self.path(top, "README")) as readme:
                    self.assertIn(f"any Linux on {machine.name}", readme.read())
                self.run_alone(machine, binary)


@unittest.skipIf(wine_missing(), wine_missing())
class WindowsZipTest(Folder, WinePrefix):
    def test_unzipped_mkdrive_exe_makes_a_right_file(self):
        with zipfile.ZipFile(only("mkdrive-*-windows.zip")) as archive:
            self.assertEqual(sorted(archive.namelist()),
                             ["LICENSE.TXT", "README.TXT", "mkdrive.exe"])
            for text in ("LICENSE.TXT", "README.TXT"):
                self.assert_crlf(archive.read(text))
            archive.extractall(self.dir)
        result = subprocess.run(["wine", "mkdrive.exe", "work", "1"], cwd=self.dir, env=self.env,
                                capture_output=True, stdin=subprocess.DEVNULL,
                                start_new_session=True, timeout=120)
        self.assertEqual(result.returncode, 0)
        self.assertIn(report("work.adf", "1").encode(), result.stdout)
        self.assert_drive(self.path("work.adf"), 1)


# The DOS zip as FreeDOS's package tools install it: the program's LSM record, the program and
# its texts, each in the folder of the install target that it goes to.
DOS_PACKAGE = ["APPINFO/MKDRIVE.LSM", "BIN/MKDRIVE.COM", "DOC/MKDRIVE/LICENSE.TXT",
               "DOC/MKDRIVE/MKDRIVE.TXT"]
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Primary-site", "Platforms", "Copying-policy"]
DOS_NAME = re.compile(r"[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?")


def released():
    """The date of the newest release in doc/changelog, which the DOS package carries."""
    with open(os.path.join(ROOT, "doc", "changelog")) as changelog:
        trailer = re.search(r"^ -- .*>  (.*)$", changelog.read(), re.MULTILINE).group(1)
    return email.utils.parsedate_to_datetime(trailer).date()


def lsm_fields(text):
    """The fields of an LSM record between its Begin3 and End lines, continuation lines joined."""
    lines = text.split("\r\n")
    if lines[0] != "Begin3" or lines[-2:] != ["End", ""]:
        raise AssertionError(f"not an LSM record: {text!r}")
    fields = {}
    for line in lines[1:-2]:
        if line[:1].isspace():
            fields[name] += " " + line.strip()
        else:
            name, value = line.split(":", 1)
            fields[name] = value.strip()
    return fields


class DosDisksTest(Folder):
    def test_zip_is_a_freedos_package_in_dos_names_each_entry_deflated(self):
        with zipfile.ZipFile(only("mkdrive-*-dos.zip")) as archive:
            entries = archive.infolist()
            self.assertEqual(sorted(entry.filename for entry in entries), DOS_PACKAGE)
            for entry in entries:
                with self.subTest(entry.filename):
                    for part in entry.filename.split("/"):
                        self.assertTrue(DOS_NAME.fullmatch(part), part)
                    self.assertEqual(entry.compress_type, zipfile.ZIP_DEFLATED)
                    self.assertEqual(entry.date_time[:3], released().timetuple()[:3])
            for text in ("APPINFO/MKDRIVE.LSM", "DOC/MKDRIVE/LICENSE.TXT",
                         "DOC/MKDRIVE/MKDRIVE.TXT"):
                self.assert_crlf(archive.read(text))
            fields = lsm_fields(archive.read("APPINFO/MKDRIVE.LSM").decode("ascii"))
        self.assertEqual(list(fields), LSM_FIELDS)
        self.assertEqual(fields["Title"], "MKDRIVE")
        self.assertEqual(fields["Version"], project_version())
        self.assertEqual(fields["Entered-date"], released().isoformat())
        self.assertEqual(fields["Copying-policy"], "MIT")
        for name, value in fields.items():
            self.assertTrue(value, name)

    @unittest.skipUnless(DOSBOX, "dosbox is not installed")
    def test_unpacked_package_s_program_makes_a_right_file(self):
        package = self.path("package")
        with zipfile.ZipFile(only("mkdrive-*-dos.zip")) as archive:
            archive.extractall(package)
        drive = self.path("d")
        os.mkdir(drive)
        run_dosbox(self.dir, ["@echo off", f"mount c {package}", f"mount d {drive}", "d:",
                              "C:\\BIN\\MKDRIVE.COM WORK 1",
                              "copy C:\\DOC\\MKDRIVE\\MKDRIVE.TXT D:\\", "exit"])
        self.assertEqual(sorted(os.listdir(drive)), ["MKDRIVE.TXT", "WORK.ADF"])
        self.assert_drive(os.path.join(drive, "WORK.ADF"), 1)

    @unittest.skipUnless(DOSBOX, "dosbox is not installed")
    def test_floppy_image_in_drive_a_makes_a_right_file_on_c(self):
        image = only("mkdrive-*-dos.img")
        self.assertEqual(os.path.getsize(image), 1474560)
        drive = self.path("c")
        os.mkdir(drive)
        run_dosbox(self.dir, ["@echo off", f"imgmount a {image} -t floppy", f"mount c {drive}",
                              "c:", "A:\\MKDRIVE.COM WORK 1", "copy A:\\MKDRIVE.TXT C:\\",
                              "exit"])
        self.assertEqual(sorted(os.listdir(drive)), ["MKDRIVE.TXT", "WORK.ADF"])
        self.assert_drive(os.path.join(drive, "WORK.ADF"), 1)
        with open(os.path.join(drive, "MKDRIVE.TXT"), "rb") as text:
            self.assert_crlf(text.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)
