"""A private desktop for driving the built game from outside: a bare X
server, one with a window manager, or a Wayland compositor, all of its own;
the game as its own process, real clicks through XTest (xdotool),
screenshots, and the widget tree read over the accessibility bus."""

import ctypes
import ctypes.util
import io
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

from PIL import Image

# The X server's screen. On Wayland the compositor's output is a window of
# this size at the top-left of a larger X screen, so that the pointer can
# leave it and come back (the compositor only sees motion after an enter).
SCREEN = (1024, 768)
# The X window managers, which frame the game's window.
MANAGERS = ("openbox", "xfwm4", "kwin")
KINDS = ("x",) + MANAGERS + ("wayland",)
# The tests' own small programs (stub services, probes) beside this file.
TESTS = os.path.dirname(os.path.abspath(__file__))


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


def holds(what, probe, timeout=5.0):
    """Runs probe() until it raises no Failure, for what the screen shows a
    moment after the widgets say so (a repaint, a compositor's frame)."""
    end = time.monotonic() + timeout
    while True:
        try:
            return probe()
        except Failure:
            if time.monotonic() > end:
                raise
        time.sleep(0.05)


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36


def _die_with_parent():
    """In a child before it runs its program: it is killed when the test
    that started it ends, however the test ends."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def spawn(argv, **kw):
    """Starts a program that lives no longer than the test: in a process
    group of its own, killed when the test's process dies."""
    return subprocess.Popen(argv, start_new_session=True,
                            preexec_fn=_die_with_parent, **kw)


def _read_line(fd, proc, what, timeout=10.0):
    """The first line a starting server writes to fd, or a Failure within
    the timeout if it writes none or dies first."""
    end = time.monotonic() + timeout
    data = b""
    with os.fdopen(fd, "rb", buffering=0) as f:
        while b"\n" not in data:
            left = end - time.monotonic()
            if left <= 0 or not select.select([f], [], [], left)[0]:
                raise Failure("%s did not start within %d s" % (what, timeout))
            chunk = f.read(256)
            if not chunk:
                raise Failure("%s ended at its start (status %s)"
                              % (what, proc.wait()))
            data += chunk
    return data.split(b"\n")[0].decode().strip()


