// The game's one window: the round on screen, its letter keyboard and the
// two handlers that play a round and start the next.
#pragma once

#include <wx/tglbtn.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "layout.h"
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
    // Made at this place and size (see MadeAt).
    Example(wxWindow* parent, wxWindowID id, const wxString& title,
            const wxRect& made, long style);
    // Measures what the layout needs of the widgets at the current text
    // size, theme and scale.
    void Measure();
    // Places the widgets from the last measures and the window's room.
    void Place();
    // Measures and places anew once the loop is idle, and sizes the window
    // to hold it all.
    void Remeasure();
    // Sizes the window to this outer size, or more where its content needs
    // more.
    void FitTo(const wxSize& outer);
    // Under a window manager's frame, known now: the size and the place a
    // start at this text size gives, centred.
    void FitInFrame();
    // Where the window is larger than the screen's work area, puts its top
    // left corner (the title bar) inside it, and says so once.
    void KeepReachable();
    // Shows the mask, and names it for a screen reader in its spelled form.
    void ShowMask();
    // Shows the picture of stage 1 (tries 6) to 7 (tries 0).
    void ShowStage(int stage);
    // Loads that picture into `hangman`, or an empty one, and on a HiDPI
    // screen the same drawn at its scale into `hangman_hidpi`.
    void LoadStage(int stage);
    // What the picture area shows: the loaded pictures, each for its scale,
    // each drawn into the picture's place.
    wxBitmapBundle Picture() const;
    // Ends the round, won or lost: `state` tells a screen reader which.
    void EndRound(const wxString& state);
    // Tells a screen reader the round's state, as an announcement where it
    // hears them, else on the widgets: first on `focus`, where that is not
    // null, which then takes the keyboard focus, and when idle on every
    // other open key and on Reset, so that whichever has the focus carries
    // it.
    void Tell(const wxString& state, wxWindow* focus);
    // Gives the last state told to every open key and to Reset.
    void TellTheOthers();
    // What a screen reader is told of a new round.
    wxString NewRoundSaid() const;
    // Names the picture for a screen reader by its stage.
    void NamePicture(int stage);
    // Sends the toggle event of a click on a letter key.
    void Press(wxToggleButton* key);
    // The first key still enabled after this one, or null.
    wxToggleButton* NextKey(wxToggleButton* key);

    Measures measures;
    // The least content area that holds the layout.
    wxSize layout_content;
    // Where Reset shows at a round's end.
    wxPoint reset_pos;
    bool remeasure_pending = false;
    // Whether the window is sized anew when next measured, whatever the
    // measures: a new scale sizes it as a start at that scale would.
    bool refit = false;
    // Whether the player has been told that the window is larger than the
    // screen, since it last fitted.
    bool said_too_large = false;
    // The round's state as last told on the widgets.
    wxString told;
};
