#!/usr/bin/env python3
"""A GTK 3 window for the desktop tests: an entry, a text view and a password entry.

Prints "text<TAB>name<TAB>hex" on every change, "focused<TAB>name" once the window manager has given
the named field the focus, "popups<TAB>count" (context menus opened so far) on "popups", moves the focus on "focus NAME", and
ends on "quit" or end of input.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib  # noqa: E402

# Before GTK starts, so that WM_CLASS carries it.
GLib.set_prgname("veskaro-gtk-fields")
from gi.repository import Gtk  # noqa: E402


def say(*fields):
    sys.stdout.write("\t".join(fields) + "\n")
    sys.stdout.flush()


def main():
    wanted_name = sys.argv[1] if len(sys.argv) > 1 else "gtk entry"
    window = Gtk.Window(title="veskaro gtk fields")
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    window.add(box)

    entry = Gtk.Entry()
    entry.get_accessible().set_name("gtk entry")
    view = Gtk.TextView()
    view.set_size_request(300, 80)
    view.get_accessible().set_name("gtk text")
    password = Gtk.Entry()
    password.set_visibility(False)
    password.get_accessible().set_name("gtk password")
    for widget in (entry, view, password):
        box.pack_start(widget, False, False, 2)

    def report(name, text):
        say("text", name, text.encode("utf-8").hex())

    entry.connect("changed", lambda e: report("gtk entry", e.get_text()))
    password.connect("changed", lambda e: report("gtk password", e.get_text()))
    buffer = view.get_buffer()
    buffer.connect(
        "changed", lambda b: report("gtk text", b.get_text(b.get_start_iter(), b.get_end_iter(), True))
    )
    fields = {"gtk entry": entry, "gtk text": view, "gtk password": password}
    wanted = fields[wanted_name]
    popups = [0]
    for widget in (entry, view, password):
        widget.connect("populate-popup", lambda *args: popups.__setitem__(0, popups[0] + 1))

    def check_focus():
        if window.is_active() and wanted.has_focus():
            say("focused", wanted_name)
            return False
        window.present()
        wanted.grab_focus()
        return True

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line or line.startswith("quit"):
            Gtk.main_quit()
            return False
        if line.startswith("popups"):
            say("popups", str(popups[0]))
        if line.startswith("focus "):
            fields[line[len("focus "):].strip()].grab_focus()
        return True

    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    wanted.grab_focus()
    GLib.timeout_add(50, check_focus)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    Gtk.main()


if __name__ == "__main__":
    main()
