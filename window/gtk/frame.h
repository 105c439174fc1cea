// The window manager's frame around a top-level window, as the GTK port
// keeps the toolkit told of it.
#pragma once

#include <wx/toplevel.h>

// Reads the frame that the window manager has put around the window and
// tells the toolkit of it, where the toolkit kept another.
void ReadFrameAnew(wxTopLevelWindow* frame);
