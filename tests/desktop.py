"""A private desktop for driving the built game from outside: an X server of
its own, the game as its own process, real clicks through XTest (xdotool),
screenshots, and the widget tree read over the accessibility bus."""

import ctypes
import ctypes.util
import io
import os
import signal
import subprocess
import time

import pyatspi
from PIL import Image

SCREEN = (1024, 768)


class Failure(AssertionError):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def wait_for(what, probe, timeout=10.0, interval=0.05):
    """Polls probe() until it returns something true, and returns that."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


class Desktop:
    """An Xvfb server with no window manager, and what runs on it. It never
    resets: a reset when the last client leaves would refuse the next
    program that connects while it runs."""

    def __init__(self):
        self.procs = []
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0",
             "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not report a display")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("NO_AT_BRIDGE", None)
        self.env.pop("GTK_THEME", None)

    def start(self, argv, cwd, env=None):
        proc = subprocess.Popen(argv, cwd=cwd, env=dict(self.env, **(env or {})),
                                stdin=subprocess.DEVNULL,
                                start_new_session=True)
        self.procs.append(proc)
        return proc

    def run(self, argv, **kw):
        return subprocess.run(argv, env=self.env, check=True,
                              capture_output=True, text=True, **kw).stdout

    def close(self):
        for proc in self.procs + [self.xvfb]:
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                    proc.wait(timeout=5)
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    try:
                        os.killpg(proc.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def window(self, title):
        """The X window id of the mapped top-level window with this title."""
        def find():
            r = subprocess.run(["xdotool", "search", "--onlyvisible",
                                "--name", "^%s$" % title],
                               env=self.env, capture_output=True, text=True)
            ids = r.stdout.split()
            return ids[0] if ids else None
        return wait_for("the %r window" % title, find)

    def geometry(self, window):
        """(x, y, width, height) of an X window."""
        out = self.run(["xdotool", "getwindowgeometry", "--shell", window])
        g = dict(line.split("=") for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def click(self, x, y):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y),
                  "click", "1"])
        # Park the pointer away from the widgets so no hover tint stays.
        self.run(["xdotool", "mousemove", "--sync", "1", "1"])

    def close_window(self, window):
        """Asks a window to close, as a window manager's close button does
        (WM_DELETE_WINDOW); there is no window manager here to do it."""
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.c_long, ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        d = x.XOpenDisplay(self.display.encode())
        check(d, "cannot open the display")
        event = _XEvent()
        m = event.xclient
        m.type = 33  # ClientMessage
        m.window = int(window)
        m.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
        m.format = 32
        m.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
        m.data[1] = 0  # CurrentTime
        x.XSendEvent(d, int(window), 0, 0, ctypes.byref(event))
        x.XCloseDisplay(d)

    def screenshot(self, path=None):
        png = subprocess.run(["import", "-display", self.display, "-window",
                              "root", "png:-"], env=self.env, check=True,
                             capture_output=True).stdout
        if path:
            with open(path, "wb") as f:
                f.write(png)
        return Image.open(io.BytesIO(png)).convert("RGB")


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


class Widget:
    """One accessible widget, read at one moment."""

    def __init__(self, acc):
        ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.rect = (ext.x, ext.y, ext.width, ext.height)
        self.role = acc.getRoleName()
        self.name = acc.name
        states = acc.getState()
        self.enabled = states.contains(pyatspi.STATE_ENABLED)
        self.pressed = (states.contains(pyatspi.STATE_CHECKED) or
                        states.contains(pyatspi.STATE_PRESSED))
        self.showing = states.contains(pyatspi.STATE_SHOWING)

    def centre(self):
        x, y, w, h = self.rect
        return x + w // 2, y + h // 2


class Tree:
    """The game window's widgets as the accessibility bus shows them."""

    def __init__(self, pid):
        self.pid = pid

    def _frame(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is None or app.get_process_id() != self.pid:
                    continue
            except Exception:
                continue
            for child in app:
                if child.getRoleName() == "frame" and child.name == "Hangman":
                    return child
        return None

    def read(self):
        frame = wait_for("the window on the accessibility bus", self._frame)
        widgets = []

        def walk(acc):
            for child in acc:
                if child is None:
                    continue
                if child.getRoleName() in ("label", "toggle button",
                                           "push button", "icon"):
                    widgets.append(Widget(child))
                walk(child)
        walk(frame)
        return Widgets(Widget(frame), widgets)


class Widgets:
    def __init__(self, frame, widgets):
        self.frame = frame
        self.all = widgets
        self.letters = [w for w in widgets if w.role == "toggle button"]
        self.labels = [w for w in widgets if w.role == "label"]
        self.icons = [w for w in widgets if w.role == "icon"]
        self.resets = [w for w in widgets
                       if w.role == "push button" and w.name == "Reset"]

    def at(self, widget):
        """A widget's position relative to the window."""
        return (widget.rect[0] - self.frame.rect[0],
                widget.rect[1] - self.frame.rect[1])

    def label_at(self, pos):
        found = [w for w in self.labels if self.at(w) == pos]
        check(len(found) == 1, "one label at %s, found %d" % (pos, len(found)))
        return found[0]

    def letter(self, letter):
        found = [w for w in self.letters if w.name == letter]
        check(len(found) == 1, "one button %s" % letter)
        return found[0]

    def reset(self):
        """The Reset button if one is on show, else None."""
        shown = [w for w in self.resets if w.showing]
        check(len(shown) <= 1, "more than one Reset button on show")
        return shown[0] if shown else None
