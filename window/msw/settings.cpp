// The desktop's settings: its dark style, and the text size, theme and
// scale that the window's sizes follow from.
#include "window/port.h"

// The toolkit's Windows port (3.2) draws its native controls in the light
// style whatever the desktop's setting, as classic Windows programs are
// drawn; a window of its own in the dark style would show light keys on a
// dark panel.
void KeepToolkitFromTheStyle() {}
void FollowDarkStyle() {}

// A new theme or new system colours restyle the controls: the toolkit says
// so with wxEVT_SYS_COLOUR_CHANGED. A new scale is heard on the frame
// (OnScaleChanged).
void OnSizesChanged(wxWindow* styled, std::function<void()> changed) {
    styled->Bind(wxEVT_SYS_COLOUR_CHANGED,
                 [changed](wxSysColourChangedEvent& event) {
                     changed();
                     event.Skip();
                 });
}

// The toolkit follows a new scale itself (its fonts, its bitmaps, the
// window's size) and then sends wxEVT_DPI_CHANGED.
void OnScaleChanged(wxTopLevelWindow* frame, std::function<void()> changed) {
    frame->Bind(wxEVT_DPI_CHANGED, [changed](wxDPIChangedEvent& event) {
        changed();
        event.Skip();
    });
}