def _start_server(what, argv, env):
    """Starts a server that writes where it listens to a descriptor it is
    given, "{fd}" in its arguments; returns it and that first line."""
    read, write = os.pipe()
    proc = spawn([a.replace("{fd}", str(write)) for a in argv], env=env,
                 pass_fds=[write], stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        return proc, _read_line(read, proc, what)
    except Failure:
        proc.kill()
        raise


def _start_xvfb(size, env):
    """An Xvfb server on a display number it picks itself. It never resets:
    a reset when the last client leaves would refuse the next program that
    connects while it runs."""
    proc, number = _start_server(
        "the X server", ["Xvfb", "-displayfd", "{fd}", "-screen", "0",
                         "%dx%dx24" % size, "-nolisten", "tcp", "-noreset"],
        env)
    return proc, ":" + number


def _start_bus(env, folder):
    """A session bus of the test's own. The services it starts, the
    accessibility bus among them, see the test's display, runtime folder
    and homes, so that none of their sockets or files is shared."""
    return _start_server(
        "the session bus", ["dbus-daemon", "--session", "--nofork",
                            "--address=unix:path=" + os.path.join(folder, "bus"),
                            "--print-address={fd}"], env)


def _alive(pid, title):
    """Fails where the program has ended (its child's entry left for its
    parent to read), as one that crashes before its window shows does."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        state = "Z"
    if state == "Z":
        status = os.waitpid(pid, os.WNOHANG)[1]
        check(False, "the program ended before its %r window showed (%s)"
              % (title, "signal %d" % os.WTERMSIG(status)
                 if os.WIFSIGNALED(status) else
                 "status %d" % os.WEXITSTATUS(status)))
    return True


class Desktop:
    """A desktop of its own and what runs on it, of one of five kinds:
    "x", a bare X server; "openbox", "xfwm4" and "kwin", the same with a
    window manager, which reparents the game's window into a frame and maps
    it later (KWin without answering a request for the frame before); "wayland", a weston compositor nested in an X server, the game
    talking Wayland to it, with real input reaching it through that X
    server."""

    def __init__(self, kind="x", scale=1, size=SCREEN):
        check(kind in KINDS, "no desktop %r" % kind)
        self.kind = kind
        # Device pixels to each of the programs' own: 2 for a HiDPI screen,
        # GDK_SCALE on X, the compositor's output scale on Wayland. The
        # screen is as large in the programs' own pixels at any scale.
        self.scale = scale
        # The screen's size in the programs' own pixels.
        self.size = size
        self.screen = (size[0] * scale, size[1] * scale)
        self.procs = []
        self.xvfb = None
        self.compositor = None
        # Orphans of the servers (the accessibility bus's own processes)
        # come back to the test, which ends them with the rest.
        _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        # Everything the desktop and its programs write lands here: the
        # runtime folder with the sockets, the homes, the bus.
        self.home = tempfile.mkdtemp(prefix="hangman-desktop-")
        self.runtime = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime, 0o700)
        base = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                    XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                    XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                    XDG_DATA_HOME=os.path.join(self.home, "data"),
                    XDG_STATE_HOME=os.path.join(self.home, "state"))
        for name in ("NO_AT_BRIDGE", "GTK_THEME", "WAYLAND_DISPLAY",
                     "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                     "GDK_BACKEND", "SESSION_MANAGER"):
            base.pop(name, None)
        try:
            outer = self.screen
            if kind == "wayland":
                outer = (outer[0] + 200, outer[1] + 200)
            self.xvfb, self.display = _start_xvfb(outer, base)
            # What the test's own tools (xdotool, import) talk to.
            self.env = dict(base, DISPLAY=self.display)
            bus, address = _start_bus(self.env, self.runtime)
            self.procs.append(bus)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address
            # The test reads the widget tree over this bus too.
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
            self.app_env = dict(self.env)
            if scale != 1:
                self.app_env["GDK_SCALE"] = str(scale)
            self.park = (1, 1)
            self.output = (0, 0)
            getattr(self, "_start_" + kind)()
        except BaseException:
            self.close()
            raise

    def _start_x(self):
        # The pointer rests off the screen's middle, where a new window
        # opens: without a manager, the keyboard goes to the window under
        # the pointer, and a window given the keyboard then (give_focus)
        # was deactivated and activated again, which a screen reader says.
        self.run(["xdotool", "mousemove", "--sync"] + [str(c) for c in self.park])

    def _start_openbox(self):
        self._start_manager("openbox", ["openbox", "--sm-disable"])

    def _start_xfwm4(self):
        # Xfce's manager, without its compositor (which Xvfb lacks the
        # extensions for) and without a session manager to register with.
        self._start_manager("xfwm4", ["xfwm4", "--compositor=off",
                                      "--sm-client-disable"])

    def _start_kwin(self):
        # KDE's manager, on X and without its compositor (which would draw
        # through OpenGL in software).
        self._start_manager("kwin", ["kwin_x11", "--replace"],
                            dict(self.env, KWIN_COMPOSE="N",
                                 QT_QPA_PLATFORM="xcb"))

    def _start_manager(self, name, argv, env=None):
        manager = spawn(argv, env=env or self.env, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        self.procs.append(manager)

        def managing():
            check(manager.poll() is None, "%s ended at its start" % name)
            return self._managed()
        wait_for("%s to manage the screen" % name, managing)

    def _managed(self):
        """Whether a window manager says it manages the screen."""
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                           env=self.env, capture_output=True, text=True)
        return "window id" in r.stdout

    def _start_wayland(self):
        # A name of the test's own, in a runtime folder of its own.
        socket = "hangman-%d" % os.getpid()
        env = self.env
        # Without the shell's fade at start: a newer weston fades its
        # output in, and drops a click made while it fades.
        config = os.path.join(self.home, "weston.ini")
        with open(config, "w") as f:
            f.write("[shell]\nstartup-animation=none\nanimation=none\n"
                    "close-animation=none\nfocus-animation=none\n")
        weston = spawn(
            ["weston", "--backend=x11-backend.so", "--socket=" + socket,
             "--config=" + config, "--use-pixman", "--debug", "--width=%d" % self.size[0],
             "--height=%d" % self.size[1], "--scale=%d" % self.scale],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(weston)
        self.compositor = weston

        def listening():
            check(weston.poll() is None,
                  "weston ended at its start (status %s)" % weston.returncode)
            return os.path.exists(os.path.join(self.runtime, socket))
        wait_for("weston's socket", listening)
        self.wayland_env = dict(env, WAYLAND_DISPLAY=socket)
        self.wayland_env.pop("DISPLAY")
        self.app_env = dict(self.wayland_env, GDK_BACKEND="wayland")
        out = wait_for("weston's output window", lambda: subprocess.run(
            ["xdotool", "search", "--class", "^Weston Compositor$"], env=self.env,
            capture_output=True, text=True).stdout.split())
        self.output = self.geometry(out[0])[:2]
        # The pointer rests on weston's panel, above every window, so that
        # the cursor weston draws never covers the game.
        self.park = (self.output[0] + self.screen[0] - 60 * self.scale,
                     self.output[1] + 12 * self.scale)
        # Weston sees the pointer move only once it has entered the output,
        # so it comes in from outside first.
        self.run(["xdotool", "mousemove", "--sync", str(self.screen[0] + 100),
                  str(self.screen[1] + 100)])
        self.run(["xdotool", "mousemove", "--sync"] + [str(c) for c in self.park])

    def start(self, argv, cwd, env=None, stderr=None):
        proc = spawn(argv, cwd=cwd, env=dict(self.app_env, **(env or {})),
                     stdin=subprocess.DEVNULL, stderr=stderr)
        self.procs.append(proc)
        return proc

    def run(self, argv, **kw):
        return subprocess.run(argv, env=self.env, check=True,
                              capture_output=True, text=True, **kw).stdout

    def close(self):
        # The game first, the compositor, manager and bus after it, the
        # server last, then whatever they left.
        for proc in self.procs[::-1] + [self.xvfb]:
            if proc is not None and proc.poll() is None:
                _end(proc.pid, lambda: proc.wait(timeout=5))
        for pid in _children():
            _end(pid, lambda: _reap(pid, 5))
        _unmount_under(self.home)
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # How long a program may take to show its window: a start takes a
    # fifth of a second, and many times that on a loaded machine, most
    # under Wine, which starts its own services first.
    START = 60

    def window(self, title, pid):
        """The game's top-level window: its X window id on X, its view's
        surface on Wayland."""
        if self.kind == "wayland":
            return wait_for("the %r window" % title,
                            lambda: _alive(pid, title) and self._view(title, pid),
                            self.START)

        def find():
            _alive(pid, title)
            r = subprocess.run(["xdotool", "search", "--onlyvisible",
                                "--name", "^%s$" % title],
                               env=self.env, capture_output=True, text=True)
            ids = r.stdout.split()
            return ids[0] if ids else None
        try:
            return wait_for("the %r window" % title, find, self.START)
        except Failure as e:
            raise Failure("%s; %s" % (e, self._why_unseen(title, pid)))

    def _why_unseen(self, title, pid):
        """What is known of a program whose window never showed: where each
        of its threads waits, and the system call its main thread is in;
        whether it has a window of that name that is not mapped, and what
        the window manager made of it; and whether the manager still
        runs."""
        def read(task, name):
            try:
                with open("/proc/%d/task/%s/%s" % (pid, task, name)) as f:
                    return f.read().strip()
            except OSError:
                return "?"
        try:
            tasks = sorted(os.listdir("/proc/%d/task" % pid))
        except OSError:
            tasks = []
        threads = ["%s %s in %s" % (read(task, "comm"),
                                    read(task, "stat").rsplit(")", 1)[-1][:2].strip(),
                                    read(task, "wchan")) for task in tasks]
        # The number and the arguments: poll (7) with its timeout last, -1
        # (0xffffffff) where the main loop has nothing to wake it.
        call = " ".join(read(str(pid), "syscall").split()[:4])
        unmapped = subprocess.run(["xdotool", "search", "--name",
                                   "^%s$" % title], env=self.env,
                                  capture_output=True, text=True).stdout.split()
        said = ("its threads: %s; its main thread's system call: %s; windows"
                " of that name, mapped or not: %s" % (
                    ", ".join(threads) or "none left", call,
                    unmapped or "none"))
        for window in unmapped:
            said += "; window %s: %s" % (window, self._window_state(window))
        if self.kind in MANAGERS:
            said += "; the window manager %s" % (
                "manages the screen" if self._managed() else "is gone")
        return said

    def _window_state(self, window):
        """Whether a window is mapped, whether a window manager has taken it
        into a frame of its own, and what it says of the frame and of the
        window's state."""
        def run(*argv):
            try:
                return subprocess.run(argv, env=self.env, capture_output=True,
                                      text=True, timeout=10).stdout
            except subprocess.TimeoutExpired:
                return "(no answer)"
        info = run("xwininfo", "-id", window)
        state = re.search(r"Map State: (\w+)", info)
        parent = re.search(r"Parent window id: (.*)", run("xwininfo", "-tree",
                                                           "-id", window))
        props = run("xprop", "-id", window, "_NET_FRAME_EXTENTS", "WM_STATE",
                    "_NET_WM_STATE")
        return "%s, parent %s, %s" % (
            state.group(1) if state else "?",
            parent.group(1).strip() if parent else "?",
            " / ".join(line.strip() for line in props.splitlines()
                       if line.strip()) or "no properties")

    def _view(self, title, pid):
        """Where weston shows the program's window: its whole surface, shadow
        included, and the part of it that is opaque, which GTK marks as the
        window a player sees. In the output's coordinates."""
        graph = subprocess.run(["weston-debug", "scene-graph"],
                               env=self.wayland_env, capture_output=True,
                               text=True, timeout=10).stdout
        pair = r"\((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)"
        for block in graph.split("View ")[1:]:
            head = block.splitlines()[0]
            if "xdg_toplevel" not in head or "PID %d," % pid not in head:
                continue
            if "window '%s'" % title not in head:
                continue
            pos = re.search(r"position: " + pair, block)
            opaque = re.search(r"\[opaque: " + pair + r"\]", block)
            if not pos or not opaque:
                return None
            rect = lambda m: tuple(int(v) for v in m.groups())
            x0, y0, x1, y1 = rect(pos)
            o = rect(opaque)
            return {"surface": (x0, y0, x1 - x0, y1 - y0),
                    "visible": (o[0], o[1], o[2] - o[0], o[3] - o[1])}
        return None

    def origin(self, window):
        """Where the coordinates that the accessibility bus gives for the
        program's widgets start, on the X screen. On X they are already the
        screen's; on Wayland a program knows only its own surface."""
        if self.kind != "wayland":
            return 0, 0
        x, y = window["surface"][:2]
        return self.output[0] + x * self.scale, self.output[1] + y * self.scale

    def outer(self, window):
        """(x, y, width, height) of the window as a player sees it, on the X
        screen: with a window manager its frame; on Wayland the opaque part
        of its surface, title bar included and its shadow left out."""
        if self.kind == "wayland":
            x, y, w, h = (v * self.scale for v in window["visible"])
            return self.output[0] + x, self.output[1] + y, w, h
        x, y, w, h = self.geometry(window)
        if self.kind in MANAGERS:
            out = self.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"])
            left, right, top, bottom = [int(v) for v in
                                        out.split("=")[1].split(",")]
            return x - left, y - top, w + left + right, h + top + bottom
        return x, y, w, h

    def geometry(self, window):
        """(x, y, width, height) of an X window, on the screen. (xdotool's
        own answer is off by the frame's offset once a manager has
        reparented the window.)"""
        out = self.run(["xwininfo", "-id", str(window)])
        g = dict(line.strip().split(": ", 1) for line in out.splitlines()
                 if ": " in line)
        return (int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]),
                int(g["Width"]), int(g["Height"]))

    def click(self, x, y):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y),
                  "click", "1"])
        # Park the pointer away from the widgets so no hover tint stays.
        self.run(["xdotool", "mousemove", "--sync"] + [str(c) for c in self.park])

    def give_focus(self, window):
        """Gives the game's window the keyboard, as a click on its frame
        would: a bare X server has no manager to do it. A window manager
        and the compositor give a new window the keyboard themselves."""
        if self.kind == "x":
            self.run(["xdotool", "windowfocus", "--sync", str(window)])

    def take_focus(self):
        """Takes the keyboard from every program on a bare X server, as a
        click on another window would: the root window gets the focus, and
        the pointer leaves every window, since with the focus on the root
        keys go to the window under the pointer."""
        self.run(["xdotool", "mousemove", "--sync"] + [str(c) for c in self.park])
        out = self.run(["xwininfo", "-root"])
        root = re.search(r"Window id: (0x[0-9a-f]+)", out).group(1)
        self.run(["xdotool", "windowfocus", "--sync", root])

    def key(self, *keys):
        """Presses and releases keys, each as xdotool names it (e, shift+e,
        ctrl+e, Tab, Return, ...), one after the other."""
        self.run(["xdotool", "key", "--delay", "30"] + list(keys))

    def press_keycode(self, keycode, ctrl=False):
        """Presses and releases a key by its place on the keyboard, which
        types whatever the active layout puts there (xdotool would find the
        key for a symbol instead)."""
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                           ctypes.c_int, ctypes.c_ulong]
        d = x.XOpenDisplay(self.display.encode())
        check(d, "cannot open the display")
        control = x.XKeysymToKeycode(d, 0xffe3)  # Control_L
        keys = ([control] if ctrl else []) + [keycode]
        for code in keys:
            xtst.XTestFakeKeyEvent(d, code, 1, 0)
        for code in reversed(keys):
            xtst.XTestFakeKeyEvent(d, code, 0, 0)
        x.XFlush(d)
        x.XCloseDisplay(d)

    def hold(self, key, seconds):
        """Holds a key down long enough for it to repeat."""
        self.run(["xdotool", "keydown", key])
        time.sleep(seconds)
        self.run(["xdotool", "keyup", key])

    def start_xsettings(self, lines):
        """Gives the X screen's programs desktop settings, as a desktop's
        settings daemon does (Xft/DPI for its text size, ...): one
        "Name value" line each."""
        conf = os.path.join(self.home, "xsettingsd.conf")
        with open(conf, "w") as f:
            f.write("".join(line + "\n" for line in lines))
        proc = spawn(["xsettingsd", "-c", conf], env=self.env,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(proc)
        self.xsettings = (proc, conf)
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetSelectionOwner.restype = ctypes.c_ulong
        x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        d = x.XOpenDisplay(self.display.encode())
        check(d, "cannot open the display")
        try:
            atom = x.XInternAtom(d, b"_XSETTINGS_S0", 0)

            def owned():
                check(proc.poll() is None, "xsettingsd ended at its start")
                return x.XGetSelectionOwner(d, atom) != 0
            wait_for("the settings daemon", owned)
        finally:
            x.XCloseDisplay(d)

    def change_xsettings(self, lines):
        """Changes the settings while programs run, as a desktop does: the
        daemon reads its file again on SIGHUP and tells every program."""
        proc, conf = self.xsettings
        with open(conf, "w") as f:
            f.write("".join(line + "\n" for line in lines))
        proc.send_signal(signal.SIGHUP)

    def gsettings(self, key, value):
        """Sets a desktop setting in GSettings (org.gnome.desktop.interface),
        as GNOME's settings do, in the desktop's own settings database."""
        env = dict(self.env)
        env.pop("DISPLAY", None)
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface",
                        key, value], env=env, check=True)

    def start_orca(self):
        """Debian's screen reader on this desktop, speaking to a speech
        server of the test's own that makes no sound; returns the path of
        Orca's record of all it says ("SPEECH OUTPUT: '...'"). Orca writes
        that record line by line only to a terminal, so it writes to one
        (script), which copies it to the file."""
        conf = os.path.join(self.home, "speechd")
        os.makedirs(conf)
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            # The dummy module's sound goes to libao, which has no device
            # here and gives up at once.
            f.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'
                    'AudioOutputMethod "libao"\n')
        self.procs.append(spawn(
            ["speech-dispatcher", "-s", "-t", "0", "-C", conf,
             "-L", os.path.join(self.home, "speechd.log")], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        prefs = os.path.join(self.home, "orca")
        os.makedirs(prefs)
        record = os.path.join(self.home, "orca.log")
        self.procs.append(spawn(
            ["script", "-qfc", "orca --replace --enable speech --disable "
             "braille --user-prefs %s --debug-file /dev/stdout" % prefs,
             record], env=self.env, stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        return record

    def close_window(self, window):
        """Asks a window to close, as a window manager's close button does
        (WM_DELETE_WINDOW)."""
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
        # On Wayland the compositor's output is a window on this X screen,
        # so the same picture of the X screen shows it.
        png = subprocess.run(["import", "-display", self.display, "-window",
                              "root", "png:-"], env=self.env, check=True,
                             capture_output=True).stdout
        if path:
            with open(path, "wb") as f:
                f.write(png)
        return Image.open(io.BytesIO(png)).convert("RGB")


def _signal(pid, sig):
    """Sends a signal to a process and to its group, if they are there."""
    for kill in (os.killpg, os.kill):
        try:
            kill(pid, sig)
        except ProcessLookupError:
            pass


def _end(pid, wait):
    """Ends a process and its group, by force if it does not end at once."""
    _signal(pid, signal.SIGTERM)
    try:
        wait()
        return
    except (subprocess.TimeoutExpired, TimeoutError):
        pass
    _signal(pid, signal.SIGKILL)
    try:
        wait()
    except (subprocess.TimeoutExpired, TimeoutError, ChildProcessError):
        pass


def _unmount_under(folder):
    """Unmounts what the desktop's services mounted in the test's folders:
    the document portal mounts its files at the runtime folder's doc/, and
    one ended before it unmounts leaves a mount that the folder's removal
    cannot pass (seen once on Debian 13)."""
    with open("/proc/self/mounts") as f:
        points = [line.split()[1] for line in f]
    for point in points:
        # The table writes a space in a path as \040.
        path = re.sub(r"\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)),
                      point)
        if not path.startswith(folder + os.sep):
            continue
        # As root, or as the user who mounted it.
        for unmount in (["umount", "-l"], ["fusermount3", "-uz"],
                        ["fusermount", "-uz"]):
            try:
                if subprocess.run(unmount + [path], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0:
                    break
            except FileNotFoundError:
                pass


def _children():
    """The test's own child processes still there."""
    pids = []
    for task in os.listdir("/proc/self/task"):
        try:
            with open("/proc/self/task/%s/children" % task) as f:
                pids += [int(p) for p in f.read().split()]
        except OSError:
            pass
    return pids


def _reap(pid, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            done, _ = os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            return
        if done:
            return
        time.sleep(0.02)
    raise TimeoutError(pid)


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]
