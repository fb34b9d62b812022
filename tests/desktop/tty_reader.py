#!/usr/bin/env python3
"""Run inside a terminal for the desktop tests: every byte the terminal sends goes to the file
named first, as it comes, with the terminal in raw mode (nothing waits for a line end)."""
import os
import sys
import termios
import tty

# Raw mode first, and without flushing: the file appearing tells the test that typing may begin, and
# keys typed before the switch would otherwise be dropped.
tty.setraw(0, termios.TCSANOW)
out = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
while True:
    data = os.read(0, 4096)
    if not data:
        break
    os.write(out, data)
