#include "example.h"

#include <wx/display.h>

#include <algorithm>

#include "layout.h"
#include "picture.h"
#include "port.h"
#include "stage_files.h"

namespace {

// A key's border, around its letter.
const wxSize key_border(2, 2);
const int font_points = 26;

// Space between the characters of the mask, in 1/1024 pt. At 26 pt italic
// neighbouring underscores touch and several hidden letters read as one
// long dash; the gap keeps each one a stroke of its own.
const int mask_spacing = 5 * 1024;

const char* const won_text = "You have won!";
const char* const lost_text = "   Game Over!";
const char* const tries_text = "You have %d tries left";
const char* const new_round_text = " ";
const char* const reset_label = "Reset";

// What a screen reader is told. It reads an underscore as "underline", or
// with punctuation off not at all, so a hidden letter is spelled out.
const char* const hidden_letter = "blank";
const char* const hit_text = "%s is in the word: %s";
const char* const miss_text = "%s is not in the word. %s";
const char* const new_round_said = "New round, %d tries: %s";
const char* const stage_said = "Gallows, %d of %d tries used";
const char* const no_picture_said = "No picture: its file could not be read";

// The mask as it is spoken: "G, blank, blank, E".
wxString Spelled(const std::string& mask) {
    wxString said;
    for (const char c : mask) {
        if (!said.empty()) said += ", ";
        said += c == '_' ? wxString(hidden_letter) : wxString(1, c);
    }
    return said;
}

// A status text as it is spoken, without the spaces that place it.
wxString Spoken(wxString text) { return text.Trim(false).Trim(true); }

const char* stage_file(int stage) { return stage_files[stage - 1]; }

// The frame's place and size at its making: as asked, else where the port
// can tell before the window exists.
wxRect MadeAt(const wxPoint& pos, const wxSize& size) {
    const wxRect made = FrameAtMaking(window_size);
    return wxRect(pos == wxDefaultPosition ? made.GetPosition() : pos,
                  size == wxDefaultSize ? made.GetSize() : size);
}

}  // namespace

void PrepareToolkit() {
    SayWhenDisplayLost();
    // The environment is changed here before the threads that read it
    // start: the font system's thread, reading it while it changed,
    // crashed the game at start (3 starts in 100 under load).
    LeaveOutInputMethods();
    FollowDarkStyle();
    StartFontSystem();
    StyleLetterKeys();
    WatchScreenReaders();
    SetProgramName(HANGMAN_APP_ID);
    MarkRunning(HANGMAN_APP_ID);
    // Building the window loads the first picture, so PNG support is
    // registered before it. The pictures are decoded from the bytes read
    // (see ReadPicture), which goes through the toolkit's image handlers:
    // this port's own loading of a bitmap from a file would not need it.
    wxImage::AddHandler(new wxPNGHandler);
    // A picture that fails to load is reported in one line: the toolkit's
    // default, a modal dialog at every miss, would stop the game.
    LogPlainLines();
}

Example::Example(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos, const wxSize& size, long style)
    : Example(parent, id, title, MadeAt(pos, size), style) {}

