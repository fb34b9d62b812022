#!/usr/bin/env python3
"""A window of one colour over the whole screen, behind the floating bar in the desktop tests.

With "full" it asks the window manager for full screen. Prints "shown" once it is mapped and ends on end
of input.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402


def main():
    window = Gtk.Window(title="veskaro backdrop")
    window.set_decorated(False)
    window.move(0, 0)
    window.resize(1920, 1080)
    css = Gtk.CssProvider()
    css.load_from_data(b"window { background-color: #4a7090; }")
    Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css, Gtk.STYLE_PROVIDER_PRIORITY_USER)
    if len(sys.argv) > 1 and sys.argv[1] == "full":
        window.fullscreen()

    window.connect("map-event", lambda *_: print("shown", flush=True))
    window.connect("destroy", Gtk.main_quit)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, lambda *_: bool(sys.stdin.readline()) or Gtk.main_quit())
    window.show_all()
    Gtk.main()


main()
