// The desktop's settings: its dark style, and the text size, theme and
// scale that the window's sizes follow from.
// (The toolkit's headers first: they pick Windows' wide API.)
#include "window/port.h"

#include <wx/fontutil.h>
#include <wx/msw/private.h>

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <vector>

#include "window/msw/text_size.h"

// The toolkit's Windows port (3.2) draws its native controls in the light
// style whatever the desktop's setting, as classic Windows programs are
// drawn; a window of its own in the dark style would show light keys on a
// dark panel.
void KeepToolkitFromTheStyle() {}
void FollowDarkStyle() {}

wxFont MessageFont(const wxWindow* window) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!wxSystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics,
                                &metrics, 0, window))
        return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    return wxFont(wxNativeFontInfo(metrics.lfMessageFont, window));
}

double TextScale(const wxWindow* window) {
    const double points = MessageFont(window).GetFractionalPointSize();
    return std::max(1.0, points / 9);
}

namespace {

// A top-level window that follows the text size, and what it last had.
struct Follower {
    wxWindow* top;
    wxFont message;
    std::vector<std::function<void()>> changed;
    // Whether the toolkit read another text size at its start.
    bool stale;
};
std::map<HWND, Follower> followers;

// Every control of the window that shows Windows' own font, every one but
// the labels the game gives a font of its own, and the panels, whose later
// children take it from them.
void GiveMessageFont(wxWindow* parent, const wxFont& font) {
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel() || dynamic_cast<wxStaticText*>(child) != nullptr)
            continue;
        child->SetFont(font);
        GiveMessageFont(child, font);
    }
}

// Windows tells every top-level window of a new text size
// (WM_SETTINGCHANGE, with SPI_SETNONCLIENTMETRICS where the Settings app
// sends it); the toolkit hears no such message. Any setting's change is
// looked at: the text size is the message font's size.
LRESULT CALLBACK HearSettings(HWND window, UINT message, WPARAM wparam,
                              LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, HearSettings, 0);
        followers.erase(window);
    } else if (message == WM_SETTINGCHANGE) {
        const auto found = followers.find(window);
        if (found != followers.end()) {
            Follower& follower = found->second;
            const wxFont now = MessageFont(follower.top);
            if (now.GetNativeFontInfoDesc() !=
                follower.message.GetNativeFontInfoDesc()) {
                follower.message = now;
                GiveMessageFont(follower.top, now);
                RescaleLabels(follower.top);
                // The title bar's font has changed too: the frame is
                // measured anew (Wine keeps the old one otherwise) before
                // the window is sized in it.
                SetWindowPos(window, nullptr, 0, 0, 0, 0,
                             SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE |
                                 SWP_NOZORDER | SWP_NOACTIVATE);
                for (const auto& changed : follower.changed) changed();
            }
        }
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

// A new theme or new system colours restyle the controls: the toolkit says
// so with wxEVT_SYS_COLOUR_CHANGED. A new text size is heard on the
// top-level window. A new scale is heard on the frame (OnScaleChanged).
void OnSizesChanged(wxWindow* styled, std::function<void()> changed) {
    styled->Bind(wxEVT_SYS_COLOUR_CHANGED,
                 [changed](wxSysColourChangedEvent& event) {
                     changed();
                     event.Skip();
                 });
    wxWindow* top = wxGetTopLevelParent(styled);
    const HWND window = top->GetHWND();
    auto found = followers.find(window);
    if (found == followers.end()) {
        const wxFont now = MessageFont(top);
        // A window made after a change takes the text size as it is now,
        // not as the toolkit read it at its start, and is measured anew.
        const wxFont read = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        const bool stale =
            now.GetFractionalPointSize() != read.GetFractionalPointSize() ||
            now.GetFaceName() != read.GetFaceName();
        found = followers.emplace(window, Follower{top, now, {}, stale}).first;
        SetWindowSubclass(window, HearSettings, 0, 0);
        if (stale) GiveMessageFont(top, now);
    }
    found->second.changed.push_back(changed);
    if (found->second.stale) changed();
}

// The toolkit follows a new scale itself (its fonts, its bitmaps, the
// window's size) and then sends wxEVT_DPI_CHANGED.
void OnScaleChanged(wxTopLevelWindow* frame, std::function<void()> changed) {
    frame->Bind(wxEVT_DPI_CHANGED, [changed](wxDPIChangedEvent& event) {
        changed();
        event.Skip();
    });
}
