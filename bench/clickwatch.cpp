// Starts the game, or its yardstick in plain GTK, plays rounds on it with
// real clicks through the X server (XTest), and reports for each click how
// long it took from the button's release to the first and to the last
// change of the window's pixels (the Damage extension: each rectangle drawn
// is reported as it is drawn).
//
//   clickwatch TITLE ROUNDS PROGRAM [ARGS...]
//
// Prints one line per click, "kind first_ms last_ms": kind is what the
// pixels show the click did, "hit" (the mask changed), "miss" (the picture
// and the status line changed), "end" (Reset appeared: the round's last
// guess) or "reset"; a guess that changed neither (a letter shown from the
// start) is left out. The window must be at the places of the default text
// size, on an X server without a window manager. Run it from the folder
// the program should start in, with the desktop's animations off, so that
// what is drawn after a click is the click's work and not a transition.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rules/rules.h"
#include "window/layout.h"
#include "window_title.h"

namespace {

pid_t child = 0;

void GiveUp(int) {
    if (child > 0) kill(child, SIGKILL);
    _exit(1);
}

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// When a click's drawing came, from the button's release.
struct Drawn {
    double first = -1;
    double last = -1;
};

// What the window shows above Reset (the mask), where Reset shows, and
// below the keys (the picture and the status line).
struct Shown {
    std::string mask, reset, stage;
};

struct Watch {
    Display* d;
    int damage_event;
    Places at;

    // Reads the damage until none has come for `quiet` seconds (or `most`
    // have passed), and says when the first and the last came, from
    // `since`.
    Drawn Until(double since, double quiet, double most = 3) {
        Drawn drawn;
        const int fd = ConnectionNumber(d);
        double seen = since;
        for (;;) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type != damage_event + XDamageNotify) continue;
                const double now = Now();
                if (drawn.first < 0) drawn.first = now - since;
                drawn.last = now - since;
                seen = now;
            }
            const double left =
                std::min(seen + quiet, since + most) - Now();
            if (left <= 0) return drawn;
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            timeval t{0, static_cast<long>(left * 1e6)};
            select(fd + 1, &fds, nullptr, nullptr, &t);
        }
    }

    std::string Pixels(Window window, int x, int y, int width, int height) {
        XImage* image =
            XGetImage(d, window, x, y, width, height, AllPlanes, ZPixmap);
        if (image == nullptr) return std::string();
        std::string bytes(image->data, image->bytes_per_line * image->height);
        XDestroyImage(image);
        return bytes;
    }

    Shown Show(Window window) {
        XWindowAttributes a;
        XGetWindowAttributes(d, window, &a);
        const int keys_top = at.keys.front().y;
        return {Pixels(window, 0, 0, a.width, at.reset.y),
                Pixels(window, at.reset.x, at.reset.y, a.width - at.reset.x,
                       keys_top - at.reset.y),
                Pixels(window, 0, at.picture.y, a.width,
                       a.height - at.picture.y)};
    }

    // One click at (x, y) of the root window; the pointer is moved there
    // and pressed first, each let settle, so that the release is all that
    // is timed.
    Drawn Click(int x, int y) {
        const double settle = 0.06;
        XTestFakeMotionEvent(d, -1, x, y, 0);
        XFlush(d);
        Until(Now(), settle);
        XTestFakeButtonEvent(d, 1, True, 0);
        XFlush(d);
        Until(Now(), settle);
        const double released = Now();
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        return Until(released, 0.15);
    }
};

void Report(const char* kind, const Drawn& drawn) {
    std::printf("%s %.3f %.3f\n", kind, drawn.first * 1000, drawn.last * 1000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE ROUNDS PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    const char* title = argv[1];
    const int rounds = std::atoi(argv[2]);
    Display* d = XOpenDisplay(nullptr);
    int damage_event = 0;
    int damage_error = 0;
    int xtest[4];
    if (!d || !XDamageQueryExtension(d, &damage_event, &damage_error) ||
        !XTestQueryExtension(d, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
        std::fprintf(stderr, "no display with Damage and XTest\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    signal(SIGALRM, GiveUp);
    alarm(60 + 30 * rounds);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    child = pid;
    Window window = 0;
    while (window == 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && HasTitle(d, e.xmap.window, title))
            window = e.xmap.window;
    }
    XDamageCreate(d, window, XDamageReportRawRectangles);
    Watch watch{d, damage_event, LayOut(Measures(), alpha.size())};
    watch.Until(Now(), 0.3, 5);
    int x = 0;
    int y = 0;
    Window below;
    XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &below);

    // Two misses, then the hidden letters of the three words with other
    // misses between them: every word is won on the way, whichever is
    // drawn.
    const std::string guesses = "ZXAWUMNO";
    const wxPoint key_middle(watch.at.key.x / 2, watch.at.key.y / 2);
    const wxPoint reset_inside(20, 12);
    for (int round = 0; round < rounds; ++round) {
        for (const char letter : guesses) {
            const wxPoint key =
                watch.at.keys[letter - 'A'] + key_middle + wxPoint(x, y);
            const Shown before = watch.Show(window);
            const Drawn drawn = watch.Click(key.x, key.y);
            const Shown after = watch.Show(window);
            if (after.reset != before.reset) {
                Report("end", drawn);
                break;
            }
            if (after.stage != before.stage) Report("miss", drawn);
            else if (after.mask != before.mask) Report("hit", drawn);
        }
        const wxPoint reset = watch.at.reset + reset_inside + wxPoint(x, y);
        Report("reset", watch.Click(reset.x, reset.y));
    }
    std::fflush(stdout);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 0;
}
