// Keys: what a key stands for, whether it is a shortcut, and its repeats.
#include <gtk/gtk.h>

#include <set>

#include "window/port.h"

namespace {

// Whether a key, held down, would go on pressing things: a letter, or a
// key that presses the focused button.
bool Presses(guint keyval) {
    const guint key = gdk_keyval_to_upper(keyval);
    return (key >= GDK_KEY_A && key <= GDK_KEY_Z) || key == GDK_KEY_space ||
           key == GDK_KEY_KP_Space || key == GDK_KEY_Return ||
           key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter;
}

using HeldKeys = std::set<unsigned short>;

gboolean DropRepeats(GtkWidget*, GdkEvent* event, gpointer held_keys) {
    auto& held = *static_cast<HeldKeys*>(held_keys);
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
}  // namespace

// The toolkit gives each of its windows an input method's context, which
// GTK fills with the desktop's input method module as the window shows:
// ibus's, on every GNOME desktop, reaches for a session bus and starts one
// where the session names none, and a Japanese, Chinese or Korean engine
// in its native mode would compose what is typed. Nothing here takes text:
// a letter is read as it is pressed (wxEVT_CHAR_HOOK comes before the
// input method), so GTK's own simple context serves, and no module loads.
// It holds for the game alone; it starts no other program.
void LeaveOutInputMethods() {
    g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
}

// Shift, Caps Lock and Num Lock do not make a key a shortcut. The toolkit
// does not report Super, so GTK's own state of the key is asked where
// there is one.
bool IsShortcut(const wxKeyEvent& event) {
    GdkModifierType state;
    if (gtk_get_current_event_state(&state)) {
        gdk_keymap_add_virtual_modifiers(
            gdk_keymap_get_for_display(gdk_display_get_default()), &state);
        return (state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK |
                         GDK_HYPER_MASK | GDK_META_MASK)) != 0;
    }
    return (event.GetModifiers() & ~wxMOD_SHIFT) != wxMOD_NONE;
}

// The toolkit gives a key's code in the layout's own letters, so with a
// Cyrillic or Greek group active no key types A to Z. Like the desktop's
// own shortcuts, such a key stands for the Latin letter that another group
// of the layout has at its place. A letter's case partner counts too: the
// Turkish dotless ı is I.
int LatinLetter(const wxKeyEvent& event) {
    GdkEvent* current = gtk_get_current_event();
    if (current != nullptr && current->type == GDK_KEY_PRESS) {
        const GdkEventKey key = current->key;
        gdk_event_free(current);
        const auto latin = [](guint keyval) -> int {
            const gunichar c = g_unichar_toupper(gdk_keyval_to_unicode(keyval));
            return c >= 'A' && c <= 'Z' ? static_cast<int>(c) : 0;
        };
        if (const int letter = latin(key.keyval)) return letter;
        GdkKeymapKey* keys = nullptr;
        guint* keyvals = nullptr;
        gint n = 0;
        int letter = 0;
        if (gdk_keymap_get_entries_for_keycode(
                gdk_keymap_get_for_display(gdk_display_get_default()),
                key.hardware_keycode, &keys, &keyvals, &n)) {
            int group = G_MAXINT;
            for (gint i = 0; i < n; ++i)
                if (keys[i].level == 0 && keys[i].group < group &&
                    latin(keyvals[i]) != 0) {
                    letter = latin(keyvals[i]);
                    group = keys[i].group;
                }
            g_free(keys);
            g_free(keyvals);
        }
        return letter;
    }
    if (current != nullptr) gdk_event_free(current);
    const int code = event.GetKeyCode();
    return code >= 'A' && code <= 'Z' ? code : 0;
}

// A held key comes as the same key pressed again and again with no release
// between, and the toolkit does not tell such repeats apart (IsAutoRepeat()
// stays unset under GTK). Only the first press of a held key that presses
// gets through, before the window sees it: a held letter is one guess, and
// a held space or Return does not go on to press the key that the focus
// has moved on to. The keys held down, by hardware code, live as long as
// the window.
void DropKeyRepeats(wxTopLevelWindow* frame) {
    // On the window's "event", which GTK emits ahead of any key handler.
    g_signal_connect_data(
        frame->GetHandle(), "event", G_CALLBACK(DropRepeats), new HeldKeys,
        [](gpointer held, GClosure*) { delete static_cast<HeldKeys*>(held); },
        GConnectFlags(0));
}
