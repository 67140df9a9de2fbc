#!/usr/bin/python3
"""Runs Debian's Orca, unchanged, under a process name of its own.

Orca names its process "orca", refuses to start while any other process of
the same user is so named, and its --replace kills every one of them: two
desktops of the same user, tests side by side, could not each have their own.
Here Orca's own starter is run as it is, except that the name it gives its
process is this one's: every other part of it, its arguments included, is
Orca's.
"""
import ctypes
import os
import sys

NAME = b"tessaro-orca"  # at most 15 bytes: the kernel's limit for a name
STARTER = "/usr/bin/orca"


def name_this_process(_name):
    libc = ctypes.CDLL("libc.so.6")
    libc.prctl(15, ctypes.c_char_p(NAME), 0, 0, 0)  # PR_SET_NAME
    return True


def main():
    # This file's folder holds the tests' own modules, none of them Orca's.
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path[:] = [p for p in sys.path if os.path.abspath(p or ".") != here]
    with open(STARTER, encoding="utf-8") as f:
        code = compile(f.read(), STARTER, "exec")
    starter = {"__name__": "orca_starter", "__file__": STARTER}
    exec(code, starter)  # defines Orca's start-up; its main runs below
    starter["setProcessName"] = name_this_process
    sys.argv[0] = STARTER
    return starter["main"]()


if __name__ == "__main__":
    sys.exit(main())
