#!/usr/bin/python3
"""A text entry of the test's own, in a window titled "Input probe": it
prints each preedit an input method shows in it ("preedit TEXT") and the
text committed to it ("text TEXT"), one line each, so that a test can see
an input method at work before it types into the game.

    im_probe.py"""

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    window = Gtk.Window(title="Input probe")
    entry = Gtk.Entry()
    window.add(entry)
    entry.connect("preedit-changed",
                  lambda _, text: print("preedit", text, flush=True))
    entry.connect("changed",
                  lambda e: print("text", e.get_text(), flush=True))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    print("ready", flush=True)
    Gtk.main()


if __name__ == "__main__":
    main()
