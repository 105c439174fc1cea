// The game's one window: the round on screen, its letter keyboard and the
// two handlers that play a round and start the next.
#pragma once

#include <wx/tglbtn.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "rules/rules.h"

// Sets up what the window needs of the toolkit before it is built.
void PrepareToolkit();

class Example : public wxFrame, public Round {
public:
    explicit Example(wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxString& title = wxEmptyString,
                     const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_FRAME_STYLE);

    void InitUI();
    void Check(wxCommandEvent& event);
    void Reset(wxCommandEvent& event);
    // A key typed anywhere in the window: a letter is a click on its key.
    void Type(wxKeyEvent& event);

    wxFont font;
    wxPanel* pnl = nullptr;
    wxBitmap hangman;
    wxBitmap hangman_hidpi;
    wxStaticBitmap* img = nullptr;
    wxStaticText* heading = nullptr;
    wxStaticText* hang = nullptr;
    std::vector<wxToggleButton*> buttons;
    wxButton* rbtn = nullptr;

private:
    // Places the widgets for the size of their text; returns the size of
    // the content area that holds them.
    wxSize Arrange();
    // Shows the mask, and names it for a screen reader in its spelled form.
    void ShowMask();
    // Shows the picture of stage 1 (tries 6) to 7 (tries 0).
    void ShowStage(int stage);
    // Loads that picture into `hangman`, or an empty one, and on a HiDPI
    // screen the same drawn at its scale into `hangman_hidpi`.
    void LoadStage(int stage);
    // What the picture area shows: the loaded pictures, each for its scale.
    wxBitmapBundle Picture() const;
    // Ends the round, won or lost: `state` tells a screen reader which.
    void EndRound(const wxString& state);
    // Tells a screen reader the round's state, as an announcement where it
    // hears them, else on the widgets: first on `focus`, where that is not
    // null, which then
    // takes the keyboard focus, and when idle on every other open key and
    // on Reset, so that whichever has the focus carries it.
    void Tell(const wxString& state, wxWindow* focus);
    // Gives the last state told to every open key and to Reset.
    void TellTheOthers();
    // Names the picture for a screen reader by its stage.
    void NamePicture(int stage);
    // Sends the toggle event of a click on a letter key.
    void Press(wxToggleButton* key);
    // The first key still enabled after this one, or null.
    wxToggleButton* NextKey(wxToggleButton* key);

    wxSize content_size;
    // Where Reset shows at a round's end.
    wxPoint reset_pos;
    // The round's state as last told on the widgets.
    wxString told;
};
