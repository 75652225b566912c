"""What every build of the tool must show and write, whatever system it runs on."""

import re

MIB = 1048576
RECORD = b"123456789012345678901234567890123456789012345678901234567890123\0"

BANNER = [
    "",
    "",
    "Make a hard driver file for Korvan 1.0",
    "Copyright (C) 2026 the mkdrive authors. MIT License.",
]
USAGE = "You must have type the name of the harddriver file and the size in Mb"


# What the progress line gives after its percentage once the fill has gone on for two seconds,
# where the row has room: the rate, then the time left.
RATE = r"(?P<rate>\d+(?:\.\d)?) MiB/s"
TIME_LEFT = r"(?:(?P<hours>\d+):)?(?P<minutes>\d+):(?P<seconds>\d\d) left"
FIGURES = rf"(?P<percent>\d{{1,3}})%(?:, {RATE})?(?:, {TIME_LEFT})?"


def progress_line(name):
    """The progress line of the file whose name matches the pattern given, as a regular
    expression: its percentage, and the rate and the time left where it gives them."""
    return re.compile(rf"Making {name}: {FIGURES}")


def cut_progress_line(row, name, columns):
    """The match of the row as the progress line of the file `name` that the tool draws in a
    row of `columns` cells, or None: the whole line where it fits, with the rate only then;
    else the name cut to fill the row, its last letter shown as "~"; in a row too narrow for a
    letter of it, the figures alone."""
    shown = re.fullmatch(rf"(?:Making (?P<name>[^:]*): )?{FIGURES}", row)
    if shown is None or len(row) > columns:
        return None
    figures = row[shown.start("percent"):]
    cut = shown["name"]
    if cut is None:
        right = len(f"Making x~: {figures}") > columns
    else:
        right = cut == name or (len(row) == columns and len(cut) > 1 and cut.endswith("~") and
                                name.startswith(cut[:-1]))
    if shown["rate"] is not None and len(f"Making {name}: {figures}") > columns:
        right = False
    return shown if right else None


def seconds_left(match):
    """The time left that a match of progress_line gives, in seconds; None where it gives
    none."""
    if match is None or match["seconds"] is None:
        return None
    return (int(match["hours"] or 0) * 60 + int(match["minutes"])) * 60 + int(match["seconds"])


def drive_bytes(mebibytes):
    return RECORD * (16384 * mebibytes)


def report(file_name, size_text):
    return ("I have creat hard driver file " + file_name + " with " + size_text +
            " Mega byte in.")[:80]


def failure(file_name, reason):
    return ("Could not make " + file_name + ": " + reason)[:80]


def project_version():
    """The version that CMake's project() gives, which --version shows."""
    import os
    import re
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(root, "CMakeLists.txt")) as f:
        return re.search(r"project\(mkdrive VERSION ([0-9.]+)", f.read()).group(1)


def assert_help_words(test, run, help):
    """Each word that the help offers shows it, on standard output with exit code 0, as the
    system's Help says, in lines of at most 79 characters; --version gives the version. run
    runs the tool with the words given and gives its result (returncode, stdout, stderr)."""
    first = run(help.word)
    offered = re.search(r"^mkdrive (\S+) \(or (\S+)\) shows this help", first.stdout.decode(),
                        re.M)
    test.assertIsNotNone(offered, first.stdout)
    for word in offered.groups():
        result = first if word == help.word else run(word)
        test.assertEqual(result.returncode, 0, (word, result.stdout, result.stderr))
        if help.quiet_errors:
            test.assertEqual(result.stderr, b"", word)
        text = result.stdout.decode()
        lines = text.split(help.line_end)
        test.assertNotIn("\n", "".join(lines), f"{word}: a line end that is not the system's")
        test.assertEqual(lines[0], "Usage: mkdrive NAME SIZE")
        test.assertEqual(lines[-2:], [help.last, ""])
        for code in help.codes:
            test.assertEqual(len([line for line in lines if line.startswith(code)]), 1, code)
        test.assertLessEqual(max(map(len, lines)), 79)
    result = run("--version")
    test.assertEqual((result.returncode, result.stdout),
                     (0, f"mkdrive {project_version()}{help.line_end}".encode()))
