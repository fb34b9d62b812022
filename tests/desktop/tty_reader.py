#!/usr/bin/env python3
"""Run inside a terminal for the desktop tests: every byte the terminal sends goes to the file
named first, as it comes, with the terminal in raw mode (nothing waits for a line end)."""
import os
import sys
import tty

out = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
tty.setraw(0)
while True:
    data = os.read(0, 4096)
    if not data:
        break
    os.write(out, data)
