#include "gtk_gaps.h"

#include <X11/Xlib.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/fontutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "letter_style.h"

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

// Looks the icon up where the icon theme keeps an application's icons,
// in the hicolor theme of each data folder, at the sizes a window manager
// shows, and gives the window the first folder's set. GTK's own lookup by
// name loads the whole icon theme for it, about 0.65 MiB that the game
// writes (8 starts each way), whether it finds the icon or not.
void SetIconFromTheme(GtkWindow* window, const char* name) {
    std::vector<std::string> dirs = {g_get_user_data_dir()};
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir)
        dirs.push_back(*dir);
    for (const auto& dir : dirs) {
        GList* icons = nullptr;
        for (const int size : {16, 32, 48, 64, 128}) {
            const std::string path =
                dir + "/icons/hicolor/" + std::to_string(size) + "x" +
                std::to_string(size) + "/apps/" + name + ".png";
            if (GdkPixbuf* icon =
                    gdk_pixbuf_new_from_file(path.c_str(), nullptr))
                icons = g_list_append(icons, icon);
        }
        if (icons == nullptr) continue;
        gtk_window_set_icon_list(window, icons);
        g_list_free_full(icons, g_object_unref);
        return;
    }
}

// The window and the name of its icon, until the loop is idle.
struct PendingIcon {
    GtkWidget* window;
    const char* name;
};

gboolean SetIconOnDraw(GtkWidget* window, cairo_t*, gpointer icon_name) {
    g_signal_handlers_disconnect_by_func(
        window, reinterpret_cast<gpointer>(SetIconOnDraw), icon_name);
    g_idle_add(
        [](gpointer pending) {
            auto* icon = static_cast<PendingIcon*>(pending);
            SetIconFromTheme(GTK_WINDOW(icon->window), icon->name);
            g_object_unref(icon->window);
            delete icon;
            return G_SOURCE_REMOVE;
        },
        new PendingIcon{GTK_WIDGET(g_object_ref(window)),
                        static_cast<const char*>(icon_name)});
    return FALSE;
}

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The display the game runs on, for the line that says it has gone.
std::string display_name;

[[noreturn]] void DisplayLost(const char* kind) {
    std::fprintf(stderr, "Error: lost the connection to the %s %s\n", kind,
                 display_name.c_str());
    std::fflush(stderr);
    _exit(1);
}

// The toolkit offers a screen reader's view of a widget on Windows only; on
// GTK it is the widget's ATK object.
AtkObject* Accessible(wxWindow* widget) {
    return gtk_widget_get_accessible(widget->GetHandle());
}

// A label that GTK is told needs no mnemonic, measured as GTK draws it
// (see NewPlainLabel).
class PlainLabel : public wxStaticText {
public:
    PlainLabel(wxWindow* parent, const wxString& text, const wxPoint& pos)
        : wxStaticText(parent, wxID_ANY, text, pos) {}

protected:
    bool GTKWidgetNeedsMnemonic() const override { return false; }

    // Some releases of the toolkit (3.2.8) measure a label whose font was
    // set before it is shown in that font themselves, and leave out the
    // text's own attributes: the mask's letter spacing, so that its last
    // letter is cut. GTK's own measure of the text holds all of it; the
    // toolkit's helper takes out the size it has asked of GTK before,
    // which GTK would give back. One pixel more is what the toolkit itself
    // gives.
    //
    // The label holds one line, so it does not wrap: GTK measures a
    // wrapping label anew for each width it tries, a text layout each
    // time, whenever its text changes. The toolkit turns wrapping on again
    // with every new text and then asks for this size, so it is turned off
    // here.
    wxSize DoGetBestSize() const override {
        gtk_label_set_line_wrap(GTK_LABEL(m_widget), FALSE);
        wxSize size = GTKGetPreferredSize(m_widget);
        size.x += 1;
        CacheBestSize(size);
        return size;
    }
};
}  // namespace

// The toolkit's own line for a display it cannot open asks whether DISPLAY
// is set, even where GTK was asked for Wayland, and names no display.
void SayNoDisplay() {
    const char* backend = Env("GDK_BACKEND");
    const char* x = Env("DISPLAY");
    const char* wayland = Env("WAYLAND_DISPLAY");
    const std::string wayland_name = wayland ? wayland : "wayland-0";
    std::string tried;
    if (backend != nullptr && std::string(backend) == "wayland") {
        tried = "the Wayland display " + wayland_name;
    } else if (backend != nullptr && std::string(backend) == "x11") {
        tried = x ? std::string("the X display ") + x
                  : std::string("an X display: DISPLAY is not set");
    } else if (x == nullptr && wayland == nullptr) {
        tried = "a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    } else {
        tried = "the Wayland display " + wayland_name;
        if (x) tried += std::string(" or the X display ") + x;
    }
    std::fprintf(stderr, "Error: cannot open %s\n", tried.c_str());
}