Example::Example(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxRect& made, long style)
    : wxFrame(parent, id, title, made.GetPosition(), made.GetSize(), style) {
    StartRound();
    font = wxFont(font_points, wxFONTFAMILY_DECORATIVE, wxFONTSTYLE_ITALIC,
                  wxFONTWEIGHT_NORMAL);
    pnl = new wxPanel(this);
    // Only the theme draws the window's background. The toolkit's default
    // first offers each frame's background to the program, in a drawing
    // context made for it (about 0.1 M instructions, frame and panel each,
    // every frame), which nothing here draws in.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    pnl->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    // It holds the widgets and says nothing itself: a screen reader on
    // Windows spoke the toolkit's name for it, "panel".
    SetAccessibleName(pnl, "");

    LoadStage(1);
    img = new wxStaticBitmap(pnl, wxID_ANY, wxBitmapBundle());
    ShowPicture(img, Picture());

    heading = NewPlainLabel(pnl, "", wxDefaultPosition);
    SetLabelFont(heading, font);

    hang = NewPlainLabel(pnl, "", wxDefaultPosition);
    SetLabelFont(hang, font, mask_spacing);
    ShowMask();

    for (const auto& letter : alpha) {
        auto* b = new wxToggleButton(pnl, wxID_ANY, letter, wxDefaultPosition,
                                     FromDIP(letter_size));
        MarkLetterKey(b);
        buttons.push_back(b);
    }
    Measure();
    Place();
    NamePicture(1);
    for (auto* b : buttons) b->Bind(wxEVT_TOGGLEBUTTON, &Example::Check, this);
    // Before the focused widget sees the key, so that a letter is a guess
    // wherever the focus is.
    Bind(wxEVT_CHAR_HOOK, &Example::Type, this);
    DropKeyRepeats(this);
    SetIconOnceDrawn(this, HANGMAN_APP_ID);
    // The desktop may change the text size, the theme or the screen's
    // scale at any time; the room the window gives changes with its size.
    const std::vector<wxWindow*> measured = {hang, heading, buttons.back()};
    for (wxWindow* widget : measured)
        OnSizesChanged(widget, [this] { Remeasure(); });
    OnScaleChanged(this, [this] {
        ShowStage(stage_count - tries);
        refit = true;
        Remeasure();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Place();
        event.Skip();
    });
    // The size and the place that InitUI gives took the window manager's
    // frame for none.
    OnFrameKnown(this, [this] {
        FitInFrame();
        KeepPosition(this);
    });
    // The first round is told as every new one is, on every key before the
    // window shows: a screen reader says the window, then the key that has
    // the focus, its description with it. Told later, once the window had
    // the focus, it was said twice (again as the description changed); and
    // an announcement too would be said twice by one that speaks both
    // (Orca 48). The key that has the focus keeps it: given it again before
    // the window is first activated, it took it twice, and a screen reader
    // said the window and the key twice.
    told = NewRoundSaid();
    TellTheOthers();

    InitUI();
}

void Example::InitUI() {
    FitTo(FromDIP(window_size));
    SetTitle("Hangman");
    Centre();
    KeepReachable();
    Show(true);
    KeepPosition(this);
    FitUnderTitleBar(this, FromDIP(window_size), layout_content);
}

void Example::FitTo(const wxSize& outer) {
    SetSize(outer);
    // Larger text may need more room than the window leaves at its size:
    // the window grows by what its content area lacks. (It is given an
    // outer size, not a client size: under a window manager the frame is
    // not known yet, and the toolkit waits for it before it maps a window
    // only where no client size was set.)
    const wxSize client = GetClientSize();
    const wxSize lack(std::max(0, layout_content.x - client.x),
                      std::max(0, layout_content.y - client.y));
    if (lack != wxSize()) SetSize(outer + lack);
}

void Example::Remeasure() {
    // Several changes come at once (a theme brings its fonts): they are
    // measured once, when the loop is idle and GTK has styled the widgets
    // anew.
    if (remeasure_pending) return;
    remeasure_pending = true;
    CallAfter([this] {
        remeasure_pending = false;
        const Measures before = measures;
        Measure();
        if (measures == before && !refit) return;
        refit = false;
        Place();
        // The window takes the size and the place that a start at this
        // text size gives, unless the player has maximized it. While the
        // theme's transitions restyle the keys frame by frame, this comes
        // once a frame: the window is asked for a size only where it
        // changes, once.
        if (IsMaximized() || IsFullScreen()) return;
        if (HasTitleBarOfItsOwn(this)) {
            FitTo(FromDIP(window_size));
            FitUnderTitleBar(this, FromDIP(window_size), layout_content);
            KeepReachable();
            return;
        }
        FitInFrame();
    });
}

