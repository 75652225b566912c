#!/usr/bin/python3
"""Times MKDRIVE.COM against FLOOR.COM, the least that a DOS program can do to make the same file
(bench/dos/floor.cpp), alternated three times in one session of each DOS engine, and prints each
time, as the BIOS's tick count inside DOS gives it, and the median of the pairs' ratios; and
whether the two programs' files are byte-identical. It asserts nothing about time.

    /usr/bin/python3 bench/dos.py              DOSBox (its default cycles, 32 MiB) and DOSBox-X
                                               (cycles=fixed 3000, 16 MiB)
    /usr/bin/python3 bench/dos.py --quick      the same at 2 MiB: proves that it works
    /usr/bin/python3 bench/dos.py --freedos    FreeDOS in qemu-system-i386 too (8 MiB), from the
                                               tests' boot floppy, or the gzipped image that
                                               MKDRIVE_FREEDOS_FLOPPY names

The programs come from build/, made afresh, or from the folder that MKDRIVE_DOS_DIR names, as
they are there (another build of MKDRIVE.COM to measure, say). An engine that is missing here is
named as left out, with why."""
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
DOS_DIR = os.environ.get("MKDRIVE_DOS_DIR")
PROGRAMS = ("MKDRIVE.COM", "FLOOR.COM", "TICKS.COM")
PAIRS = 3
TICKS_PER_SECOND = 1193182 / 65536
# The tick count goes back to 0 at midnight.
TICKS_PER_DAY = 0x1800B0

DOSBOX_CONFIG = """\
[sdl]
output=surface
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
[autoexec]
"""


def batch(mebibytes):
    """The session's lines: the tick count before the first program and after each."""
    lines = ["@echo off", "TICKS"]
    for _ in range(PAIRS):
        lines += [f"MKDRIVE WORK {mebibytes}", "TICKS", f"FLOOR {mebibytes}", "TICKS"]
    return lines


def run(command, seconds, allowed=(0,), **options):
    result = subprocess.run(["timeout", str(seconds), *command], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, errors="replace", **options)
    if result.returncode not in allowed:
        raise RuntimeError(f"{command[0]} ended with {result.returncode}: "
                           f"{result.stderr[-600:].strip()}")
    return result.returncode


class DosBox:
    name = "DOSBox 0.74, its default cycles"
    mebibytes = 32

    @staticmethod
    def missing():
        return None if shutil.which("dosbox") else "dosbox is not installed (Debian's dosbox)"

    def run(self, folder, lines):
        config = os.path.join(folder, "dosbox.conf")
        with open(config, "w") as f:
            f.write(DOSBOX_CONFIG + "\n".join([f"mount c {folder}/c", "c:", *lines, "exit"]) +
                    "\n")
        env = {**os.environ, "HOME": folder, "SDL_VIDEODRIVER": "dummy",
               "SDL_AUDIODRIVER": "dummy"}
        run(["dosbox", "-conf", config], 3600, env=env, cwd=folder)


class DosBoxX:
    name = "DOSBox-X (npm emulators), cycles=fixed 3000"
    mebibytes = 16

    @staticmethod
    def missing():
        if not shutil.which("node"):
            return "node is not installed (Debian's nodejs)"
        if not os.path.exists(os.path.join(ROOT, "node_modules", "emulators", "package.json")):
            return "the npm package emulators is not installed: run npm ci in " + ROOT
        return None

    def run(self, folder, lines):
        config = os.path.join(folder, "dosbox-x.conf")
        with open(config, "w") as f:
            f.write("[cpu]\ncputype=386\ncycles=fixed 3000\n[autoexec]\n" +
                    "\n".join(["mount c .", "c:", *lines, "echo end-of-session"]) + "\n")
        # The emulator built to WebAssembly traps now and then (exit 3, the folder left as it
        # was): the session is run again, a few times at most, and says so.
        for _ in range(3):
            code = run(["node", os.path.join(ROOT, "tests", "system", "dosbox_x.js"),
                        os.path.join(folder, "c"), config, "3000", os.devnull], 3600,
                       allowed=(0, 3), cwd=ROOT)
            if code == 0:
                return
            print("   DOSBox-X failed on its own; running the session again", flush=True)
        raise RuntimeError("DOSBox-X failed on its own three times")


