"""Helpers shared by the tests that run a real build of the tool."""

import os
import unittest

IN_CI = os.environ.get("CI") == "true"


def skip_unless(available, reason):
    """Skips a test where the machine lacks what it needs, except in CI, where that fails."""
    if available:
        return lambda test: test
    if IN_CI:
        def fail(test):
            if isinstance(test, type):
                test.setUp = lambda self: self.fail("needed in CI: " + reason)
                return test
            return lambda self: self.fail("needed in CI: " + reason)
        return fail
    return unittest.skip(reason)


def read_text(path):
    with open(path) as f:
        return f.read()