void Example::FitInFrame() {
    wxSize client = FromDIP(window_size) - (GetSize() - GetClientSize());
    client.IncTo(layout_content);
    if (client != GetClientSize()) SetClientSize(client);
    Centre();
    KeepReachable();
}

void Example::KeepReachable() {
    // Centred, a window larger than the screen would have its title bar
    // above the screen's top (at the largest text sizes thousands of
    // pixels off it), where it can be neither moved nor closed. (Where the
    // desktop places windows itself, as on Wayland, the move does
    // nothing.)
    const wxRect area = wxDisplay(this).GetClientArea();
    const wxRect window = GetRect();
    if (window.width <= area.width && window.height <= area.height) {
        said_too_large = false;
        return;
    }
    wxPoint at = window.GetPosition();
    if (window.width > area.width) at.x = area.x;
    if (window.height > area.height) at.y = area.y;
    Move(at);
    if (said_too_large) return;
    said_too_large = true;
    // Its cause: the window at the default sizes fits (the text is
    // larger), or would fit at the screen's plain scale, or neither.
    const double scale = GetDPIScaleFactor();
    const wxSize plain = FromDIP(window_size);
    const wxString sizes = wxString::Format(
        "(%d x %d for %d x %d): its top left corner is put on the screen",
        window.width, window.height, area.width, area.height);
    if (plain.x <= area.width && plain.y <= area.height)
        wxLogWarning("At this text size the window is larger than the screen %s",
                     sizes);
    else if (plain.x / scale <= area.width && plain.y / scale <= area.height)
        wxLogWarning(
            "At this screen scale (%d %%) the window is larger than the "
            "screen %s",
            wxRound(scale * 100), sizes);
    else
        wxLogWarning("The screen is smaller than the window %s", sizes);
}

void Example::Measure() {
    // The layout works in the window's own pixels at the default scale,
    // which a port that draws in device pixels scales up and down (FromDIP,
    // ToDIP); the others draw in them already. A bitmap's size is in them.
    //
    // The labels hold their text at its new size too.
    for (wxStaticText* text : {hang, heading}) {
        text->InvalidateBestSize();
        text->SetSize(text->GetBestSize());
    }
    // The mask at its widest: every word's, hidden and revealed.
    measures.mask = wxSize();
    for (const auto& each : words) {
        measures.mask.IncTo(ToDIP(TextSizeAs(hang, each)));
        measures.mask.IncTo(ToDIP(TextSizeAs(
            hang,
            each.front() + std::string(each.size() - 2, '_') + each.back())));
    }
    // Reset shows only at a round's end: a button like it measures it now.
    if (rbtn != nullptr) {
        rbtn->InvalidateBestSize();
        measures.reset = ToDIP(rbtn->GetBestSize());
    } else {
        wxButton like_reset(pnl, wxID_ANY, reset_label);
        measures.reset = ToDIP(like_reset.GetBestSize());
    }
    measures.letter = ToDIP(LargestTextOn(buttons)) + 2 * key_border;
    measures.picture = picture_size;
    measures.status = ToDIP(TextSizeAs(heading, won_text));
    measures.status.IncTo(ToDIP(TextSizeAs(heading, lost_text)));
    for (int left = 1; left < tries_per_round; ++left)
        measures.status.IncTo(
            ToDIP(TextSizeAs(heading, wxString::Format(tries_text, left))));
}

void Example::Place() {
    measures.room = ToDIP(GetClientSize());
    const Places l = LayOut(measures, buttons.size());
    hang->Move(FromDIP(l.mask));
    reset_pos = FromDIP(l.reset);
    if (rbtn != nullptr) rbtn->Move(reset_pos);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->SetSize(wxRect(FromDIP(l.keys[i]), FromDIP(l.key)));
    img->Move(FromDIP(l.picture));
    heading->Move(FromDIP(l.status));
    layout_content = FromDIP(l.content);
    DeclareLeastContent(this, layout_content);
}

