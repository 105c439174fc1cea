// Starts a program and reports how long it took from exec to the mapping of
// its window with the given title, watched on the root window as X events
// (no polling), then the program's proportional set size once mapped.
//
//   mapwatch TITLE PROGRAM [ARGS...]
//
// Prints "seconds private_kib pss_kib" and ends the program. Run it from the
// folder the program should start in.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "memory.h"

namespace {

pid_t child = 0;

// A window that never maps ends the measurement rather than hanging it.
void GiveUp(int) {
    if (child > 0) kill(child, SIGKILL);
    _exit(1);
}

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

bool HasTitle(Display* d, Window w, const char* title) {
    char* name = nullptr;
    bool same = false;
    if (XFetchName(d, w, &name) && name) {
        same = std::strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const char* title = argv[1];
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);

    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    child = pid;
    signal(SIGALRM, GiveUp);
    alarm(30);
    double mapped = -1;
    while (mapped < 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && HasTitle(d, e.xmap.window, title))
            mapped = Now();
    }
    // Let the first paint and the queued start-up work finish.
    alarm(0);
    usleep(500 * 1000);
    const Memory memory = MemoryKib(std::to_string(pid));
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("%.4f %ld %ld\n", mapped - start, memory.private_kib,
                memory.pss_kib);
    return 0;
}