// When the display goes, GTK ends the program with status 1, and on X
// its message goes unseen. The game says so itself: on X from Xlib's
// handler of a lost connection, on Wayland as soon as the compositor's
// socket hangs up, ahead of GTK's own reading of it.
void SayWhenDisplayLost() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    display_name = gdk_display_get_name(display);
    if (GDK_IS_X11_DISPLAY(display))
        XSetIOErrorHandler([](Display*) -> int { DisplayLost("X display"); });
    if (GDK_IS_WAYLAND_DISPLAY(display))
        g_unix_fd_add_full(
            G_PRIORITY_HIGH,
            wl_display_get_fd(gdk_wayland_display_get_wl_display(display)),
            GIOCondition(G_IO_HUP | G_IO_ERR),
            [](gint, GIOCondition, gpointer) -> gboolean {
                DisplayLost("Wayland display");
            },
            nullptr, nullptr);
}

// The font system spends several milliseconds reading its configuration
// before the first text can be measured. Asking for its font map before the
// toolkit loads its theme starts that on a thread of its own while the
// theme loads, instead of in the middle of building the window.
void StartFontSystem() { pango_cairo_font_map_get_default(); }

namespace {
// The desktop's preferred style: 1 dark, 2 light, 0 none, as the settings
// portal says it (org.freedesktop.appearance color-scheme).
enum ColourScheme : guint32 { no_preference = 0, prefer_dark = 1 };

// GTK loads its theme anew whenever the setting is set, to the same value
// too: set at every start, following the style cost 16.6 ms to the mapped
// window (30 pairs, middle half 11.2 to 19.1 ms), set only where it
// changes 1.9 ms (-1.4 to +8.9 ms).
void PreferDark(bool dark) {
    GtkSettings* settings = gtk_settings_get_default();
    gboolean now = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &now, nullptr);
    if ((now != FALSE) != dark)
        g_object_set(settings, "gtk-application-prefer-dark-theme",
                     dark ? TRUE : FALSE, nullptr);
}

// The portal's answer wraps the value in variants, once or twice as the
// portal's version has it.
guint32 SchemeIn(GVariant* value) {
    while (value != nullptr &&
           g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    guint32 scheme = no_preference;
    if (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
        scheme = g_variant_get_uint32(value);
    if (value != nullptr) g_variant_unref(value);
    return scheme;
}

// Asks the portal; false where none answers.
bool AskPortal(GDBusConnection* bus, guint32& scheme) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop",
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
        "Read",
        g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr,
        nullptr);
    if (reply == nullptr) return false;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    scheme = SchemeIn(value);
    return true;
}
}  // namespace

// GTK 3 follows the desktop's theme by name alone, not its style switch.
// The switch is read where desktops keep it, the settings portal, or
// GNOME's own setting where no portal answers, at start and whenever it
// changes. A theme the player names (GTK_THEME) is left as it is.
void FollowDarkStyle() {
    if (Env("GTK_THEME") != nullptr) return;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    guint32 scheme = no_preference;
    if (bus != nullptr && AskPortal(bus, scheme)) {
        PreferDark(scheme == prefer_dark);
        g_dbus_connection_signal_subscribe(
            bus, "org.freedesktop.portal.Desktop",
            "org.freedesktop.portal.Settings", "SettingChanged",
            "/org/freedesktop/portal/desktop", "org.freedesktop.appearance",
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*,
               const gchar*, GVariant* parameters, gpointer) {
                const gchar* key = nullptr;
                GVariant* value = nullptr;
                g_variant_get(parameters, "(&s&sv)", nullptr, &key, &value);
                if (key != nullptr && strcmp(key, "color-scheme") == 0)
                    PreferDark(SchemeIn(value) == prefer_dark);
                else if (value != nullptr)
                    g_variant_unref(value);
            },
            nullptr, nullptr);
        return;  // the bus lives as long as the game
    }
    if (bus != nullptr) g_object_unref(bus);
    const char* const schema_id = "org.gnome.desktop.interface";
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, schema_id, TRUE)
               : nullptr;
    if (schema == nullptr) return;
    const bool has_key = g_settings_schema_has_key(schema, "color-scheme");
    g_settings_schema_unref(schema);
    if (!has_key) return;
    // The settings object lives as long as the game, to hear changes.
    GSettings* settings = g_settings_new(schema_id);
    const auto follow = [](GSettings* settings, const gchar*, gpointer) {
        gchar* scheme = g_settings_get_string(settings, "color-scheme");
        PreferDark(strcmp(scheme, "prefer-dark") == 0);
        g_free(scheme);
    };
    follow(settings, nullptr, nullptr);
    g_signal_connect(settings, "changed::color-scheme", G_CALLBACK(+follow),
                     nullptr);
}

