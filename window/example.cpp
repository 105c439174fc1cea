#include "example.h"

#include <wx/fontutil.h>

#include <algorithm>
#include <set>

#include "picture.h"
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

// Gives a label its font, and spaces its characters apart by `spacing`
// without changing the text itself, which is what a screen reader reads
// (markup would do the same, but the toolkit takes an underscore in markup
// for a mnemonic and hides it).
//
// The toolkit hands a font to GTK as a style rule, which GTK applies only at
// the window's first layout. Until then the label is measured in the
// default font, and where the first layout comes late, as it does whenever
// a window manager maps the window, the label keeps that size and shows a
// sliver of its text. The same font as an attribute of the label's text is
// in force at once, so the label is measured in it from the start.
void SetLabelFont(wxStaticText* text, const wxFont& font, int spacing = 0) {
#ifdef __WXGTK__
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(
        attrs, pango_attr_font_desc_new(font.GetNativeFontInfo()->description));
    if (spacing != 0)
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(spacing));
    gtk_label_set_attributes(GTK_LABEL(text->GetHandle()), attrs);
    pango_attr_list_unref(attrs);
#endif
    text->SetFont(font);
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

// The toolkit realizes a top-level window early, to learn the size of the
// window manager's frame before it maps the window. GTK then never sends
// the position that Centre() asked for: the window maps where it was
// created, and a window manager leaves it in the top-left corner. Moved
// before it is mapped, it maps where the toolkit meant it to be.
void KeepPosition(wxTopLevelWindow* frame) {
#ifdef __WXGTK__
    GtkWidget* widget = frame->GetHandle();
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr || gtk_widget_get_mapped(widget)) return;
    const wxPoint pos = frame->GetPosition();
    gdk_window_move(window, pos.x, pos.y);
#endif
}

// Where GTK draws the title bar itself, as on Wayland, the toolkit counts
// the window's invisible shadow as part of its outer size, so the window a
// player sees comes out smaller than asked by the shadow's width (548 x 428
// for 600 x 480), and the status line falls below its bottom edge. Sized
// from the title bar's own height, the window shows at the outer size,
// title bar included.
void FitUnderTitleBar(wxTopLevelWindow* frame, const wxSize& outer) {
#ifdef __WXGTK3__
    GtkWidget* bar = nullptr;
    gtk_container_forall(
        GTK_CONTAINER(frame->GetHandle()),
        [](GtkWidget* child, gpointer found) {
            GtkStyleContext* style = gtk_widget_get_style_context(child);
            if (gtk_widget_get_visible(child) &&
                gtk_style_context_has_class(style, GTK_STYLE_CLASS_TITLEBAR))
                *static_cast<GtkWidget**>(found) = child;
        },
        &bar);
    if (bar == nullptr) return;
    // GTK gives the title bar its natural height for the window's width.
    int height = 0;
    gtk_widget_get_preferred_height_for_width(bar, outer.x, nullptr, &height);
    frame->SetClientSize(outer.x, outer.y - height);
#endif
}

// Whether a key came with Ctrl, Alt, Super or the like, which make it a
// shortcut of the desktop's; Shift, Caps Lock and Num Lock do not. The
// toolkit does not report Super, so GTK's own state of the key is asked
// where there is one.
bool IsShortcut(const wxKeyEvent& event) {
#ifdef __WXGTK__
    GdkModifierType state;
    if (gtk_get_current_event_state(&state)) {
        gdk_keymap_add_virtual_modifiers(
            gdk_keymap_get_for_display(gdk_display_get_default()), &state);
        return (state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK |
                         GDK_HYPER_MASK | GDK_META_MASK)) != 0;
    }
#endif
    return (event.GetModifiers() & ~wxMOD_SHIFT) != wxMOD_NONE;
}

#ifdef __WXGTK__
// Whether a key, held down, would go on pressing things: a letter, or a
// key that presses the focused button.
bool Presses(guint keyval) {
    const guint key = gdk_keyval_to_upper(keyval);
    return (key >= GDK_KEY_A && key <= GDK_KEY_Z) || key == GDK_KEY_space ||
           key == GDK_KEY_KP_Space || key == GDK_KEY_Return ||
           key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter;
}

// A held key comes as the same key pressed again and again with no release
// between, and the toolkit does not tell such repeats apart (IsAutoRepeat()
// stays unset under GTK). Only the first press of a held key that presses
// gets through, before the window sees it: a held letter is one guess, and
// a held space or Return does not go on to press the key that the focus
// has moved on to.
gboolean DropRepeats(GtkWidget*, GdkEvent* event, gpointer held_keys) {
    auto& held = *static_cast<std::set<unsigned short>*>(held_keys);
    switch (event->type) {
        case GDK_KEY_PRESS:
            return !held.insert(event->key.hardware_keycode).second &&
                   Presses(event->key.keyval);
        case GDK_KEY_RELEASE:
            held.erase(event->key.hardware_keycode);
            return FALSE;
        case GDK_FOCUS_CHANGE:
            // Keys released elsewhere are not seen here.
            if (!event->focus_change.in) held.clear();
            return FALSE;
        default:
            return FALSE;
    }
}

// The window's icon comes from the icon theme where the game is installed.
// Looking it up loads the theme, about 10 ms, which nothing on screen
// waits for: it is done once the window has been drawn for the first time.
gboolean SetIconOnceDrawn(GtkWidget* window, cairo_t*, gpointer) {
    g_signal_handlers_disconnect_by_func(
        window, reinterpret_cast<gpointer>(SetIconOnceDrawn), nullptr);
    g_idle_add(
        [](gpointer window) {
            gtk_window_set_icon_name(GTK_WINDOW(window), HANGMAN_APP_ID);
            g_object_unref(window);
            return G_SOURCE_REMOVE;
        },
        g_object_ref(window));
    return FALSE;
}
#endif

const char* stage_file(int stage) { return stage_files[stage - 1]; }

}  // namespace

void LogToStandardError() {
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::DisableTimestamp();
}

void PrepareToolkit() {
#ifdef __WXGTK__
    // The font system spends several milliseconds reading its configuration
    // before the first text can be measured. Asking for its font map now
    // starts that on a thread of its own while the toolkit loads its theme
    // for the window, instead of in the middle of building it.
    pango_cairo_font_map_get_default();
#endif
    StyleLetterKeys();
#ifdef __WXGTK__
    // A desktop matches a window to its launcher by its app id on Wayland,
    // the desktop entry's id, and on X by its class, which the entry names
    // (StartupWMClass).
    g_set_prgname(HANGMAN_APP_ID);
#endif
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
    // Before the focused widget sees the key, so that a letter is a guess
    // wherever the focus is.
    Bind(wxEVT_CHAR_HOOK, &Example::Type, this);
#ifdef __WXGTK__
    // On the window's "event", which GTK emits ahead of any key handler.
    g_signal_connect(GetHandle(), "event", G_CALLBACK(DropRepeats), &held);
    g_signal_connect_after(GetHandle(), "draw", G_CALLBACK(SetIconOnceDrawn),
                           nullptr);
#endif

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

void Example::Press(wxToggleButton* key) {
    key->SetValue(true);
    wxCommandEvent toggled(wxEVT_TOGGLEBUTTON, key->GetId());
    toggled.SetEventObject(key);
    toggled.SetInt(1);
    key->HandleWindowEvent(toggled);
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
