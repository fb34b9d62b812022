#!/usr/bin/env python3
"""A tray host and an alert reader for the desktop tests, driven by lines on standard input.

It owns org.kde.StatusNotifierWatcher on the session bus, so that applications show their tray item as
a StatusNotifierItem with a D-Bus menu, as on most desktops. Commands, one per line:
  click LABEL             opens the registered item's menu and clicks the row with that label
  checked LABEL           opens the menu and answers "ok 1" when the row with that label is marked, else "ok 0"
  alert TEXT              waits for an alert whose labels hold TEXT; prints "alert<TAB>hex of all labels"
  press NAME              presses the push button of that name in any application (AT-SPI)
  find TEXT               waits for any accessible object whose name or text holds TEXT (20 s)
  quit
Each answers "ok ...", or "error ..." when it gave up (10 s, "alert" and "press" 120 s).
"""
import sys
import threading
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

WATCHER_XML = """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
</interface></node>
"""

items = []


def say(*fields):
    sys.stdout.write("\t".join(fields) + "\n")
    sys.stdout.flush()


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        service = parameters.unpack()[0]
        # An item may give its path instead of a bus name: then the sender is the service.
        items.append((sender, service) if service.startswith("/") else (service, "/StatusNotifierItem"))
    invocation.return_value(None)


def on_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", [service for service, _ in items])
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def pump(seconds):
    time.sleep(seconds)


def serve_watcher(ready):
    """The watcher answers on a connection and main loop of its own, whatever the commands do."""
    context = GLib.MainContext.new()
    context.push_thread_default()
    address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    bus.register_object("/StatusNotifierWatcher", info, on_call, on_property, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                          GLib.Variant("(su)", ("org.kde.StatusNotifierWatcher", 4)), GLib.VariantType("(u)"),
                          Gio.DBusCallFlags.NONE, 5000, None)
    ready.append(reply.unpack()[0] == 1)
    GLib.MainLoop.new(context, False).run()


def call(bus, name, path, interface, method, args, reply):
    return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def find_row(layout, label):
    row_id, properties, children = layout
    if properties.get("label", "").replace("_", "") == label:
        return row_id, properties
    for child in children:
        found = find_row(child, label)
        if found is not None:
            return found
    return None


def with_row(bus, label, act):
    """Opens the registered item's menu and calls act(menu service, menu path, row id, row properties)."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        pump(0.1)
        for service, item_path in list(items):
            try:
                menu = call(bus, service, item_path, "org.freedesktop.DBus.Properties", "Get",
                            GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)").unpack()[0]
                call(bus, service, menu, "com.canonical.dbusmenu", "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")
                pump(0.2)
                layout = call(bus, service, menu, "com.canonical.dbusmenu", "GetLayout",
                              GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()[1]
                row = find_row(layout, label)
                if row is not None:
                    return act(service, menu, row[0], row[1])
            except GLib.Error:
                pass
    return "error no tray row " + label


def click(bus, label):
    def clicked(service, menu, row, _):
        call(bus, service, menu, "com.canonical.dbusmenu", "Event",
             GLib.Variant("(isvu)", (row, "clicked", GLib.Variant("i", 0), 0)), None)
        return "ok"
    return with_row(bus, label, clicked)


def checked(bus, label):
    return with_row(bus, label, lambda service, menu, row, properties:
                    "ok " + ("1" if properties.get("toggle-state", 0) == 1 else "0"))


def walk(node, depth=0):
    if node is None or depth > 25:
        return
    yield node
    try:
        count = node.get_child_count()
    except GLib.Error:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.Error:
            continue
        yield from walk(child, depth + 1)


def applications():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        yield desktop.get_child_at_index(i)


def texts_of(window):
    texts = []
    for node in walk(window):
        try:
            if node.get_role() == Atspi.Role.LABEL:
                texts.append(node.get_name() or "")
        except GLib.Error:
            pass
    return texts


def alert(text):
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        for application in applications():
            for window in walk(application, 23):
                try:
                    if window.get_role() not in (Atspi.Role.DIALOG, Atspi.Role.ALERT):
                        continue
                except GLib.Error:
                    continue
                labels = "\n".join(texts_of(window))
                if text in labels:
                    return "alert\t" + labels.encode("utf-8").hex()
        time.sleep(0.3)
    return "error no alert with " + text


def press(name):
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        for application in applications():
            for node in walk(application):
                try:
                    if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == name:
                        action = node.get_action_iface()
                        for i in range(action.get_n_actions()):
                            if action.get_action_name(i) in ("press", "click", "Press"):
                                action.do_action(i)
                                return "ok"
                        action.do_action(0)
                        return "ok"
                except GLib.Error:
                    continue
        time.sleep(0.3)
    return "error no button " + name


def find(text):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        for application in applications():
            for node in walk(application):
                try:
                    if text in (node.get_name() or ""):
                        return "ok"
                    if text in (node.get_description() or ""):
                        return "ok"
                    iface = node.get_text_iface()
                    if iface and text in (iface.get_text(0, -1) or ""):
                        return "ok"
                except GLib.Error:
                    continue
        time.sleep(0.3)
    return "error nothing shows " + text


def main():
    owned = []
    threading.Thread(target=serve_watcher, args=(owned,), daemon=True).start()
    deadline = time.monotonic() + 10
    while not owned and time.monotonic() < deadline:
        time.sleep(0.02)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    say("ready" if owned and owned[0] else "error watcher name not owned")
    for line in sys.stdin:
        command, _, argument = line.rstrip("\n").partition(" ")
        if command == "quit":
            break
        if command == "click":
            say(click(bus, argument))
        elif command == "checked":
            say(checked(bus, argument))
        elif command == "alert":
            say(alert(argument))
        elif command == "press":
            say(press(argument))
        elif command == "find":
            say(find(argument))


if __name__ == "__main__":
    main()