// A desktop matches a window to its launcher by its app id on Wayland, the
// desktop entry's id, and on X by its class, which the entry names
// (StartupWMClass). GTK takes both from the program's name.
void SetProgramName(const char* app_id) { g_set_prgname(app_id); }

void StyleLetterKeys() {
    const std::string rule = LetterKeyStyle();
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

void MarkLetterKey(wxWindow* key) {
    gtk_widget_set_name(key->GetHandle(), letter_key_name);
}

// The toolkit hands a font to GTK as a style rule, which GTK applies only at
// the window's first layout. Until then the label is measured in the
// default font, and where the first layout comes late, as it does whenever
// a window manager maps the window, the label keeps that size and shows a
// sliver of its text. The same font as an attribute of the label's text is
// in force at once, so the label is measured in it from the start.
//
// The spacing goes the same way, without changing the text itself, which is
// what a screen reader reads (markup would do the same, but the toolkit
// takes an underscore in markup for a mnemonic and hides it).
void SetLabelFont(wxStaticText* text, const wxFont& font, int spacing) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(
        attrs, pango_attr_font_desc_new(font.GetNativeFontInfo()->description));
    if (spacing != 0)
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(spacing));
    gtk_label_set_attributes(GTK_LABEL(text->GetHandle()), attrs);
    pango_attr_list_unref(attrs);
    text->SetFont(font);
}

// The same measure as a label's best size (see PlainLabel), for a text it
// does not show yet: its font and spacing are its text's attributes.
wxSize TextSizeAs(wxStaticText* label, const wxString& text) {
    GtkWidget* widget = label->GetHandle();
    PangoLayout* layout =
        gtk_widget_create_pango_layout(widget, text.utf8_str());
    pango_layout_set_attributes(layout,
                                gtk_label_get_attributes(GTK_LABEL(widget)));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return wxSize(width + 1, height);
}

// The toolkit measures a button's text in the font it read from GTK when
// it first needed one, and keeps that font when the desktop's text size
// changes. The label GTK draws on each button is measured as drawn. The
// buttons are styled alike, so one text layout measures them all: a layout
// made for each of the 26 keys cost about 1 ms at every start.
wxSize LargestTextOn(const std::vector<wxToggleButton*>& buttons) {
    wxSize largest;
    PangoLayout* layout = nullptr;
    for (wxToggleButton* button : buttons) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(button->GetHandle()));
        if (child == nullptr || !GTK_IS_LABEL(child)) {
            largest.IncTo(button->GetTextExtent(button->GetLabel()));
            continue;
        }
        const char* text = gtk_label_get_text(GTK_LABEL(child));
        if (layout == nullptr)
            layout = gtk_widget_create_pango_layout(child, text);
        else
            pango_layout_set_text(layout, text, -1);
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        largest.IncTo(wxSize(width, height));
    }
    if (layout != nullptr) g_object_unref(layout);
    return largest;
}

namespace {
// What is called back, for as long as the window lives.
using Callback = std::function<void()>;

void CallBack(gpointer callback) { (*static_cast<Callback*>(callback))(); }

void Forget(gpointer callback, GClosure*) {
    delete static_cast<Callback*>(callback);
}

// What a widget's sizes follow from: its font, the dots per inch it is
// drawn at (the text scale included), the screen's scale and the theme.
std::string SizesFrom(GtkWidget* widget) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    PangoFontDescription* font = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style), "font",
                          &font, nullptr);
    char* font_name = pango_font_description_to_string(font);
    pango_font_description_free(font);
    gchar* theme = nullptr;
    gboolean dark = FALSE;
    g_object_get(gtk_widget_get_settings(widget), "gtk-theme-name", &theme,
                 "gtk-application-prefer-dark-theme", &dark, nullptr);
    std::string from = std::string(font_name) + "|" +
                       std::to_string(pango_cairo_context_get_resolution(
                           gtk_widget_get_pango_context(widget))) +
                       "|" + std::to_string(gtk_widget_get_scale_factor(widget)) +
                       "|" + (theme != nullptr ? theme : "") + (dark ? "|dark" : "");
    g_free(font_name);
    g_free(theme);
    return from;
}

