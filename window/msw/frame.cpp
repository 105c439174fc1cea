// The frame: its place, its title bar and its icon.
#include <wx/display.h>
#include <wx/iconbndl.h>

#include "window/port.h"

// Windows knows the screen's scale and its work area before a window
// exists: the window is made at its size and centred on the screen it
// opens on (the primary one), where Centre() would put it. Sized and
// moved after its making, before it showed, the window and its content
// were laid out anew twice, 8 ms of its start under Wine.
wxRect FrameAtMaking(const wxSize& size) {
    const wxSize outer = wxWindow::FromDIP(size, nullptr);
    const wxRect area = wxDisplay().GetClientArea();
    return wxRect(area.x + (area.width - outer.x) / 2,
                  area.y + (area.height - outer.y) / 2, outer.x, outer.y);
}

// The toolkit places the window where Centre() asks.
void KeepPosition(wxTopLevelWindow*) {}
// Windows knows the frame before the window is sized: the size and the
// place asked for are the window's own from the start.
void OnFrameKnown(wxTopLevelWindow*, std::function<void()>) {}
// Windows draws every title bar itself, outside the client area.
bool HasTitleBarOfItsOwn(wxTopLevelWindow*) { return false; }

// Windows knows the frame of a window at once: the toolkit's least size
// with the frame added holds.
void DeclareLeastContent(wxTopLevelWindow* frame, const wxSize& content) {
    if (frame->GetMinClientSize() != content) frame->SetMinClientSize(content);
}
void FitUnderTitleBar(wxTopLevelWindow*, const wxSize&, const wxSize&) {}

// The icon is the program's own resource, at the two sizes the title bar
// and the taskbar and Alt+Tab take at the window's scale, each from the
// nearest size the resource holds; taken anew at a new scale. (Each size
// loaded costs about a millisecond at start under Wine: all nine that any
// scale might take cost 7.)
void SetIconOnceDrawn(wxTopLevelWindow* frame, const char*) {
    const auto set = [frame] {
        wxIconBundle icons;
        for (const wxSystemMetric side : {wxSYS_SMALLICON_X, wxSYS_ICON_X}) {
            const int size = wxSystemSettings::GetMetric(side, frame);
            const wxIcon icon("hangman", wxBITMAP_TYPE_ICO_RESOURCE, size,
                              size);
            if (icon.IsOk()) icons.AddIcon(icon);
        }
        frame->SetIcons(icons);
    };
    set();
    frame->Bind(wxEVT_DPI_CHANGED, [set](wxDPIChangedEvent& event) {
        set();
        event.Skip();
    });
}
