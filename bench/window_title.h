// Whether an X window bears the given title: how the benches find the
// window of a program they started.
#pragma once

#include <X11/Xlib.h>

#include <cstring>

inline bool HasTitle(Display* d, Window w, const char* title) {
    char* name = nullptr;
    bool same = false;
    if (XFetchName(d, w, &name) && name) {
        same = std::strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}