void Example::Check(wxCommandEvent& event) {
    auto* b = static_cast<wxToggleButton*>(event.GetEventObject());
    b->Disable();
    const wxString letter = b->GetLabel().Upper();
    const Guess g = GuessLetter(letter.ToStdString());
    if (g.hit) {
        ShowMask();
        if (g.outcome == Outcome::won) {
            heading->SetLabel(won_text);
            RemoveWonWord(word);
            EndRound(Spoken(won_text) + " " + Spelled(guess_word));
            return;
        }
        wxString said = wxString::Format(hit_text, letter, Spelled(guess_word));
        if (!Spoken(heading->GetLabel()).empty())
            said += ". " + Spoken(heading->GetLabel());
        Tell(said, NextKey(b));
    } else {
        if (g.counted) ShowStage(stage_count - g.tries);
        if (g.outcome == Outcome::lost) {
            heading->SetLabel(lost_text);
            EndRound(Spoken(lost_text));
            return;
        }
        heading->SetLabel(wxString::Format(tries_text, g.tries));
        Tell(wxString::Format(miss_text, letter, Spoken(heading->GetLabel())),
             NextKey(b));
    }
}

void Example::Tell(const wxString& state, wxWindow* focus) {
    // A screen reader that hears announcements is told the state as one,
    // wherever the focus is, and the widgets carry none: it would say a
    // description too when the widget takes the focus, and say it twice
    // (Orca 48 does; it also keeps what it last said of a widget for a
    // while, and would say an old state where the focus comes back to it).
    //
    // One that does not (Orca 43) speaks the description of a widget that
    // takes the focus, with its name, and a change of the focused widget's
    // description. So the widget that will have the focus is told at once.
    // The other keys and Reset are told once GTK has told the screen reader
    // where the focus went, which it does when idle: told before, the key
    // that had the focus would be told while the screen reader still takes
    // it for the focus, and the state would be said twice.
    const bool announced = AnnouncementsHeard();
    told = announced ? wxString() : state;
    if (focus != nullptr) {
        SetAccessibleDescription(focus, told);
        if (focus != FindFocus()) focus->SetFocus();
    }
    CallAfter(&Example::TellTheOthers);
    if (announced) Announce(heading, state);
}

void Example::TellTheOthers() {
    // A used key keeps what it had: the focus never comes back to it.
    for (auto* b : buttons)
        if (b->IsEnabled()) SetAccessibleDescription(b, told);
    if (rbtn != nullptr && rbtn->IsEnabled())
        SetAccessibleDescription(rbtn, told);
}

void Example::ShowMask() {
    hang->SetLabel(guess_word);
    SetAccessibleName(hang, Spelled(guess_word));
}

void Example::ShowStage(int stage) {
    LoadStage(stage);
    ShowPicture(img, Picture());
    NamePicture(stage);
}

void Example::NamePicture(int stage) {
    SetAccessibleName(
        img, hangman.IsOk()
                 ? wxString::Format(stage_said, stage - 1, tries_per_round)
                 : wxString(no_picture_said));
}

void Example::LoadStage(int stage) {
    // The picture is whatever file stands under its name in the working
    // folder, read anew each time. One that cannot be read leaves the
    // picture area empty rather than showing a stage that is not the
    // current one, and is reported in one line.
    std::string reason;
    const wxImage picture = ReadPicture(stage_file(stage), reason);
    hangman = picture.IsOk() ? wxBitmap(picture) : wxBitmap();
    hangman_hidpi = wxBitmap();
    if (!picture.IsOk()) {
        wxLogError("Picture %s not shown: %s", stage_file(stage), reason);
        return;
    }
    // A screen of more device pixels than the window's own shows the
    // picture drawn at its scale, in the same place and size. Where that
    // file cannot be read, the picture above is shown enlarged. (The
    // screen's scale, not the content's: a port that draws in device
    // pixels scales no content.)
    if (GetDPIScaleFactor() <= 1) return;
    const std::string file = ScaledFile(stage_file(stage));
    const wxImage larger = ReadPicture(file, reason);
    if (larger.IsOk() && larger.GetSize() == picture.GetSize() * picture_scale)
        hangman_hidpi = wxBitmap(larger);
    else
        wxLogError("Picture %s not shown: %s; %s is shown enlarged", file,
                   larger.IsOk() ? "not twice the size of the other" : reason,
                   stage_file(stage));
}

