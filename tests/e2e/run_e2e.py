"""Runs end-to-end tests against a given program.

    run_e2e.py PROGRAM NAME... [--skip NAME]...

NAME is a module found beside this file, the path of a module elsewhere, or
a module's class (test_lifecycle.LifecycleTest); --skip leaves out a class
of the modules named.

Exits 77 (reported by CTest as skipped) when every test run was skipped, so
that a feature not built yet shows as such. Under CI (CI=true) a skipped test
fails the run instead: there every tool is meant to be installed, and a suite
that passed by skipping would hide that one is not. Either way the reasons
for the skips end the output, so that what is missing is named.
"""

import collections
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import murel_e2e  # noqa: E402


def flatten(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from flatten(item)
        else:
            yield item


def main():
    args, skip = sys.argv[1:], []
    while "--skip" in args:
        i = args.index("--skip")
        if i + 1 >= len(args):
            sys.exit(__doc__)
        skip.append(args[i + 1])
        del args[i:i + 2]
    if len(args) < 2:
        sys.exit(__doc__)
    murel_e2e.PROGRAM = os.path.abspath(args[0])
    suite = unittest.TestSuite()
    for name in args[1:]:
        if name.endswith(".py"):
            sys.path.insert(0, os.path.dirname(os.path.abspath(name)))
            name = os.path.basename(name)[:-3]
        loaded = unittest.defaultTestLoader.loadTestsFromName(name)
        suite.addTests(t for t in flatten(loaded)
                       if not any(t.id().startswith(s + ".") for s in skip))
    if not suite.countTestCases():
        sys.exit("run_e2e.py: no tests left to run")
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    reasons = collections.Counter(reason for _, reason in result.skipped)
    under_ci = os.environ.get("CI", "").lower() in ("true", "1", "yes")
    for reason, count in sorted(reasons.items()):
        print("%d of %d tests skipped%s: %s" % (count, result.testsRun,
                                                 ", which fails under CI" if under_ci else "",
                                                 reason), file=sys.stderr)
    if not result.wasSuccessful() or (under_ci and result.skipped):
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(77)


if __name__ == "__main__":
    main()
