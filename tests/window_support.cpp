/*
 * Lets a test play the game window without a main loop. A `Toolkit` has to exist first; `Open`
 * then makes a window, and the click and key helpers build events and hand them straight to the
 * handlers, which have run by the time the helper returns. Layout, painting and queued calls wait
 * for `Settle`. The remaining helpers read the widgets back as strings and numbers that a test can
 * compare, and `LogCapture` collects messages meanwhile.
 */
#include "window_support.h"

#include <wx/tglbtn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "window/stage_files.h"

Toolkit::Toolkit(int& argc, char** argv) {
    // The application object has to be in place before `wxEntryStart`, which initializes the one
    // it finds.
    wxApp::SetInstance(new wxApp);
    ok = wxEntryStart(argc, argv);
    if (!ok) {
        std::fprintf(stderr, "cannot start the toolkit: no display?\n");
        return;
    }
    PrepareToolkit();
    // Left until the start has succeeded; `Settle` can yield from here on.
    wxEventLoopBase::SetActive(&loop_);
}

// Undoes the constructor in reverse. The active loop is cleared first because `loop_` is a member
// and is about to go away. After a failed start no loop was made active, so there is nothing to
// undo.
Toolkit::~Toolkit() {
    if (!ok) return;
    wxEventLoopBase::SetActive(nullptr);
    wxEntryCleanup();
}

// Handling one event can queue others, hence several rounds with a short sleep for the display to
// answer; the default of 10 takes at least about 20 ms. Passing true to `Yield` makes a nested
// call return quietly.
void Settle(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(2);
    }
}

Example* Open(const std::string& first) {
    // With one word in the pool, the draw in the constructor can pick no other. The full list goes
    // back before a later round draws. The caller ends the window with `Destroy`, not `delete`.
    if (!first.empty()) w = {first};
    auto* ex = new Example(nullptr);
    w = words;
    Settle();
    return ex;
}

namespace {

// Relies on `buttons` being in the order of `alpha`: "C" is at offset 2 in both. A string that is
// no letter of the alphabet gives null.
wxToggleButton* Button(Example* ex, const std::string& letter) {
    auto it = std::find(alpha.begin(), alpha.end(), letter);
    return it == alpha.end() ? nullptr : ex->buttons[it - alpha.begin()];
}

}  // namespace

bool SameImage(const wxImage& a, const wxImage& b) {
    // Two images that failed to load do not count as the same, so an unreadable file cannot match
    // anything.
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    if (a.HasAlpha() != b.HasAlpha()) return false;
    const std::size_t n = a.GetWidth() * a.GetHeight();
    if (!a.HasAlpha())
        return std::equal(a.GetData(), a.GetData() + 3 * n, b.GetData());
    // With alpha, the same as drawn over any background: the same alpha,
    // and colours the same once weighed by it. (A port that keeps bitmaps
    // premultiplied, as Windows does, keeps no colour where nothing shows,
    // and rounds it where little does.)
    for (std::size_t i = 0; i < n; ++i) {
        const int alpha = a.GetAlpha()[i];
        if (alpha != b.GetAlpha()[i]) return false;
        // The product limit is one level of colour at full opacity. At alpha 255 a difference of 1
        // passes and 2 (510) fails; at alpha 10 a difference of 25 passes and 26 (260) fails; at
        // alpha 0 any colour passes.
        for (std::size_t c = 3 * i; c < 3 * i + 3; ++c)
            if (std::abs(a.GetData()[c] - b.GetData()[c]) * alpha > 255)
                return false;
    }
    return true;
}

