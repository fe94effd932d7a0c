"""What the script tests share: running a child routine of the test program that they were given."""

import subprocess
import sys


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def run_routine(name, *arguments):
    """Runs CHILD_ROUTINE(name) under Wine, and fails when one of its expectations does."""
    subprocess.run(["wine", sys.argv[1], "--routine", name, *map(str, arguments)], check=True)
