#!/usr/bin/python3
"""An accessibility registry that never answers, as a stuck one does: it
owns the registry's name on the bus it is given and leaves every call made
to it unanswered.

    registry_stub.py ADDRESS

It prints "ready" once it owns the name."""

import sys

from gi.repository import Gio, GLib

NAME = "org.a11y.atspi.Registry"


def main():
    loop = GLib.MainLoop()
    bus = Gio.DBusConnection.new_for_address_sync(
        sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    held = []

    def unanswered(connection, message, incoming):
        # Calls to the registry are kept, never answered; the bus's own
        # messages pass.
        if (incoming and message.get_message_type()
                == Gio.DBusMessageType.METHOD_CALL):
            held.append(message)
            return None
        return message

    bus.add_filter(unanswered)
    Gio.bus_own_name_on_connection(
        bus, NAME, Gio.BusNameOwnerFlags.NONE,
        lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
