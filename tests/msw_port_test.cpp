// What the window's tests ask of the Windows port, and the files only
// Windows has: a device, and a named pipe, neither of which may be waited
// on.
#include <gtest/gtest.h>
#include <windows.h>
#include <wx/access.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <iterator>

#include "rules/rules.h"
#include "window/picture.h"
#include "window/port.h"
#include "window_support.h"

// A picture's name in the working folder cannot be a device or a pipe.
std::vector<OddFile> PlatformOddFiles() { return {}; }

std::string SpokenName(wxWindow* widget) {
    wxAccessible* accessible = widget->GetAccessible();
    wxString name;
    if (accessible == nullptr ||
        accessible->GetName(wxACC_SELF, &name) != wxACC_OK)
        return "";
    return name.utf8_string();
}

namespace {

// Reads a picture from `file` on a thread of its own; fails the test if
// the read waits.
std::string ReasonWithoutWaiting(const std::string& file) {
    std::string reason;
    auto read = std::async(std::launch::async,
                           [&] { return ReadPicture(file, reason).IsOk(); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << file << " waited";
        read.wait();
    }
    EXPECT_FALSE(read.get());
    return reason;
}

TEST(Picture, DeviceIsRefused) {
    EXPECT_EQ(ReasonWithoutWaiting("NUL"), "not a regular file");
}

TEST(Picture, PipeIsRefusedWithoutWaiting) {
    const std::string name =
        "\\\\.\\pipe\\hangman-" + std::to_string(GetCurrentProcessId());
    const HANDLE pipe =
        CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND,
                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReasonWithoutWaiting(name), "not a regular file");
    CloseHandle(pipe);
}

// A held key comes from Windows as presses flagged as repeats (bit 30 of
// the key's flags): a held letter is one guess, and a held Return or space
// goes no further than its first press, so that it presses nothing more
// once the focus has moved on.
TEST(Keys, HeldKeyGoesNoFurtherThanItsFirstPress) {
    w = {"OWL"};
    auto* ex = new Example(nullptr);
    w = words;
    Settle();
    // Whether the window let the key go on to the focused widget.
    const auto press = [&](int code, bool repeat) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.m_uniChar = code;
        key.m_rawFlags = repeat ? 1u << 30 : 0;
        key.SetEventObject(ex);
        ex->GetEventHandler()->ProcessEvent(key);
        Settle(2);
        return key.GetSkipped();
    };
    press('E', false);
    press('E', true);
    EXPECT_EQ(Pressed(ex), "E");
    EXPECT_EQ(ex->tries, 5);
    for (const int code : {WXK_RETURN, WXK_SPACE}) {
        EXPECT_TRUE(press(code, false)) << code;
        EXPECT_FALSE(press(code, true)) << code;
    }
    ex->Destroy();
    Settle();
}

// A key whose virtual key is a Latin letter is that letter, wherever it
// stands (German z at the US Y's place); one that types another letter (a
// Cyrillic one, with an OEM code for its virtual key) is the Latin letter
// at its place on a US keyboard (bits 16 to 23 of its flags, the scan
// code); a key that types no letter (the French comma at the US M's
// place), a place without a letter, and the keypad's and other extended
// keys (bit 24) are none.
TEST(Keys, LetterByVirtualKeyElseByPlace) {
    const struct {
        int code;
        wchar_t typed;
        unsigned scan;
        bool extended;
        int letter;
    } cases[] = {
        {'Z', L'z', 0x15, false, 'Z'},      {'Q', L'q', 0x1E, false, 'Q'},
        {0xF5, L'я', 0x2C, false, 'Z'},     {0xE6, L'ф', 0x1E, false, 'A'},
        {0xBA, L'й', 0x10, false, 'Q'},     {0xBA, L'з', 0x19, false, 'P'},
        {0xBA, L'д', 0x26, false, 'L'},     {0xBA, L'ь', 0x32, false, 'M'},
        {0xBC, L',', 0x32, false, 0},       {0xBA, L'х', 0x1A, false, 0},
        {0xBA, L'ж', 0x27, false, 0},       {0xBA, L'ф', 0x1E, true, 0},
        {WXK_ESCAPE, 0x1B, 0x01, false, 0}, {WXK_SPACE, L' ', 0x39, false, 0},
    };
    for (const auto& c : cases) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = c.code;
        key.m_uniChar = c.typed;
        key.m_rawFlags = c.scan << 16 | (c.extended ? 1u << 24 : 0);
        EXPECT_EQ(LatinLetter(key), c.letter)
            << "key " << c.code << " at " << c.scan;
    }
}