class FreeDos:
    """FreeDOS from its boot floppy in qemu-system-i386, with a hard disk image of its own as
    C:, written with mtools; QUIT.COM ends the session through QEMU's isa-debug-exit port."""
    name = "FreeDOS in qemu-system-i386"
    mebibytes = 8
    floppy = os.environ.get("MKDRIVE_FREEDOS_FLOPPY",
                            os.path.join(ROOT, "tests", "fixtures", "freedos", "freedos144.img.gz"))

    def missing(self):
        for program, package in (("qemu-system-i386", "qemu-system-x86"), ("mcopy", "mtools")):
            if not shutil.which(program):
                return f"{program} is not installed (Debian's {package})"
        if not os.path.exists(self.floppy):
            return f"no FreeDOS boot floppy at {self.floppy} (a gzipped image)"
        return None

    def run(self, folder, lines):
        drive = os.path.join(folder, "c")
        floppy = os.path.join(folder, "a.img")
        with gzip.open(self.floppy) as packed, open(floppy, "wb") as image:
            shutil.copyfileobj(packed, image)
        autoexec = os.path.join(folder, "AUTOEXEC.BAT")
        with open(autoexec, "w", newline="\r\n") as f:
            f.write("\n".join([*lines[:1], "C:", *lines[1:], "QUIT"]) + "\n")
        run(["mcopy", "-o", "-i", floppy, autoexec, "::AUTOEXEC.BAT"], 60)
        # Room for both files and the programs, on one FAT16 partition's worth of sectors.
        disk = os.path.join(folder, "c.img")
        megabytes = 2 * self.mebibytes + 8
        with open(disk, "wb") as f:
            f.truncate(megabytes << 20)
        run(["mformat", "-i", disk, "-T", str(megabytes * 2048), "-h", "16", "-s", "63",
             "-H", "0", "::"], 60)
        for program in (*PROGRAMS, "QUIT.COM"):
            run(["mcopy", "-i", disk, os.path.join(drive, program), "::"], 60)
        # isa-debug-exit ends QEMU with (value << 1) | 1 as its exit code: QUIT writes 0.
        result = subprocess.run(
            ["timeout", "3600", "qemu-system-i386", "-display", "none", "-m", "16",
             "-boot", "a", "-drive", f"file={floppy},format=raw,if=floppy",
             "-drive", f"file={disk},format=raw,if=ide", "-device",
             "isa-debug-exit,iobase=0xf4,iosize=0x04"], stdin=subprocess.DEVNULL,
            capture_output=True, text=True, errors="replace")
        if result.returncode != 1:
            raise RuntimeError(f"qemu-system-i386 ended with {result.returncode}: "
                               f"{result.stderr[-600:].strip()}")
        for name in ("TIMES.TXT", "WORK.ADF", "FLOOR.ADF"):
            run(["mcopy", "-o", "-i", disk, "::" + name, os.path.join(drive, name)], 60)


def times_of(path):
    with open(path) as f:
        ticks = [int(line) for line in f if line.strip()]
    days = 0
    counted = []
    for i, tick in enumerate(ticks):
        if i > 0 and tick < ticks[i - 1]:
            days += 1
        counted.append(days * TICKS_PER_DAY + tick)
    return [later - earlier for earlier, later in zip(counted, counted[1:])]


def same_file(a, b):
    with open(a, "rb") as first, open(b, "rb") as second:
        while True:
            x, y = first.read(1 << 20), second.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def bench(engine, mebibytes, work):
    folder = tempfile.mkdtemp(prefix="dos-", dir=work)
    drive = os.path.join(folder, "c")
    os.mkdir(drive)
    for program in (*PROGRAMS, "QUIT.COM"):
        shutil.copy(os.path.join(DOS_DIR or BUILD, program), drive)
    print(f"== {engine.name}: {mebibytes} MiB, MKDRIVE.COM and FLOOR.COM alternated "
          f"{PAIRS} times", flush=True)
    engine.run(folder, batch(mebibytes))
    times = times_of(os.path.join(drive, "TIMES.TXT"))
    if len(times) != 2 * PAIRS:
        raise RuntimeError(f"the session gave {len(times)} times, not {2 * PAIRS}")
    made, floor = os.path.join(drive, "WORK.ADF"), os.path.join(drive, "FLOOR.ADF")
    print(f"{'pair':>6} {'MKDRIVE ticks':>14} {'s':>7} {'FLOOR ticks':>12} {'s':>7} {'ratio':>7}")
    ratios = []
    for pair in range(PAIRS):
        m, f = times[2 * pair], times[2 * pair + 1]
        ratios.append(m / f if f else float("inf"))
        print(f"{pair + 1:>6} {m:>14} {m / TICKS_PER_SECOND:>7.2f} {f:>12} "
              f"{f / TICKS_PER_SECOND:>7.2f} {ratios[-1]:>7.3f}")
    size = os.path.getsize(made) if os.path.exists(made) else None
    identical = size == mebibytes << 20 and os.path.exists(floor) and same_file(made, floor)
    print(f"   median MKDRIVE/FLOOR {statistics.median(ratios):.3f}; the files "
          f"{'are byte-identical' if identical else 'DIFFER'} ({size} bytes)", flush=True)
    shutil.rmtree(folder)


def main(arguments):
    quick = "--quick" in arguments
    engines = [DosBox(), DosBoxX()] + ([FreeDos()] if "--freedos" in arguments else [])
    if not DOS_DIR:
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", BUILD, "-j", "4", "--target", "MKDRIVE_COM",
                        "FLOOR_COM", "TICKS_COM", "QUIT_COM"], check=True,
                       stdout=subprocess.DEVNULL)
    work = tempfile.mkdtemp(prefix="bench-dos.")
    try:
        for engine in engines:
            why = engine.missing()
            if why:
                print(f"== {engine.name}: left out, {why}")
                continue
            bench(engine, 2 if quick else engine.mebibytes, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])
