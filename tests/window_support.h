// Helpers for driving the game window in-process, the way a click does, and
// for reading back what a player sees.
#pragma once

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/wx.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "window/example.h"

// The toolkit started once for a process that drives windows itself, in
// place of an application's MainLoop. `ok` is false without a display.
class Toolkit {
public:
    Toolkit(int& argc, char** argv);
    ~Toolkit();
    bool ok = false;

private:
    // Yield needs an active event loop.
    wxGUIEventLoop loop_;
};

// Lets the toolkit lay out, paint and run queued calls.
void Settle(int rounds = 10);

// Opens a window. With a word, the first round is played on it; the pool is
// the full list again afterwards either way.
Example* Open(const std::string& first = "");

// Clicks a letter: the button toggles, then sends its toggle event. A
// disabled button cannot be clicked, and a test that tries fails.
::testing::AssertionResult Click(Example* ex, const std::string& letter);
::testing::AssertionResult ClickReset(Example* ex);

// Types a key in the window, with modifiers (wxMOD_*), as the toolkit
// reports it before any widget sees it. Returns whether the window let the
// key go on to the focused widget and the desktop.
bool Type(Example* ex, int code, int modifiers = wxMOD_NONE);

// The stage (1 to 7) whose file the picture area shows, or 0 for an empty
// picture area, or -1 for a picture that matches no stage file.
int ShownStage(const Example* ex);

// Whether two images hold the same pixels.
bool SameImage(const wxImage& a, const wxImage& b);

// Letters whose buttons are enabled, and letters whose buttons are pressed.
std::string Enabled(const Example* ex);
std::string Pressed(const Example* ex);

// True when exactly one Reset button exists and it is shown and enabled at
// its place; false when none is shown. Fails the test on anything else.
bool ResetOffered(const Example* ex);

// The letters of the alphabet that are not in the word.
std::string Misses(const std::string& word);

// Records what the toolkit logs, in place of standard error.
class LogCapture : public wxLog {
public:
    LogCapture();
    ~LogCapture() override;
    std::string text;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;

private:
    wxLog* previous_;
};

// A file put under a picture's name that the game cannot show, and the
// reason its line gives.
struct OddFile {
    std::string name;
    std::function<void(const std::string& file)> make;
    std::string reason;
};
inline void PrintTo(const OddFile& f, std::ostream* os) { *os << f.name; }

// Each platform's own (tests/gtk/, tests/msw/):
// the kinds of file only this platform has, which no picture may be;
std::vector<OddFile> PlatformOddFiles();
// and the name a screen reader is given for a widget.
std::string SpokenName(wxWindow* widget);