// A widget told of, and what its sizes followed from when last told.
struct Restyled {
    std::string from;
    Callback changed;
};
}  // namespace

// GTK restyles every widget when the text size, the font or the theme
// changes, and only then do the widgets measure at their new size: a
// widget's "style-updated" comes once its new style is in force. Widgets
// are restyled as GTK comes to them, a button's label after the button, so
// each one measured says so. It comes too whenever a widget's state
// changes its look (the pointer over a key, a key going off), where no size
// changes: those are not passed on. (Passed on, they kept the window
// measuring and drawing itself anew at every frame for as long as the
// mouse button was held down on the last key.)
void OnSizesChanged(wxWindow* styled, std::function<void()> changed) {
    GtkWidget* widget = styled->GetHandle();
    std::vector<GtkWidget*> told = {widget};
    if (GTK_IS_BIN(widget) && gtk_bin_get_child(GTK_BIN(widget)) != nullptr)
        told.push_back(gtk_bin_get_child(GTK_BIN(widget)));
    for (GtkWidget* each : told)
        g_signal_connect_data(
            each, "style-updated",
            G_CALLBACK(+[](GtkWidget* restyled, gpointer data) {
                auto& seen = *static_cast<Restyled*>(data);
                std::string from = SizesFrom(restyled);
                if (from == seen.from) return;
                seen.from = std::move(from);
                seen.changed();
            }),
            new Restyled{SizesFrom(each), changed},
            +[](gpointer data, GClosure*) {
                delete static_cast<Restyled*>(data);
            },
            GConnectFlags(0));
}

// The toolkit sends no event of its own for a new scale on GTK (no
// wxEVT_DPI_CHANGED, seen with 3.2.2), nor for a new text size; it sends
// wxEVT_SYS_COLOUR_CHANGED for a new theme only. GTK's own notices serve.
void OnScaleChanged(wxTopLevelWindow* frame, std::function<void()> changed) {
    g_signal_connect_data(
        frame->GetHandle(), "notify::scale-factor",
        G_CALLBACK(+[](GtkWidget*, GParamSpec*, gpointer callback) {
            CallBack(callback);
        }),
        new Callback(std::move(changed)), Forget, GConnectFlags(0));
}

// The toolkit realizes a top-level window early, to learn the size of the
// window manager's frame before it maps the window. GTK then never sends
// the position that Centre() asked for: the window maps where it was
// created, and a window manager leaves it in the top-left corner. Moved
// before it is mapped, it maps where the toolkit meant it to be.
void KeepPosition(wxTopLevelWindow* frame) {
    GtkWidget* widget = frame->GetHandle();
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr || gtk_widget_get_mapped(widget)) return;
    const wxPoint pos = frame->GetPosition();
    gdk_window_move(window, pos.x, pos.y);
}

// Where GTK draws the title bar itself, as on Wayland, the toolkit counts
// the window's invisible shadow as part of its outer size, so the window a
// player sees comes out smaller than asked by the shadow's width (548 x 428
// for 600 x 480), and the status line falls below its bottom edge. Sized
// from the title bar's own height, the window shows at the outer size,
// title bar included.
namespace {
GtkWidget* TitleBar(wxTopLevelWindow* frame) {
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
    return bar;
}
}  // namespace

bool HasTitleBarOfItsOwn(wxTopLevelWindow* frame) {
    return TitleBar(frame) != nullptr;
}

