"""Runs one class of system tests as one CTest entry.

Exits 0 when every test passed, 1 on any failure, and 77 (which CTest counts as skipped) when
a test was skipped, after printing why. In CI (CI=true) a skip fails instead: there every tool
that the tests need is installed. With --unlisted MODULE CLASS..., checks that the classes
given are all the module's test classes.

What the tests start (shells, wine, DOSBox, fontconfig) keeps its history, settings and caches
in a home folder of the run's own, which goes with it: the user's own home stays as it was."""

import importlib
import os
import shutil
import sys
import tempfile
import unittest

SKIPPED = 77

# The test modules are read where they stand, here and in the Pythons that the tests start,
# without leaving byte-code beside them in the checkout.
sys.dont_write_bytecode = True
os.environ["PYTHONDONTWRITEBYTECODE"] = "1"


def own_home():
    """Points HOME, the shell's history and the XDG folders into a new folder; gives it."""
    home = tempfile.mkdtemp(prefix="mkdrive-home-")
    os.environ.update(HOME=home, HISTFILE=os.path.join(home, ".bash_history"),
                      XDG_CONFIG_HOME=os.path.join(home, ".config"),
                      XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                      XDG_CACHE_HOME=os.path.join(home, ".cache"),
                      XDG_STATE_HOME=os.path.join(home, ".local", "state"))
    return home


def main(name):
    suite = unittest.defaultTestLoader.loadTestsFromName(name)
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    # A class skipped as a whole, in its setUpClass, runs no test and is a skip all the same.
    if result.skipped:
        for test, reason in result.skipped:
            print(f"skipped {test.id()}: {reason}")
        if os.environ.get("CI") == "true":
            print("in CI nothing may be skipped")
            return 1
        return SKIPPED
    if result.testsRun == 0:
        print(f"{name}: no tests ran")
        return 1
    return 0


def unlisted(module_name, listed):
    """Exits 1, naming them, where the module has test classes that CTest was not given: a class
    left out of the list would never run."""
    module = importlib.import_module(module_name)
    loader = unittest.defaultTestLoader
    classes = {name for name, value in vars(module).items()
               if isinstance(value, type) and issubclass(value, unittest.TestCase)
               and value.__module__ == module_name and loader.getTestCaseNames(value)}
    missing = sorted(classes - set(listed))
    for name in missing:
        print(f"{module_name}.{name} is not among the test entries: add it to tests/CMakeLists.txt")
    return 1 if missing else 0


if __name__ == "__main__":
    home = own_home()
    try:
        if sys.argv[1] == "--unlisted":
            code = unlisted(sys.argv[2], sys.argv[3:])
        else:
            code = main(sys.argv[1])
    finally:
        shutil.rmtree(home, ignore_errors=True)
    sys.exit(code)
