#!/usr/bin/env python3
"""Runs in a terminal for the desktop tests: takes the terminal's input raw (no echo, no line
editing) and appends every byte to the file named by the first argument; creates FILE.ready first."""
import os
import sys
import tty

out = sys.argv[1]
tty.setraw(0)
with open(out, "ab", buffering=0) as received:
    open(out + ".ready", "w").close()
    while True:
        data = os.read(0, 4096)
        if not data:
            break
        received.write(data)
