// Keys: what a key stands for, whether it is a shortcut, and its repeats.
#include <windows.h>

#include "window/port.h"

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

// The toolkit tells a held key's repeats apart (IsAutoRepeat()): those of
// a key that presses go no further, so that a held letter is one guess and
// a held space or Return does not go on to press the key that the focus
// has moved on to. Bound after the window's own key handler, it runs
// first.
void DropKeyRepeats(wxTopLevelWindow* frame) {
    frame->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        if (event.IsAutoRepeat() && Presses(event.GetKeyCode())) return;
        event.Skip();
    });
}
