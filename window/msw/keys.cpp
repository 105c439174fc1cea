// Keys: what a key stands for, whether it is a shortcut, and its repeats.
#include <windows.h>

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

// The toolkit gives a letter key's virtual key code, which every keyboard
// layout Windows ships gives the Latin letter of the key's place: a
// Cyrillic or Greek layout types А, and the code is still A.
int LatinLetter(const wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    return code >= 'A' && code <= 'Z' ? code : 0;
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
