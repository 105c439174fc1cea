#!/usr/bin/python3
"""A settings portal of the test's own, on the session bus it is started
on: it answers Read for the colour scheme, and sends SettingChanged as it
is told on its standard input, one command a line:

    storm COUNT SECONDS    COUNT changes in SECONDS, dark and light in
                           turn, the last one light
    bad COUNT              COUNT signals of each wrong type
    other                  the portal's other appearance settings and the
                           desktop's own colour scheme, each changed: a
                           contrast of 0 and an accent colour, which a
                           reader of any key would take for no preference
    set SCHEME             one change
    answer                 answers the Reads held so far
    hold 1|0               holds the Reads to come, or answers them

    portal_stub.py SCHEME WRAPS [hold]   (SCHEME 0 none, 1 dark, 2 light,
                                          or "string" and "uint64" for a
                                          dark answer of another type;
                                          the value wrapped in WRAPS
                                          variants; with hold, Read is
                                          answered only when told)

It prints "ready" once it owns the portal's name, and "done" after each
command, with the time it was done on the machine's monotonic clock."""

import sys
import time

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
IFACE = "org.freedesktop.portal.Settings"
XML = """<node><interface name="%s">
<method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
<arg type="v" direction="out"/></method>
<signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
</interface></node>""" % IFACE

# An answer of a type no portal gives: what a broken one may send.
MISTYPED = {"string": GLib.Variant("s", "prefer-dark"),
            "uint64": GLib.Variant("t", 1)}
scheme = sys.argv[1] if sys.argv[1] in MISTYPED else int(sys.argv[1])
wraps = int(sys.argv[2])
hold = sys.argv[3:] == ["hold"]
held = []
bus = None


def wrapped(value):
    v = MISTYPED[value] if value in MISTYPED else GLib.Variant("u", value)
    for _ in range(wraps - 1):
        v = GLib.Variant("v", v)
    return v


def call(conn, sender, path, iface, method, params, invocation):
    ns, key = params.unpack()
    if (ns, key) == ("org.freedesktop.appearance", "color-scheme") and hold:
        held.append(invocation)
    elif (ns, key) == ("org.freedesktop.appearance", "color-scheme"):
        invocation.return_value(GLib.Variant("(v)", (wrapped(scheme),)))
    else:
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound",
                                     "no such setting")


def emit(params):
    bus.emit_signal(None, PATH, IFACE, "SettingChanged", params)


def change(value):
    # A change comes in one variant, whatever Read wraps its answer in.
    emit(GLib.Variant("(ssv)", ("org.freedesktop.appearance", "color-scheme",
                                GLib.Variant("u", value))))


def command(line):
    global scheme, hold
    words = line.split()
    if words[0] == "storm":
        count, seconds = int(words[1]), float(words[2])
        start = time.monotonic()
        for i in range(count):
            scheme = 1 if (count - i) % 2 == 0 else 2
            change(scheme)
            bus.flush_sync(None)
            time.sleep(max(0, start + seconds * (i + 1) / count - time.monotonic()))
    elif words[0] == "bad":
        ns, key = "org.freedesktop.appearance", "color-scheme"
        for _ in range(int(words[1])):
            emit(GLib.Variant("(ssu)", (ns, key, 1)))
            emit(GLib.Variant("(ss)", (ns, key)))
            emit(GLib.Variant("(sss)", (ns, key, "prefer-dark")))
            emit(GLib.Variant("(ssv)", (ns, key, GLib.Variant("s", "dark"))))
        bus.flush_sync(None)
    elif words[0] == "other":
        for ns, key, value in (
                ("org.freedesktop.appearance", "contrast", GLib.Variant("u", 0)),
                ("org.freedesktop.appearance", "accent-color",
                 GLib.Variant("(ddd)", (0.2, 0.4, 0.8))),
                ("org.gnome.desktop.interface", "color-scheme",
                 GLib.Variant("s", "default"))):
            emit(GLib.Variant("(ssv)", (ns, key, value)))
        bus.flush_sync(None)
    elif words[0] == "answer":
        for invocation in held:
            invocation.return_value(GLib.Variant("(v)", (wrapped(scheme),)))
        held.clear()
        bus.flush_sync(None)
    elif words[0] == "hold":
        hold = words[1] == "1"
    elif words[0] == "set":
        scheme = int(words[1])
        change(scheme)
        bus.flush_sync(None)
    print("done %f" % time.monotonic(), flush=True)


def main():
    global bus
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(XML)
    bus.register_object(PATH, info.interfaces[0], call, None, None)

    def owned(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE,
                                   owned, lambda *_: loop.quit())

    def on_input(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        command(line)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()),
                      GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN, on_input)
    loop.run()


if __name__ == "__main__":
    main()
