"""The distributables that tools/make-dist leaves in one folder, each tried as its users would:
the Debian package by lintian, the static binary alone in a folder, the Windows zip unzipped
under wine, and the DOS floppy image in DOSBox's A: drive."""

import glob
import os
import shutil
import subprocess
import tarfile
import tempfile
import unittest
import zipfile

from expectations import drive_bytes, report
from test_dos_tool import DOSBOX, run_dosbox
from test_win32_tool import WINE, WinePrefix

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


@unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
class DebianPackageTest(Folder):
    def test_lintian_has_nothing_to_say(self):
        result = subprocess.run(["lintian", "--allow-root", "--fail-on", "error,warning",
                                 only("mkdrive_*_amd64.deb")], capture_output=True)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))


class StaticLinuxTest(Folder):
    def test_static_binary_alone_in_a_folder_makes_a_right_file(self):
        tarball = only("mkdrive-*-linux-x86_64.tar.gz")
        top = os.path.basename(tarball)[:-len(".tar.gz")]
        with tarfile.open(tarball) as archive:
            self.assertEqual(sorted(archive.getnames()),
                             [top] + [f"{top}/{name}" for name in
                                      ("LICENSE", "README", "mkdrive", "mkdrive.1.gz")])
            archive.extractall(self.dir, filter="data")
        binary = self.path(top, "mkdrive")
        alone = self.path("alone")
        os.mkdir(alone)
        shutil.copy(binary, alone)
        kind = subprocess.run(["file", "-b", binary], capture_output=True, check=True).stdout
        self.assertIn(b"statically linked", kind)
        ldd = subprocess.run(["ldd", binary], capture_output=True)
        self.assertIn(b"not a dynamic executable", ldd.stdout + ldd.stderr)
        result = subprocess.run(["./mkdrive", "work", "1"], cwd=alone, capture_output=True,
                                stdin=subprocess.DEVNULL, start_new_session=True, timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertIn(report("work.adf", "1").encode(), result.stdout)
        self.assertEqual(sorted(os.listdir(alone)), ["mkdrive", "work.adf"])
        self.assert_drive(os.path.join(alone, "work.adf"), 1)


@unittest.skipUnless(WINE, "wine is not installed")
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


class DosDisksTest(Folder):
    def test_zip_holds_the_program_and_its_text_in_dos_names(self):
        with zipfile.ZipFile(only("mkdrive-*-dos.zip")) as archive:
            self.assertEqual(sorted(archive.namelist()),
                             ["LICENSE.TXT", "MKDRIVE.COM", "MKDRIVE.TXT"])
            for text in ("LICENSE.TXT", "MKDRIVE.TXT"):
                self.assert_crlf(archive.read(text))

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
