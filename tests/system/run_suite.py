"""Runs one class of system tests as one CTest entry.

Exits 0 when every test passed, 1 on any failure, and 77 (which CTest counts as skipped) when
a test was skipped, after printing why. In CI (CI=true) a skip fails instead: there every tool
that the tests need is installed."""

import os
import sys
import unittest

SKIPPED = 77


def main(name):
    suite = unittest.defaultTestLoader.loadTestsFromName(name)
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun == 0:
        print(f"{name}: no tests ran")
        return 1
    if result.skipped:
        for test, reason in result.skipped:
            print(f"skipped {test.id()}: {reason}")
        if os.environ.get("CI") == "true":
            print("in CI nothing may be skipped")
            return 1
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
