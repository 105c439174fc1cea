// Starts a program and reports how long it took from exec to the mapping of
// its window with the given title, watched on the root window as X events
// (no polling), the processor time the program had used by then (all its
// threads), and its memory once mapped.
//
//   mapwatch TITLE PROGRAM [ARGS...]
//
// Prints "seconds cpu_seconds dirty_kib clean_kib pss_kib" and ends the
// program. Run it from the folder the program should start in.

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
#include "window_title.h"

namespace {

pid_t child = 0;

// A window that never maps ends the measurement rather than hanging it.
void GiveUp(int) {
    if (child > 0) kill(child, SIGKILL);
    _exit(1);
}

double Seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double Now() { return Seconds(CLOCK_MONOTONIC); }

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
    // The processor time of the whole process, threads that have ended
    // included: on a shared host it moves less than the time on the clock.
    clockid_t cpu_clock;
    if (clock_getcpuclockid(pid, &cpu_clock) != 0) GiveUp(0);
    signal(SIGALRM, GiveUp);
    alarm(30);
    double mapped = -1;
    double cpu = -1;
    while (mapped < 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && HasTitle(d, e.xmap.window, title)) {
            mapped = Now();
            cpu = Seconds(cpu_clock);
        }
    }
    // Let the first paint and the queued start-up work finish.
    alarm(0);
    usleep(500 * 1000);
    const Memory memory = MemoryKib(std::to_string(pid));
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("%.4f %.4f %ld %ld %ld\n", mapped - start, cpu,
                memory.dirty_kib, memory.clean_kib, memory.pss_kib);
    return 0;
}
