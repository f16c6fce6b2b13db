#!/usr/bin/env python3
"""Adds up one test run over several CTest builds.

Each argument is a CTest JUnit file. A test program that left a GoogleTest XML report counts its
cases; one that left none (it crashed, or it is not a GoogleTest program) counts as one case,
passed or failed as CTest saw it. Prints the failures and ends with 'N passed, N failed'.
"""
import os
import sys
import xml.etree.ElementTree as ET


def gtest_counts(report):
    root = ET.parse(report).getroot()
    passed = failed = 0
    failures = []
    for case in root.iter("testcase"):
        if case.get("result") == "skipped" or case.get("status") == "notrun":
            continue
        if case.find("failure") is not None:
            failed += 1
            failures.append("%s.%s" % (case.get("classname"), case.get("name")))
        else:
            passed += 1
    return passed, failed, failures


def main(junit_files):
    passed = failed = 0
    for junit in junit_files:
        if not os.path.exists(junit):
            print("summary: no results in %s" % junit)
            failed += 1
            continue
        build = os.path.basename(os.path.dirname(junit))
        reports = os.path.join(os.path.dirname(junit), "test-reports")
        for test in ET.parse(junit).getroot().iter("testcase"):
            name = test.get("name")
            ok = test.get("status") in ("run", "passed") and test.find("failure") is None
            if test.get("status") in ("notrun", "disabled") and test.find("skipped") is not None:
                continue
            report = os.path.join(reports, name + ".xml")
            if os.path.exists(report):
                p, f, names = gtest_counts(report)
                passed += p
                failed += f
                for n in names:
                    print("FAILED [%s] %s: %s" % (build, name, n))
                if not ok and f == 0:
                    print("FAILED [%s] %s (the program failed after its cases)" % (build, name))
                    failed += 1
            elif ok:
                passed += 1
            else:
                print("FAILED [%s] %s" % (build, name))
                failed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
