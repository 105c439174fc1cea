// Text: the labels' font and spacing, the letter keys' style, and text
// measured as Windows draws it.
#include <windows.h>

#include <wx/dcclient.h>

#include <algorithm>
#include <vector>

#include "window/msw/text_size.h"
#include "window/port.h"

namespace {

// An italic letter leans out past its advance, which is all that the
// toolkit measures: the last letter's overhang (its negative right
// bearing) was cut at the label's right edge, the cross stroke of the t
// that ends "You have 5 tries left".
int Overhang(wxWindow* label, const wxString& text) {
    if (text.empty()) return 0;
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    ABC widths = {};
    const wchar_t last = text.Last();
    if (!GetCharABCWidthsW(static_cast<HDC>(dc.GetHDC()), last, last, &widths))
        return 0;
    return std::max(0, -widths.abcC);
}

// A label whose characters stand apart. A static control has no spacing of
// its own, but it draws its text in the device context it hands its parent
// to colour first (WM_CTLCOLORSTATIC): the spacing is set there, and the
// label's size holds it.
class SpacedLabel : public wxStaticText {
public:
    SpacedLabel(wxWindow* parent, const wxString& text, const wxPoint& pos)
        : wxStaticText(parent, wxID_ANY, text, pos) {}

    // The game's font, and the spacing in 1/1024 pt as the other ports
    // take it, both at the default text size: the label shows them grown
    // by Windows' text size.
    void SetGameFont(const wxFont& font, int spacing) {
        font_ = font;
        spacing_ = spacing;
        FollowTextSize();
    }

    void FollowTextSize() {
        if (!font_.IsOk()) return;
        scale_ = TextScale(this);
        SetFont(font_.Scaled(static_cast<float>(scale_)));
        InvalidateBestSize();
    }

    // The pixels between two characters at the window's scale.
    int Gap() const {
        return spacing_ == 0
                   ? 0
                   : FromDIP(wxRound(spacing_ * scale_ / 1024.0 * 96 / 72));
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
        const wxString text = GetLabelText();
        size.x += Gap() * static_cast<int>(text.length()) +
                  Overhang(const_cast<SpacedLabel*>(this), text);
        return size;
    }

private:
    wxFont font_;
    int spacing_ = 0;
    double scale_ = 1;
};

}  // namespace

void RescaleLabels(wxWindow* top) {
    for (wxWindow* child : top->GetChildren()) {
        if (auto* spaced = dynamic_cast<SpacedLabel*>(child))
            spaced->FollowTextSize();
        RescaleLabels(child);
    }
}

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
    if (auto* spaced = dynamic_cast<SpacedLabel*>(text))
        spaced->SetGameFont(font, spacing);
    else
        text->SetFont(font);
}

wxSize TextSizeAs(wxStaticText* label, const wxString& text) {
    wxSize size = label->GetTextExtent(text);
    size.x += Overhang(label, text);
    if (auto* spaced = dynamic_cast<SpacedLabel*>(label))
        size.x += spaced->Gap() * static_cast<int>(text.length());
    // The toolkit's own measure of a label adds a pixel below.
    size.y += 1;
    return size;
}

// Each text in its button's font, which follows the scale. Measured in one
// drawing context for every button in the same font: the toolkit makes one
// for each text it measures, which under Wine took 10 ms for the 26 keys.
wxSize LargestTextOn(const std::vector<wxToggleButton*>& buttons) {
    wxSize largest;
    if (buttons.empty()) return largest;
    wxClientDC dc(buttons.front());
    for (wxToggleButton* button : buttons) {
        if (dc.GetFont() != button->GetFont()) dc.SetFont(button->GetFont());
        largest.IncTo(dc.GetTextExtent(button->GetLabel()));
    }
    return largest;
}

// A Windows label labels no other control by itself.
wxStaticText* NewPlainLabel(wxWindow* parent, const wxString& text,
                            const wxPoint& pos) {
    return new SpacedLabel(parent, text, pos);
}
