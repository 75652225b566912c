"""The distributables that tools/make-dist leaves in one folder, each tried as its users would:
the Debian package by lintian, the static binary alone in a folder, the Windows zip unzipped
under wine, the DOS zip as a FreeDOS package unpacked in DOSBox, and the DOS floppy image in
DOSBox's A: drive; and what makes them reproducible: every time in them the commit's, fixed
owners and modes, no build path."""

import calendar
import email.utils
import glob
import io
import os
import re
import shutil
import struct
import subprocess
import tarfile
import tempfile
import time
import unittest
import zipfile
from dataclasses import dataclass

from expectations import drive_bytes, project_version, report
from test_dos_tool import DOS_HELP, DOSBOX, ROOT, run_dosbox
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


def floppy_root(image):
    """The entries of a 1,440 KiB floppy's root folder: 224 of 32 bytes from sector 19, each
    with its 8.3 name (a label's eleven characters run on)."""
    found = {}
    for n in range(224):
        entry = image[19 * 512 + n * 32:19 * 512 + (n + 1) * 32]
        if entry[0] not in (0, 0xE5):
            name, extension = entry[:8].decode("ascii").rstrip(), entry[8:11].decode("ascii")
            found[f"{name}.{extension}".rstrip(". ")] = entry
    return found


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

    def test_the_help_and_the_text_name_where_the_text_is(self):
        """Where MKDRIVE /? (as the DOS tests see it) and MKDRIVE.TXT say the text is, it is: on
        the floppy beside the program, in the package in its folder."""
        said = re.search(r"More in (\S+), beside (\S+) or, from the package, in (\S+)\. ",
                         " ".join(DOS_HELP))
        self.assertIsNotNone(said, DOS_HELP)
        text, program, folder = said.groups()
        with zipfile.ZipFile(only("mkdrive-*-dos.zip")) as archive:
            names = archive.namelist()
            in_package = f"{folder}\\{text}"
            self.assertIn(in_package.replace("\\", "/"), names)
            self.assertIn(f"BIN/{program}", names)
            words = " ".join(archive.read(in_package.replace("\\", "/")).decode().split())
        self.assertIn(f"this text is {in_package}", words)
        self.assertIn(f"the program is BIN\\{program}", words)
        with open(only("mkdrive-*-dos.img"), "rb") as f:
            self.assertLessEqual({program, text}, set(floppy_root(f.read())))
        self.assertIn("on the floppy all three stand at its root", words)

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