// A letter with Ctrl, Alt or a Windows key held is a shortcut, no guess;
// with Shift alone it is the letter. (The toolkit reports no Windows key
// among a key's modifiers: it is read from the keyboard's state, which is
// set here as holding it would.)
TEST(Keys, ChordsWithCtrlAltOrWindowsAreShortcuts) {
    const struct {
        const char* held;
        int modifiers;
        int windows_key;  // 0 for none
        bool shortcut;
    } cases[] = {
        {"nothing", wxMOD_NONE, 0, false}, {"Shift", wxMOD_SHIFT, 0, false},
        {"Ctrl", wxMOD_CONTROL, 0, true},  {"Alt", wxMOD_ALT, 0, true},
        {"left Windows", wxMOD_NONE, VK_LWIN, true},
        {"right Windows", wxMOD_SHIFT, VK_RWIN, true},
    };
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    for (const auto& c : cases) {
        BYTE held[256];
        std::copy(std::begin(state), std::end(state), held);
        if (c.windows_key != 0) held[c.windows_key] = 0x80;
        ASSERT_TRUE(SetKeyboardState(held));
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = 'E';
        key.m_uniChar = 'e';
        key.m_controlDown = (c.modifiers & wxMOD_CONTROL) != 0;
        key.m_altDown = (c.modifiers & wxMOD_ALT) != 0;
        key.m_shiftDown = (c.modifiers & wxMOD_SHIFT) != 0;
        EXPECT_EQ(IsShortcut(key), c.shortcut) << "E with " << c.held;
    }
    SetKeyboardState(state);
}

}  // namespace

namespace {

NONCLIENTMETRICSW Metrics() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

// Windows' metrics changed as its Settings app changes them, and told to
// every window. Wine keeps these metrics per process, so the change is
// made here, in the game's own process; and it tells no window of this
// process, so it is told here as Windows tells it.
void Apply(NONCLIENTMETRICSW metrics) {
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics,
                                      &metrics, 0));
    for (wxWindow* top : wxTopLevelWindows)
        SendMessageW(top->GetHWND(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS,
                     reinterpret_cast<LPARAM>(L"WindowMetrics"));
    Settle(20);
}

// Windows' text size: the height of its message font, and of the others
// of the non-client metrics.
NONCLIENTMETRICSW TextSize(long height) {
    NONCLIENTMETRICSW metrics = Metrics();
    for (LOGFONTW* font :
         {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont, &metrics.lfMenuFont,
          &metrics.lfStatusFont, &metrics.lfMessageFont})
        font->lfHeight = -height;
    return metrics;
}

// Where every widget of the panel stands, and the window's client area.
struct LaidOut {
    std::vector<wxRect> widgets;
    wxSize client;
    wxSize outer;
    bool operator==(const LaidOut& o) const {
        return widgets == o.widgets && client == o.client && outer == o.outer;
    }
};

void PrintTo(const LaidOut& l, std::ostream* os) {
    *os << l.outer.x << " x " << l.outer.y << ", client " << l.client.x
        << " x " << l.client.y << ":";
    for (const wxRect& r : l.widgets)
        *os << " (" << r.x << "," << r.y << " " << r.width << "x" << r.height
            << ")";
}

LaidOut Read(Example* ex) {
    LaidOut l{{}, ex->GetClientSize(), ex->GetSize()};
    for (wxWindow* child : ex->pnl->GetChildren())
        if (child->IsShown()) l.widgets.push_back(child->GetRect());
    return l;
}

// Every widget inside the client area, and none on another.
void ExpectWhole(const LaidOut& l) {
    const wxRect client(l.client);
    for (std::size_t i = 0; i < l.widgets.size(); ++i) {
        EXPECT_TRUE(client.Contains(l.widgets[i])) << ::testing::PrintToString(l);
        for (std::size_t j = i + 1; j < l.widgets.size(); ++j)
            EXPECT_FALSE(l.widgets[i].Intersects(l.widgets[j]))
                << ::testing::PrintToString(l);
    }
}

}  // namespace

// The text size changed while the game runs: at twice Windows' default
// (24 px, 18 pt) the window is laid out as a window opened at that size,
// whole, its keys in the message font and its labels' text twice as large;
// back at the default it is exactly as it was.
TEST(TextSize, FollowedLiveAsAtStartAndBackExactly) {
    Example* ex = Open("GAME");
    ASSERT_TRUE(Click(ex, "X"));
    Settle();
    const LaidOut before = Read(ex);
    const double points = ex->hang->GetFont().GetFractionalPointSize();
    const NONCLIENTMETRICSW metrics = Metrics();

    Apply(TextSize(24));
    const LaidOut live = Read(ex);
    EXPECT_GT(live.client.x, before.client.x);
    EXPECT_GT(live.widgets.size(), 26u);
    ExpectWhole(live);
    EXPECT_DOUBLE_EQ(ex->hang->GetFont().GetFractionalPointSize(), 2 * points);
    EXPECT_EQ(ex->buttons.front()->GetFont().GetFractionalPointSize(), 18);
    Example* opened = Open("GAME");
    ASSERT_TRUE(Click(opened, "X"));
    Settle();
    EXPECT_EQ(live, Read(opened));
    opened->Destroy();

    Apply(metrics);
    EXPECT_EQ(Read(ex), before);
    ex->Destroy();
    Settle();
}
