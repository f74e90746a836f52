"""Runs one module of end-to-end tests against a given program.

    run_e2e.py PROGRAM MODULE

MODULE is a module name found beside this file, or the path of a module
elsewhere.

Exits 77 (reported by CTest as skipped) when every test of the module was
skipped, so that a feature not built yet shows as such.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import murel_e2e  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    murel_e2e.PROGRAM = os.path.abspath(sys.argv[1])
    module = sys.argv[2]
    if module.endswith(".py"):
        sys.path.insert(0, os.path.dirname(os.path.abspath(module)))
        module = os.path.basename(module)[:-3]
    suite = unittest.defaultTestLoader.loadTestsFromName(module)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(77)


if __name__ == "__main__":
    main()
