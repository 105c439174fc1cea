// What a screen reader is told, through the toolkit's accessibility
// support (MSAA), which Narrator and NVDA read.
#include <wx/access.h>

#include "window/port.h"

namespace {

// A widget's name and description as given here; everything else a screen
// reader asks is answered by Windows' own view of the native control.
class Spoken : public wxAccessible {
public:
    explicit Spoken(wxWindow* widget) : wxAccessible(widget) {}
    wxString name;
    wxString description;
    bool named = false;
    bool described = false;

    wxAccStatus GetName(int child, wxString* out) override {
        if (child != wxACC_SELF || !named) return wxACC_NOT_IMPLEMENTED;
        *out = name;
        return wxACC_OK;
    }
    // A control that is off has nothing to tell: a used key kept the state
    // of the guess that used it, which a reader would say as current.
    wxAccStatus GetDescription(int child, wxString* out) override {
        if (child != wxACC_SELF || !described) return wxACC_NOT_IMPLEMENTED;
        *out = GetWindow()->IsEnabled() ? description : wxString();
        return wxACC_OK;
    }
};

Spoken* SpokenOf(wxWindow* widget) {
    auto* spoken = dynamic_cast<Spoken*>(widget->GetAccessible());
    if (spoken == nullptr) {
        spoken = new Spoken(widget);
        widget->SetAccessible(spoken);
    }
    return spoken;
}

}  // namespace

void SetAccessibleName(wxWindow* widget, const wxString& name) {
    Spoken* spoken = SpokenOf(widget);
    if (spoken->named && spoken->name == name) return;
    spoken->name = name;
    spoken->named = true;
    wxAccessible::NotifyEvent(wxACC_EVENT_OBJECT_NAMECHANGE, widget,
                              wxOBJID_CLIENT, wxACC_SELF);
}

// A screen reader says the focused widget's description again when told
// it changed, so it is told only where it does, and only of the focused
// widget: a reader asks another for its description as it takes the focus,
// and a change told of every open key (25 at each guess) is noise to a
// reader that follows them all.
void SetAccessibleDescription(wxWindow* widget, const wxString& text) {
    Spoken* spoken = SpokenOf(widget);
    if (spoken->described && spoken->description == text) return;
    spoken->description = text;
    spoken->described = true;
    if (widget == wxWindow::FindFocus())
        wxAccessible::NotifyEvent(wxACC_EVENT_OBJECT_DESCRIPTIONCHANGE, widget,
                                  wxOBJID_CLIENT, wxACC_SELF);
}

// Announcements need UI Automation, which the toolkit does not speak: the
// state is told on the widgets, as to a screen reader that hears none.
void WatchScreenReaders() {}
bool AnnouncementsHeard() { return false; }
void Announce(wxWindow*, const wxString&) {}
// Windows tells a screen reader of a new window itself.
void ShowAsNewChild(wxWindow*) {}
