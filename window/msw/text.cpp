// Text: the labels' font and spacing, the letter keys' style, and text
// measured as Windows draws it.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "window/port.h"

namespace {

// A label whose characters stand apart. A static control has no spacing of
// its own, but it draws its text in the device context it hands its parent
// to colour first (WM_CTLCOLORSTATIC): the spacing is set there, and the
// label's size holds it.
class SpacedLabel : public wxStaticText {
public:
    SpacedLabel(wxWindow* parent, const wxString& text, const wxPoint& pos)
        : wxStaticText(parent, wxID_ANY, text, pos) {}

    // In 1/1024 pt, as the other ports take it.
    void SetSpacing(int spacing) {
        spacing_ = spacing;
        InvalidateBestSize();
    }

    // The pixels between two characters at the window's scale.
    int Gap() const {
        return spacing_ == 0 ? 0
                             : FromDIP(wxRound(spacing_ / 1024.0 * 96 / 72));
    }

    // Windows tells a screen reader nothing of a static control's new
    // text, which is its name where the game gives it none of its own
    // (the status line): it is told here, once the text has changed.
    void SetLabel(const wxString& text) override {
        const bool changed = text != GetLabel();
        wxStaticText::SetLabel(text);
        if (changed && GetAccessible() == nullptr)
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, GetHWND(), OBJID_CLIENT,
                           CHILDID_SELF);
    }

    WXHBRUSH MSWControlColor(WXHDC dc, WXHWND window) override {
        SetTextCharacterExtra(static_cast<HDC>(dc), Gap());
        return wxStaticText::MSWControlColor(dc, window);
    }

protected:
    wxSize DoGetBestClientSize() const override {
        wxSize size = wxStaticText::DoGetBestClientSize();
        size.x += Gap() * static_cast<int>(GetLabelText().length());
        return size;
    }

private:
    int spacing_ = 0;
};

}  // namespace

// A Windows button shows its label at 30 x 30 as it is.
void StyleLetterKeys() {}

// Windows tells a screen reader nothing of a button that goes off, which a
// used letter key does: it is told as the key hears it (WM_ENABLE).
void MarkLetterKey(wxWindow*) {
    static const bool watched = wxWindow::MSWRegisterMessageHandler(
        WM_ENABLE, [](wxWindowMSW* window, WXUINT, WXWPARAM enabled, WXLPARAM) {
            if (!enabled && dynamic_cast<wxToggleButton*>(window) != nullptr)
                NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window->GetHWND(),
                               OBJID_CLIENT, CHILDID_SELF);
            return false;
        });
    (void)watched;
}

// The toolkit hands a font to the control at once.
void SetLabelFont(wxStaticText* text, const wxFont& font, int spacing) {
    text->SetFont(font);
    if (auto* spaced = dynamic_cast<SpacedLabel*>(text))
        spaced->SetSpacing(spacing);
}

wxSize TextSizeAs(wxStaticText* label, const wxString& text) {
    wxSize size = label->GetTextExtent(text);
    if (auto* spaced = dynamic_cast<SpacedLabel*>(label))
        size.x += spaced->Gap() * static_cast<int>(text.length());
    // The toolkit's own measure of a label adds a pixel below.
    size.y += 1;
    return size;
}

// The toolkit measures a button's text in the button's font, which follows
// the scale.
wxSize LargestTextOn(const std::vector<wxToggleButton*>& buttons) {
    wxSize largest;
    for (wxToggleButton* button : buttons)
        largest.IncTo(button->GetTextExtent(button->GetLabel()));
    return largest;
}

// A Windows label labels no other control by itself.
wxStaticText* NewPlainLabel(wxWindow* parent, const wxString& text,
                            const wxPoint& pos) {
    return new SpacedLabel(parent, text, pos);
}