::testing::AssertionResult Click(Example* ex, const std::string& letter) {
    wxToggleButton* b = Button(ex, letter);
    if (b == nullptr) return ::testing::AssertionFailure() << "no " << letter;
    if (!b->IsEnabled() || !b->IsShown())
        return ::testing::AssertionFailure() << letter << " is disabled";
    // `SetValue` changes the button but sends no event, so the event is sent by hand afterwards,
    // carrying the new state as a user's click would.
    b->SetValue(!b->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, b->GetId());
    event.SetEventObject(b);
    event.SetInt(b->GetValue());
    b->HandleWindowEvent(event);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ClickReset(Example* ex) {
    // `rbtn` is still null before the first round has ended.
    if (ex->rbtn == nullptr || !ex->rbtn->IsShown() || !ex->rbtn->IsEnabled())
        return ::testing::AssertionFailure() << "no Reset button to click";
    wxCommandEvent event(wxEVT_BUTTON, ex->rbtn->GetId());
    event.SetEventObject(ex->rbtn);
    ex->rbtn->HandleWindowEvent(event);
    return ::testing::AssertionSuccess();
}

// The key goes to the window's handlers alone. Even when the result is true, no widget receives
// it: the result is just the event's skipped flag, set when a handler passes the key on.
bool Type(Example* ex, int code, int modifiers) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.m_uniChar = code;
    key.SetShiftDown(modifiers & wxMOD_SHIFT);
    key.SetControlDown(modifiers & wxMOD_CONTROL);
    key.SetAltDown(modifiers & wxMOD_ALT);
    key.SetMetaDown(modifiers & wxMOD_META);
    key.SetEventObject(ex);
    ex->GetEventHandler()->ProcessEvent(key);
    return key.GetSkipped();
}

int ShownStage(const Example* ex) {
    const wxBitmap& shown = ex->img->GetBitmap();
    if (!shown.IsOk()) return 0;
    const wxImage image = shown.ConvertToImage();
    // A picture of nothing but transparent pixels shows nothing either.
    if (image.HasAlpha() &&
        std::all_of(image.GetAlpha(),
                    image.GetAlpha() + image.GetWidth() * image.GetHeight(),
                    [](unsigned char a) { return a == 0; }))
        return 0;
    // The files are read afresh from the working directory, so the answer depends on the folder at
    // the time of the call. If two stages had equal pictures, the lower number would be returned.
    for (int stage = 1; stage <= stage_count; ++stage) {
        // A test may put a FIFO or a directory under a picture's name.
        const char* name = stage_files[stage - 1];
        // Opening a FIFO would wait for a writer.
        if (!std::filesystem::is_regular_file(name)) continue;
        // A broken file is simply no match here; its loading errors must not land in a test's
        // `LogCapture`, where lines are counted.
        wxLogNull quiet;
        const wxImage file(name, wxBITMAP_TYPE_PNG);
        if (SameImage(image, file)) return stage;
    }
    return -1;
}

// Letters come in alphabet order, not click order, so callers compare with a sorted string.
std::string Enabled(const Example* ex) {
    std::string s;
    for (std::size_t i = 0; i < alpha.size(); ++i)
        if (ex->buttons[i]->IsEnabled()) s += alpha[i];
    return s;
}

std::string Pressed(const Example* ex) {
    std::string s;
    for (std::size_t i = 0; i < alpha.size(); ++i)
        if (ex->buttons[i]->GetValue()) s += alpha[i];
    return s;
}

bool ResetOffered(const Example* ex) {
    int buttons = 0;
    wxButton* shown = nullptr;
    // Searches the panel's children instead of trusting `rbtn`, so a button left over from an
    // earlier round is counted even when hidden. The letter keys are toggle buttons and fail the
    // cast.
    for (wxWindow* child : ex->pnl->GetChildren()) {
        auto* b = dynamic_cast<wxButton*>(child);
        if (b == nullptr) continue;
        ++buttons;
        if (b->IsShown()) shown = b;
    }
    EXPECT_LE(buttons, 1) << "Reset buttons pile up";
    if (shown == nullptr) return false;
    EXPECT_EQ(shown, ex->rbtn);
    EXPECT_EQ(shown->GetLabel(), "Reset");
    EXPECT_TRUE(shown->IsEnabled());
    EXPECT_EQ(shown->GetPosition(), wxPoint(250, 75));
    EXPECT_EQ(shown->GetSize(), shown->GetBestSize());
    return true;
}

// In alphabet order. For OWL it begins ABCDEF, and the first six letters are enough to lose a
// round.
std::string Misses(const std::string& word) {
    std::string s;
    for (const auto& letter : alpha)
        if (word.find(letter) == std::string::npos) s += letter;
    return s;
}

// `SetActiveTarget` returns the target it replaces, kept for the destructor to put back. Nested
// captures therefore have to end in reverse order.
LogCapture::LogCapture() : previous_(wxLog::SetActiveTarget(this)) {}

LogCapture::~LogCapture() { wxLog::SetActiveTarget(previous_); }

void LogCapture::DoLogTextAtLevel(wxLogLevel, const wxString& msg) {
    // One newline a message lets a test count messages by counting newlines.
    text += msg.utf8_string() + "\n";
}
