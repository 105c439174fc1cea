#include "example.h"

#include "stage_files.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#endif

namespace {

const wxSize window_size(600, 480);
const wxPoint img_pos(220, 250);
const wxPoint heading_pos(200, 390);
const wxPoint hang_pos(220, 10);
const wxPoint rbtn_pos(250, 75);
const wxSize letter_size(30, 30);
const int font_points = 26;
const int keyboard_x = 80;
const int keyboard_y = 120;
const int row_step = 35;
// Indexes after which the keyboard starts a new row (K and V).
const int row_end_1 = 10;
const int row_end_2 = 21;

// Space between the characters of the mask, in 1/1024 pt. At 26 pt italic
// neighbouring underscores touch and several hidden letters read as one
// long dash; the gap keeps each one a stroke of its own.
const int mask_spacing = 5 * 1024;

// Spaces the characters of a text apart without changing the text itself,
// which is what a screen reader reads. Markup would do the same, but the
// toolkit takes an underscore in markup for a mnemonic and hides it.
void SpaceCharacters(wxStaticText* text) {
#ifdef __WXGTK__
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(mask_spacing));
    gtk_label_set_attributes(GTK_LABEL(text->GetHandle()), attrs);
    pango_attr_list_unref(attrs);
#endif
}

// A static text keeps the size it had when created and is not resized for a
// new font. Worse, until the window has been laid out once the toolkit still
// measures it in the old font, so fitting must wait for the first layout.
void FitText(wxStaticText* text) {
    text->InvalidateBestSize();
    text->SetSize(text->GetBestSize());
}

// At 30 x 30 the theme's button padding leaves no room for the label and a
// letter key shows blank, so the keys go without it. One rule for the whole
// screen matches them by name, rather than a style sheet parsed and attached
// to each of the 26 keys.
const char* const letter_key_name = "letter";

void StyleLetterKeys() {
#ifdef __WXGTK3__
    const std::string rule = std::string("#") + letter_key_name +
                             " { padding: 0; min-width: 0; min-height: 0; }";
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
#endif
}

class LetterButton : public wxToggleButton {
public:
    LetterButton(wxWindow* parent, const wxString& letter, const wxPoint& pos)
        : wxToggleButton(parent, wxID_ANY, letter, pos, letter_size) {
#ifdef __WXGTK3__
        gtk_widget_set_name(GetHandle(), letter_key_name);
#endif
    }
};

const char* stage_file(int stage) { return stage_files[stage - 1]; }

}  // namespace

void PrepareToolkit() {
#ifdef __WXGTK__
    // The font system spends several milliseconds reading its configuration
    // before the first text can be measured. Asking for its font map now
    // starts that on a thread of its own while the toolkit loads its theme
    // for the window, instead of in the middle of building it.
    pango_cairo_font_map_get_default();
#endif
    StyleLetterKeys();
    // The first picture is loaded while the window is built.
    wxImage::AddHandler(new wxPNGHandler);
    // A picture that fails to load is reported on standard error: the
    // toolkit's default, a modal dialog at every miss, would stop the game.
    delete wxLog::SetActiveTarget(new wxLogStderr);
}

Example::Example(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    StartRound();
    font = wxFont(font_points, wxFONTFAMILY_DECORATIVE, wxFONTSTYLE_ITALIC,
                  wxFONTWEIGHT_NORMAL);
    pnl = new wxPanel(this);

    hangman = wxBitmap(stage_file(1), wxBITMAP_TYPE_PNG);
    img = new wxStaticBitmap(pnl, wxID_ANY, hangman, img_pos);

    heading = new wxStaticText(pnl, wxID_ANY, "", heading_pos);
    heading->SetFont(font);

    hang = new wxStaticText(pnl, wxID_ANY, guess_word, hang_pos);
    hang->SetFont(font);
    SpaceCharacters(hang);

    int column = 0;
    int y = keyboard_y;
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        auto* b = new LetterButton(pnl, alpha[i],
                                   wxPoint(keyboard_x + 20 * column, y));
        buttons.push_back(b);
        column += 2;
        if (i == row_end_1 || i == row_end_2) {
            column = 0;
            y += row_step;
        }
    }
    for (auto* b : buttons) b->Bind(wxEVT_TOGGLEBUTTON, &Example::Check, this);

    CallAfter([this] {
        FitText(hang);
        FitText(heading);
    });
    InitUI();
}

void Example::InitUI() {
    SetSize(window_size);
    SetTitle("Hangman");
    Centre();
    Show(true);
}

void Example::ShowStage(int stage) {
    // A file that fails to load leaves the old picture in the bitmap; clear
    // it so that the window never shows a stage that is not the current one.
    if (!hangman.LoadFile(stage_file(stage), wxBITMAP_TYPE_PNG))
        hangman = wxBitmap();
    img->SetBitmap(hangman);
}

void Example::ShowMask() {
    hang->SetLabel(guess_word);
    FitText(hang);
}

void Example::SetHeading(const wxString& text) {
    heading->SetLabel(text);
    FitText(heading);
}

void Example::Check(wxCommandEvent& event) {
    auto* b = static_cast<wxToggleButton*>(event.GetEventObject());
    b->Disable();
    const Guess g = GuessLetter(b->GetLabel().Upper().ToStdString());
    if (g.hit) {
        ShowMask();
        if (g.outcome == Outcome::won) {
            SetHeading("You have won!");
            RemoveWonWord(word);
            EndRound();
        }
        return;
    }
    if (g.counted) ShowStage(7 - g.tries);
    if (g.outcome == Outcome::lost) {
        SetHeading("   Game Over!");
        EndRound();
    } else {
        SetHeading(wxString::Format("You have %d tries left", g.tries));
    }
}

void Example::EndRound() {
    // One Reset button serves every round: made and bound at the first
    // round end, shown again at each later one. Binding anew each time
    // would run Reset once per binding on a single click.
    if (rbtn == nullptr) {
        rbtn = new wxButton(pnl, wxID_ANY, "Reset", rbtn_pos);
        rbtn->Bind(wxEVT_BUTTON, &Example::Reset, this);
    } else {
        rbtn->Enable();
        rbtn->Show();
    }
    for (auto* b : buttons) b->Disable();
}

void Example::Reset(wxCommandEvent&) {
    StartRound();
    for (auto* b : buttons) {
        b->Enable();
        b->SetValue(false);
    }
    SetHeading(" ");
    ShowMask();
    ShowStage(1);
    rbtn->Disable();
    rbtn->Hide();
}
