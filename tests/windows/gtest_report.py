#!/usr/bin/env python3
"""Reads one test program's GoogleTest JSON report for tests/windows/run.sh.

    gtest_report.py REPORT LISTING

LISTING is the program's --gtest_list_tests output for the same filter. The
report is complete when it names every listed test and no other: a program
that crashes writes none, or one that lacks the tests after the crash.
Prints one line per failed test, "tool NAME" for a test that started a tool
(it records the property starts_tools) and "unit NAME" for the others, and
exits with 0; exits with 2 after a line on standard error when the report
is missing or incomplete.
"""
import json
import sys


def listed_tests(listing):
    names, suite = set(), None
    for line in listing.splitlines():
        if line.startswith("  "):
            if suite is not None:
                names.add(suite + line.split()[0])
        else:
            head = line.split("  #")[0].strip()
            suite = head if head.endswith(".") else None
    return names


def main():
    report_path, listing_path = sys.argv[1], sys.argv[2]
    with open(listing_path, encoding="utf-8") as listing:
        expected = listed_tests(listing.read())
    try:
        with open(report_path, encoding="utf-8") as report:
            suites = json.load(report).get("testsuites", [])
    except (OSError, ValueError) as problem:
        print(f"no complete report ({problem})", file=sys.stderr)
        return 2
    reported, failed = set(), []
    for suite in suites:
        for test in suite.get("testsuite", []):
            name = f"{suite['name']}.{test['name']}"
            reported.add(name)
            if test.get("failures"):
                failed.append(("tool " if "starts_tools" in test else "unit ") + name)
    if reported != expected:
        missing, extra = len(expected - reported), len(reported - expected)
        print(f"incomplete report: {missing} listed tests missing, {extra} not listed", file=sys.stderr)
        return 2
    for line in failed:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
