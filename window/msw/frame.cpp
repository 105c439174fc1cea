// The frame: its place, its title bar and its icon.
#include <wx/iconbndl.h>

#include "window/port.h"

// The toolkit places the window where Centre() asks.
void KeepPosition(wxTopLevelWindow*) {}
// Windows draws every title bar itself, outside the client area.
bool HasTitleBarOfItsOwn(wxTopLevelWindow*) { return false; }
void FitUnderTitleBar(wxTopLevelWindow*, const wxSize&, const wxSize&) {}

// The icon is the program's own resource, at every size it holds: the
// taskbar, the title bar and Alt+Tab each take the one they show.
void SetIconOnceDrawn(wxTopLevelWindow* frame, const char*) {
    frame->SetIcons(wxIconBundle("hangman", nullptr));
}
