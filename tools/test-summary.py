"""The summary of one build's tests, for tools/check, from CTest's JUnit report of the run
(test-report.xml in the build folder): how many entries passed, were skipped and failed; each
entry that was skipped in part or as a whole, with the tests of it that were skipped and why;
the entries that failed; and the entries that this build leaves out, with why
(tests-left-out.txt). The counts go to test-totals.txt (passed, skipped, failed) and each
skipped entry's causes, one a line, to skip-causes.txt, for the lines that end the check.

Usage: python3 -B tools/test-summary.py BUILD_FOLDER"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# How CTest's report tells a skip (the entry's exit code, or its output) from an entry that it
# could not start at all (no such program, a fixture that failed), which CTest counts as failed.
SKIP_MESSAGES = re.compile(r"SKIP_RETURN_CODE=|SKIP_REGULAR_EXPRESSION_MATCHED$")


def skips(name, output):
    """The entry's skipped tests as run_suite.py and the checks print them, "skipped ENTRY.TEST:
    WHY" or, for an entry skipped as a whole, "skipped ENTRY: WHY" or "skipped: WHY", each once
    and without the entry's name; and how many tests it ran, where it says."""
    lines, ran = [], None
    for line in output.splitlines():
        found = re.match(r"Ran (\d+) tests? in ", line)
        if found:
            ran = int(found.group(1))
        if line.startswith("skipped: "):
            line = f"skipped {name}{line[len('skipped'):]}"
        if not line.startswith("skipped "):
            continue
        line = line[len("skipped "):]
        if line.startswith(name + "."):
            line = line[len(name) + 1:]
        elif line.startswith(name + ": "):
            line = line[len(name):]
        if line not in lines:
            lines.append(line)
    return lines, ran


def cause(line):
    return line.partition(": ")[2] or line


def summary(folder):
    log = os.path.join(folder, "test-output.log")
    try:
        entries = ElementTree.parse(os.path.join(folder, "test-report.xml")).getroot()
    except (OSError, ElementTree.ParseError):
        print(f"   CTest gave no report: see its output, {log}")
        return
    passed, skipped, failed = [], [], []
    for entry in entries.iter("testcase"):
        name, status = entry.get("name"), entry.get("status")
        skip = entry.find("skipped")
        if status == "run":
            passed.append(name)
        elif status == "notrun" and skip is not None and SKIP_MESSAGES.match(
                skip.get("message", "")):
            skipped.append((name, entry.findtext("system-out") or ""))
        else:
            failed.append(name)

    left_out = {}
    path = os.path.join(folder, "tests-left-out.txt")
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                entry, _, why = line.rstrip("\n").partition("\t")
                if why:
                    left_out.setdefault(why, []).append(entry)
    left_count = sum(map(len, left_out.values()))
    what = (f"every test but those of the {left_count} entries left out of this build (below)"
            if left_count else "every test")
    total = len(passed) + len(skipped) + len(failed)
    print(f"   {total} CTest entries (each GoogleTest case, each class of system tests and each "
          f"check is one) hold {what}: {len(passed)} passed, {len(skipped)} skipped in part or "
          f"whole, {len(failed)} failed")
    with open(os.path.join(folder, "test-totals.txt"), "w") as f:
        print(len(passed), len(skipped), len(failed), file=f)

    # Each cause once for each entry that it skipped, for the count at the end.
    causes = []
    for name, output in skipped:
        lines, ran = skips(name, output)
        lines = lines or [": it gave no reason"]
        shown = "".join(f"\n      {line}" for line in lines)
        reasons = list(dict.fromkeys(map(cause, lines)))
        if ran is not None and ran > len(lines):
            print(f"   {name}: {len(lines)} of its {ran} tests skipped, the other "
                  f"{ran - len(lines)} passed:{shown}")
        elif len(reasons) == 1:
            print(f"   {name}: skipped as a whole: {reasons[0]}")
        else:
            print(f"   {name}: skipped as a whole:{shown}")
        causes += reasons
    with open(os.path.join(folder, "skip-causes.txt"), "w") as f:
        f.writelines(f"{line}\n" for line in causes)
    for name in failed:
        print(f"   {name}: failed")
    if left_out:
        print("   left out of this build:")
    for why, names in left_out.items():
        print(f"      {', '.join(names)}: {why}")


if __name__ == "__main__":
    summary(sys.argv[1])