namespace {

// A picture drawn into a place: scaled down where it is larger, keeping its
// proportions, and centred where it is smaller, on transparent pixels. A
// file of any size shows in the place the layout keeps for the pictures
// the game ships, and never sizes the window.
wxBitmap DrawnInto(const wxBitmap& picture, const wxSize& place) {
    if (picture.GetSize() == place) return picture;
    wxImage image = picture.ConvertToImage();
    const double scale =
        std::min({1.0, static_cast<double>(place.x) / image.GetWidth(),
                  static_cast<double>(place.y) / image.GetHeight()});
    if (scale < 1)
        image.Rescale(std::max(1, wxRound(image.GetWidth() * scale)),
                      std::max(1, wxRound(image.GetHeight() * scale)),
                      wxIMAGE_QUALITY_HIGH);
    if (!image.HasAlpha()) image.InitAlpha();
    wxImage drawn(place);
    drawn.InitAlpha();
    std::fill_n(drawn.GetAlpha(), place.x * place.y, 0);
    drawn.Paste(image, (place.x - image.GetWidth()) / 2,
                (place.y - image.GetHeight()) / 2);
    return wxBitmap(drawn);
}

}  // namespace

wxBitmapBundle Example::Picture() const {
    if (!hangman.IsOk()) return wxBitmapBundle();
    const wxBitmap shown = DrawnInto(hangman, picture_size);
    if (!hangman_hidpi.IsOk()) return wxBitmapBundle::FromBitmap(shown);
    return wxBitmapBundle::FromBitmaps(
        shown, DrawnInto(hangman_hidpi, picture_size * picture_scale));
}

wxToggleButton* Example::NextKey(wxToggleButton* key) {
    const auto at = std::find(buttons.begin(), buttons.end(), key);
    const std::size_t from = at - buttons.begin();
    for (std::size_t step = 1; step <= buttons.size(); ++step) {
        wxToggleButton* next = buttons[(from + step) % buttons.size()];
        if (next->IsEnabled()) return next;
    }
    return nullptr;
}

void Example::Type(wxKeyEvent& event) {
    const int code = LatinLetter(event);
    if (code == 0 || IsShortcut(event)) {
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

void Example::EndRound(const wxString& state) {
    // One Reset button serves every round: made and bound at the first
    // round end, shown again at each later one. Binding anew each time
    // would run Reset once per binding on a single click.
    if (rbtn == nullptr) {
        rbtn = new wxButton(pnl, wxID_ANY, reset_label, reset_pos);
        rbtn->Bind(wxEVT_BUTTON, &Example::Reset, this);
        ShowAsNewChild(rbtn);
    } else {
        rbtn->Enable();
        rbtn->Show();
    }
    for (auto* b : buttons) b->Disable();
    // Return or space then starts the next round.
    Tell(state, rbtn);
}

void Example::Reset(wxCommandEvent&) {
    StartRound();
    for (auto* b : buttons) {
        b->Enable();
        b->SetValue(false);
    }
    heading->SetLabel(new_round_text);
    ShowMask();
    ShowStage(1);
    rbtn->Disable();
    rbtn->Hide();
    Tell(NewRoundSaid(), buttons.front());
}

wxString Example::NewRoundSaid() const {
    return wxString::Format(new_round_said, tries, Spelled(guess_word));
}
