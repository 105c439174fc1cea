#include "example.h"

#include <algorithm>

#include "gtk_gaps.h"
#include "picture.h"
#include "stage_files.h"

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

const char* stage_file(int stage) { return stage_files[stage - 1]; }

}  // namespace

void LogToStandardError() {
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::DisableTimestamp();
}

void PrepareToolkit() {
    StartFontSystem();
    StyleLetterKeys();
    SetProgramName(HANGMAN_APP_ID);
    // Building the window loads the first picture, so PNG support is
    // registered before it. The pictures are decoded from the bytes read
    // (see ReadPicture), which goes through the toolkit's image handlers:
    // this port's own loading of a bitmap from a file would not need it.
    wxImage::AddHandler(new wxPNGHandler);
    // A picture that fails to load is reported on standard error: the
    // toolkit's default, a modal dialog at every miss, would stop the game.
    // (Set again here: the toolkit's start replaces the target set before.)
    LogToStandardError();
}

Example::Example(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    StartRound();
    font = wxFont(font_points, wxFONTFAMILY_DECORATIVE, wxFONTSTYLE_ITALIC,
                  wxFONTWEIGHT_NORMAL);
    pnl = new wxPanel(this);

    LoadStage(1);
    img = new wxStaticBitmap(pnl, wxID_ANY, hangman, img_pos);

    heading = new wxStaticText(pnl, wxID_ANY, "", heading_pos);
    SetLabelFont(heading, font);

    hang = new wxStaticText(pnl, wxID_ANY, guess_word, hang_pos);
    SetLabelFont(hang, font, mask_spacing);

    int column = 0;
    int y = keyboard_y;
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        auto* b = new wxToggleButton(pnl, wxID_ANY, alpha[i],
                                     wxPoint(keyboard_x + 20 * column, y),
                                     letter_size);
        MarkLetterKey(b);
        buttons.push_back(b);
        column += 2;
        if (i == row_end_1 || i == row_end_2) {
            column = 0;
            y += row_step;
        }
    }
    for (auto* b : buttons) b->Bind(wxEVT_TOGGLEBUTTON, &Example::Check, this);
    // Before the focused widget sees the key, so that a letter is a guess
    // wherever the focus is.
    Bind(wxEVT_CHAR_HOOK, &Example::Type, this);
    DropKeyRepeats(this);
    SetIconOnceDrawn(this, HANGMAN_APP_ID);

    InitUI();
}

void Example::InitUI() {
    SetSize(window_size);
    SetTitle("Hangman");
    Centre();
    Show(true);
    KeepPosition(this);
    FitUnderTitleBar(this, window_size);
}

void Example::Check(wxCommandEvent& event) {
    auto* b = static_cast<wxToggleButton*>(event.GetEventObject());
    b->Disable();
    const Guess g = GuessLetter(b->GetLabel().Upper().ToStdString());
    if (g.hit) {
        hang->SetLabel(guess_word);
        if (g.outcome == Outcome::won) {
            heading->SetLabel("You have won!");
            RemoveWonWord(word);
            EndRound();
            return;
        }
    } else {
        if (g.counted) ShowStage(stage_count - g.tries);
        if (g.outcome == Outcome::lost) {
            heading->SetLabel("   Game Over!");
            EndRound();
            return;
        }
        heading->SetLabel(wxString::Format("You have %d tries left", g.tries));
    }
    FocusNextKey(b);
}

void Example::ShowStage(int stage) {
    LoadStage(stage);
    img->SetBitmap(hangman);
}

void Example::LoadStage(int stage) {
    // The picture is whatever file stands under its name in the working
    // folder, read anew each time. One that cannot be read leaves the
    // picture area empty rather than showing a stage that is not the
    // current one, and is reported in one line.
    std::string reason;
    const wxImage picture = ReadPicture(stage_file(stage), reason);
    if (picture.IsOk()) {
        hangman = wxBitmap(picture);
    } else {
        hangman = wxBitmap();
        wxLogError("Picture %s not shown: %s", stage_file(stage), reason);
    }
}

void Example::FocusNextKey(wxToggleButton* key) {
    const auto at = std::find(buttons.begin(), buttons.end(), key);
    const std::size_t from = at - buttons.begin();
    for (std::size_t step = 1; step <= buttons.size(); ++step) {
        wxToggleButton* next = buttons[(from + step) % buttons.size()];
        if (next->IsEnabled()) {
            next->SetFocus();
            return;
        }
    }
}

void Example::Type(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code < 'A' || code > 'Z' || IsShortcut(event)) {
        event.Skip();
        return;
    }
    const auto letter = std::find(alpha.begin(), alpha.end(),
                                  std::string(1, static_cast<char>(code)));
    wxToggleButton* key = buttons[letter - alpha.begin()];
    if (key->IsEnabled()) Press(key);
}

void Example::Press(wxToggleButton* key) {
    key->SetValue(true);
    wxCommandEvent toggled(wxEVT_TOGGLEBUTTON, key->GetId());
    toggled.SetEventObject(key);
    toggled.SetInt(1);
    key->HandleWindowEvent(toggled);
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
    // Return or space then starts the next round.
    rbtn->SetFocus();
}

void Example::Reset(wxCommandEvent&) {
    StartRound();
    for (auto* b : buttons) {
        b->Enable();
        b->SetValue(false);
    }
    heading->SetLabel(" ");
    hang->SetLabel(guess_word);
    ShowStage(1);
    rbtn->Disable();
    rbtn->Hide();
    buttons.front()->SetFocus();
}