def source_date_epoch():
    """The time that every entry of the distributables carries: SOURCE_DATE_EPOCH where it is
    set, else the time of the checkout's last commit, as tools/make-dist takes it."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    return int(subprocess.run(["git", "-c", f"safe.directory={ROOT}", "-C", ROOT, "log", "-1",
                               "--format=%ct"], capture_output=True, text=True,
                              check=True).stdout)


def dos_time(epoch):
    """A DOS date and time (in UTC) as FAT and zip keep them: the date, then the time in
    two-second steps."""
    year, month, day, hours, minutes, seconds = time.gmtime(epoch)[:6]
    return (year - 1980) << 9 | month << 5 | day, hours << 11 | minutes << 5 | seconds // 2


def ar_members(package):
    """The members of a Debian package (an ar archive): name, time, owner, group, mode, data."""
    with open(package, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        raise AssertionError(f"not an ar archive: {package}")
    at = 8
    while at < len(data):
        header = data[at:at + 60]
        size = int(header[48:58])
        yield (header[:16].decode().strip(), int(header[16:28]), int(header[28:34]),
               int(header[34:40]), int(header[40:48], 8), data[at + 60:at + 60 + size])
        at += 60 + size + size % 2


# The sources' paths from the checkout's root, as a compiler would name them after a folder.
SOURCE_PATH = re.compile(rb"/(?:app|console|interfaces|platform/\w+)/\w+\.(?:cpp|h)\b")


class ReproducibleTest(Folder):
    """What makes every distributable the same from any build of the same commit (a second build
    compares them byte for byte: tools/check-reproducible): each archive's entries carry the
    commit's time, in a fixed order, owned by root, written by no group or other; gzip keeps no
    time or name; the floppy's serial number is the commit's time too; and nothing holds the
    path of the folder that it was built in."""

    def setUp(self):
        super().setUp()
        self.epoch = source_date_epoch()

    def assert_gzip(self, data, what):
        """A gzip stream that names no file and carries no time."""
        self.assertEqual(data[:3], b"\x1f\x8b\x08", what)
        self.assertFalse(data[3] & 0x08, f"{what} names its file")
        self.assertEqual(data[4:8], bytes(4), f"{what} carries a time")

    def assert_contents(self, name, data):
        """A file inside a distributable: no build path, and a gzip file as above."""
        self.assertNotIn(ROOT.encode(), data, f"{name} holds the build's folder, {ROOT}")
        self.assertIsNone(SOURCE_PATH.search(data), f"{name} holds a source's full path")
        if data[:2] == b"\x1f\x8b":
            self.assert_gzip(data, name)

    def assert_tar(self, data, what, owner):
        with tarfile.open(fileobj=io.BytesIO(data)) as archive:
            members = archive.getmembers()
            # cpack writes md5sums, then control: an order of its own, not the folder's.
            if not what.endswith("control.tar.gz"):
                self.assertEqual([m.name for m in members], sorted(m.name for m in members), what)
            for member in members:
                with self.subTest(what=what, member=member.name):
                    self.assertEqual((member.mtime, member.uid, member.gid, member.uname,
                                      member.gname), (self.epoch, 0, 0, owner, owner))
                    self.assertEqual(member.mode, 0o755 if member.isdir() or
                                     member.name.endswith("/mkdrive") else 0o644)
                    if member.isfile():
                        self.assert_contents(member.name, archive.extractfile(member).read())

    def test_the_tarballs(self):
        for tarball in glob.glob(os.path.join(DIST_DIR, "mkdrive-*-linux-*.tar.gz")):
            with open(tarball, "rb") as f:
                data = f.read()
            self.assert_gzip(data, tarball)
            # With numeric owners, the names of the owner and group are left empty.
            self.assert_tar(data, os.path.basename(tarball), "")

    def test_the_packages(self):
        packages = glob.glob(os.path.join(DIST_DIR, "mkdrive_*.deb"))
        self.assertTrue(packages, f"no package in {DIST_DIR}")
        for package in packages:
            members = list(ar_members(package))
            self.assertEqual([m[0] for m in members][:2], ["debian-binary", "control.tar.gz"])
            for name, mtime, owner, group, mode, data in members:
                with self.subTest(package=os.path.basename(package), member=name):
                    self.assertEqual((mtime, owner, group, mode), (self.epoch, 0, 0, 0o100644))
                    if name.endswith(".gz"):
                        self.assert_gzip(data, name)
                    if ".tar" in name:
                        self.assert_tar(data, f"{os.path.basename(package)} {name}", "root")

    def test_the_zips(self):
        for pattern in ("mkdrive-*-windows.zip", "mkdrive-*-dos.zip"):
            with zipfile.ZipFile(only(pattern)) as archive:
                for entry in archive.infolist():
                    with self.subTest(pattern=pattern, entry=entry.filename):
                        # DOS time goes in steps of two seconds, which zip(1) rounds up and
                        # Python's zipfile down.
                        written = calendar.timegm((*entry.date_time, 0, 0, 0))
                        self.assertLessEqual(abs(written - self.epoch), 1, entry.date_time)
                        # No extra fields: those carry the owner and more times.
                        self.assertEqual(entry.extra, b"")
                        self.assertEqual(entry.external_attr >> 16, 0o100755 if
                                         entry.filename.endswith(".exe") else 0o100644)
                        self.assert_contents(entry.filename, archive.read(entry))

    def test_the_floppy_image(self):
        with open(only("mkdrive-*-dos.img"), "rb") as f:
            image = f.read()
        self.assertEqual(struct.unpack_from("<I", image, 39)[0], self.epoch & 0xFFFFFFFF)
        used = floppy_root(image)
        self.assertEqual(len(used), 4, "the label and three files")
        date, clock = dos_time(self.epoch)
        for entry in used.values():
            with self.subTest(entry=entry[:11].decode("ascii")):
                created_clock, created, accessed = struct.unpack_from("<3H", entry, 14)
                written_clock, written = struct.unpack_from("<2H", entry, 22)
                self.assertEqual((created, created_clock, accessed, written, written_clock),
                                 (date, clock, date, date, clock))
        self.assert_contents("the floppy image", image)


if __name__ == "__main__":
    unittest.main(verbosity=2)
