// The environment as the GTK port reads it.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

// A variable's value, or null where it is unset or empty.
inline const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Whether the session has a bus: one it names, or one in its runtime
// folder, where GLib looks next. Where there is neither, GLib on X starts
// a bus of its own (dbus-launch) before the first call returns, which is
// not for a game to do: the desktop's settings are then not followed.
inline bool SessionBusNamed() {
    if (Env("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
    const char* runtime = Env("XDG_RUNTIME_DIR");
    if (runtime == nullptr) return false;
    struct stat bus;
    return stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
           S_ISSOCK(bus.st_mode);
}