void FitUnderTitleBar(wxTopLevelWindow* frame, const wxSize& outer,
                      const wxSize& content) {
    GtkWidget* bar = TitleBar(frame);
    if (bar == nullptr) return;
    // GTK gives the title bar its natural height for the window's width.
    int height = 0;
    gtk_widget_get_preferred_height_for_width(bar, outer.x, nullptr, &height);
    wxSize client(outer.x, outer.y - height);
    client.IncTo(content);
    frame->SetClientSize(client);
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

// The window's icon comes from the icon theme's files where the game is
// installed. Reading it, about 10 ms when it loaded the whole theme, is
// something nothing on screen waits for: it is done once the window has
// been drawn for the first time. The name must outlive the window.
void SetIconOnceDrawn(wxTopLevelWindow* frame, const char* icon_name) {
    g_signal_connect_after(frame->GetHandle(), "draw",
                           G_CALLBACK(SetIconOnDraw),
                           const_cast<char*>(icon_name));
}

void SetAccessibleName(wxWindow* widget, const wxString& name) {
    atk_object_set_name(Accessible(widget), name.utf8_str());
}

// ATK tells of every description set, an unchanged one too, and a screen
// reader says the focused widget's again; it is set only where it changes.
// But ATK tells nothing of a widget's first description, so that the first
// state told to the focused key went unsaid: a widget without one is given
// an empty one first.
void SetAccessibleDescription(wxWindow* widget, const wxString& text) {
    AtkObject* object = Accessible(widget);
    const char* now = atk_object_get_description(object);
    const wxScopedCharBuffer wanted = text.utf8_str();
    if (now == nullptr) atk_object_set_description(object, "");
    if (now != nullptr && strcmp(now, wanted) == 0) return;
    atk_object_set_description(object, wanted);
}

namespace {
// The accessibility bus's registry, which knows what each screen reader
// listens for, or null where there is none: no bridge to the bus is loaded
// (GTK loads none under NO_AT_BRIDGE=1), or no bus answers.
GDBusConnection* Registry() {
    const char* no_bridge = std::getenv("NO_AT_BRIDGE");
    if (no_bridge != nullptr && strcmp(no_bridge, "1") == 0) return nullptr;
    std::string address;
    if (const char* given = Env("AT_SPI_BUS_ADDRESS")) {
        address = given;
    } else {
        GDBusConnection* session =
            g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (session == nullptr) return nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
            "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
            G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, nullptr);
        g_object_unref(session);
        if (reply == nullptr) return nullptr;
        const char* found = nullptr;
        g_variant_get(reply, "(&s)", &found);
        address = found;
        g_variant_unref(reply);
    }
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

// Whether a listener registered for this kind of event hears an
// announcement: "object:announcement", or a kind that holds it ("object:").
bool HearsAnnouncements(std::string kind) {
    const std::string announcement = "object:announcement";
    for (char& c : kind) c = static_cast<char>(g_ascii_tolower(c));
    while (!kind.empty() && kind.back() == ':') kind.pop_back();
    return announcement.compare(0, kind.size(), kind) == 0 &&
           (kind.size() == announcement.size() ||
            announcement[kind.size()] == ':');
}
}  // namespace

// Asked anew each time: a screen reader may start or stop while the game
// runs. The registry is reached once, when first asked.
bool AnnouncementsHeard() {
    static GDBusConnection* const registry = Registry();
    if (registry == nullptr) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        registry, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
        "org.a11y.atspi.Registry", "GetRegisteredEvents", nullptr,
        G_VARIANT_TYPE("(a(ss))"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
        nullptr);
    if (reply == nullptr) return false;
    GVariantIter* events = nullptr;
    g_variant_get(reply, "(a(ss))", &events);
    const char* listener = nullptr;
    const char* kind = nullptr;
    bool heard = false;
    while (g_variant_iter_next(events, "(&s&s)", &listener, &kind))
        heard = heard || HearsAnnouncements(kind);
    g_variant_iter_free(events);
    g_variant_unref(reply);
    return heard;
}

// ATK has the signal since 2.46, without a function to emit it; the bus
// carries it as object:announcement.
void Announce(wxWindow* source, const wxString& text) {
    AtkObject* object = Accessible(source);
    if (g_signal_lookup("announcement", G_OBJECT_TYPE(object)) != 0)
        g_signal_emit_by_name(object, "announcement",
                              static_cast<const char*>(text.utf8_str()));
}

// The toolkit puts a child widget straight into its own container, which
// GTK's accessible view of the container does not see, so the bus's cached
// tree would lack a widget added once the window is shown.
void ShowAsNewChild(wxWindow* child) {
    AtkObject* object = Accessible(child);
    AtkObject* parent = atk_object_get_parent(object);
    if (parent == nullptr) return;
    g_signal_emit_by_name(parent, "children-changed::add",
                          atk_object_get_index_in_parent(object), object);
}

wxStaticText* NewPlainLabel(wxWindow* parent, const wxString& text,
                            const wxPoint& pos) {
    return new PlainLabel(parent, text, pos);
}
