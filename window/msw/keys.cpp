// Keys: what a key stands for, whether it is a shortcut, and its repeats.
#include <windows.h>

#include <cstring>

#include "window/port.h"

// Left to the toolkit: the game has not been tried with a Windows input
// method yet.
void LeaveOutInputMethods() {}

// The toolkit does not report the Windows key, which Windows asks of the
// keyboard's state.
bool IsShortcut(const wxKeyEvent& event) {
    if ((GetKeyState(VK_LWIN) | GetKeyState(VK_RWIN)) & 0x8000) return true;
    return (event.GetModifiers() & ~wxMOD_SHIFT) != wxMOD_NONE;
}

namespace {
// The letters of the US layout by their keys' places (scan codes, set 1):
// the rows Q to P, A to L and Z to M.
char UsLetterAt(unsigned scan) {
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const unsigned starts[] = {0x10, 0x1E, 0x2C};
    for (int row = 0; row < 3; ++row) {
        const unsigned length = static_cast<unsigned>(std::strlen(rows[row]));
        if (scan >= starts[row] && scan < starts[row] + length)
            return rows[row][scan - starts[row]];
    }
    return 0;
}
}  // namespace

// The toolkit gives a letter key's virtual key code, which a layout with
// Latin letters makes the letter printed on the key (German z, French a).
// Where it is not, and the key types another letter, it is read by its
// place, as on GTK: the Latin letter at that place on a US keyboard.
// (Windows' own Russian layout gives A to Z too, but a layout need not:
// under Wine's Russian layout the letter keys come as OEM codes, Я as
// 0xF5.) The places are the US layout's own, not read from Windows:
// loading a layout to ask it would add it to the player's list of layouts.
int LatinLetter(const wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code >= 'A' && code <= 'Z') return code;
    // Only a key that types a letter: the French comma stands at the US
    // M's place.
    const wxChar typed = event.GetUnicodeKey();
    if (typed == WXK_NONE || !IsCharAlphaW(typed)) return 0;
    const wxUint32 flags = event.GetRawKeyFlags();
    // Bits 16 to 23 hold the scan code; bit 24 marks the keypad's and
    // other extended keys, which stand elsewhere.
    if ((flags & (1u << 24)) != 0) return 0;
    return UsLetterAt((flags >> 16) & 0xFF);
}

namespace {
// Whether a key, held down, would go on pressing things: a letter, or a
// key that presses the focused button.
bool Presses(int code) {
    return (code >= 'A' && code <= 'Z') || code == WXK_SPACE ||
           code == WXK_RETURN || code == WXK_NUMPAD_ENTER;
}
}  // namespace

// A held key comes as the same key pressed again and again, each press
// after the first flagged by Windows as a repeat (bit 30 of the key's
// flags: the key was down already; the toolkit's IsAutoRepeat() reads the
// same, but is left unset on a key event it did not get from Windows).
// Those of a key that presses go no further, so that a held letter is one
// guess and a held space or Return does not go on to press the key that
// the focus has moved on to. Bound after the window's own key handler, it
// runs first.
void DropKeyRepeats(wxTopLevelWindow* frame) {
    frame->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        const bool repeat = (event.GetRawKeyFlags() & (1u << 30)) != 0;
        if (repeat && Presses(event.GetKeyCode())) return;
        event.Skip();
    });
}
