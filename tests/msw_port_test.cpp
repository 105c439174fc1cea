// What the window's tests ask of the Windows port, and the files only
// Windows has: a device, and a named pipe, neither of which may be waited
// on.
#include <gtest/gtest.h>
#include <windows.h>
#include <wx/access.h>

#include <chrono>
#include <future>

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

}  // namespace
