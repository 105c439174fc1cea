// The display: one that cannot be opened or goes away, the font system's
// start, and the name the desktop knows the program by.
#include <X11/Xlib.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "window/gtk/env.h"
#include "window/port.h"

namespace {

// The display the game runs on, for the line that says it has gone.
std::string display_name;

[[noreturn]] void DisplayLost(const char* kind) {
    std::fprintf(stderr, "Error: lost the connection to the %s %s\n", kind,
                 display_name.c_str());
    std::fflush(stderr);
    _exit(1);
}
}  // namespace

// The toolkit's own line for a display it cannot open asks whether DISPLAY
// is set, even where GTK was asked for Wayland, and names no display.
void SayNoDisplay() {
    const char* backend = Env("GDK_BACKEND");
    const char* x = Env("DISPLAY");
    const char* wayland = Env("WAYLAND_DISPLAY");
    const std::string wayland_name = wayland ? wayland : "wayland-0";
    std::string tried;
    if (backend != nullptr && std::string(backend) == "wayland") {
        tried = "the Wayland display " + wayland_name;
    } else if (backend != nullptr && std::string(backend) == "x11") {
        tried = x ? std::string("the X display ") + x
                  : std::string("an X display: DISPLAY is not set");
    } else if (x == nullptr && wayland == nullptr) {
        tried = "a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    } else {
        tried = "the Wayland display " + wayland_name;
        if (x) tried += std::string(" or the X display ") + x;
    }
    std::fprintf(stderr, "Error: cannot open %s\n", tried.c_str());
}

// When the display goes, GTK ends the program with status 1, and on X
// its message goes unseen. The game says so itself: on X from Xlib's
// handler of a lost connection, on Wayland as soon as the compositor's
// socket hangs up, ahead of GTK's own reading of it.
void SayWhenDisplayLost() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    display_name = gdk_display_get_name(display);
    if (GDK_IS_X11_DISPLAY(display))
        XSetIOErrorHandler([](Display*) -> int { DisplayLost("X display"); });
    if (GDK_IS_WAYLAND_DISPLAY(display))
        g_unix_fd_add_full(
            G_PRIORITY_HIGH,
            wl_display_get_fd(gdk_wayland_display_get_wl_display(display)),
            GIOCondition(G_IO_HUP | G_IO_ERR),
            [](gint, GIOCondition, gpointer) -> gboolean {
                DisplayLost("Wayland display");
            },
            nullptr, nullptr);
}

// The font system spends several milliseconds reading its configuration
// before the first text can be measured. Asking for its font map before the
// toolkit loads its theme starts that on a thread of its own while the
// theme loads, instead of in the middle of building the window.
void StartFontSystem() { pango_cairo_font_map_get_default(); }

// A desktop matches a window to its launcher by its app id on Wayland, the
// desktop entry's id, and on X by its class, which the entry names
// (StartupWMClass). GTK takes both from the program's name.
void SetProgramName(const char* app_id) { g_set_prgname(app_id); }

// Debian's package manager replaces the files of a running program safely.
void MarkRunning(const char*) {}

void LogPlainLines() {
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::DisableTimestamp();
}
