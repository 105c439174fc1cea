// The desktop's settings: its dark style, and the text size, theme and
// scale that the window's sizes follow from.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "window/gtk/env.h"
#include "window/gtk/frame.h"
#include "window/port.h"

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

// The style last asked for while the game runs, and whether it waits for
// the loop to be idle. A desktop may send its changes faster than GTK can
// load a theme (a settings daemon replaying them sent 1,000 in 2 s, each a
// theme loaded, and the game froze for 18 s): they are folded into the
// last, applied once when the loop is idle.
bool dark_wanted = false;
bool dark_pending = false;

void PreferDarkWhenIdle(bool dark) {
    dark_wanted = dark;
    if (dark_pending) return;
    dark_pending = true;
    g_idle_add(
        [](gpointer) -> gboolean {
            dark_pending = false;
            PreferDark(dark_wanted);
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

// The portal's answer wraps the value in variants, once or twice as the
// portal's version has it. A value of another type says nothing of the
// style: it is a failed read, not "no preference".
bool SchemeIn(GVariant* value, guint32* scheme) {
    while (value != nullptr &&
           g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    const bool read =
        value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32);
    if (read) *scheme = g_variant_get_uint32(value);
    if (value != nullptr) g_variant_unref(value);
    return read;
}

// Whether the portal has named the style. Until it does, GNOME's own
// setting is followed; from then on, the portal alone.
bool portal_answered = false;

// GNOME's own setting, read at once: it is a file of the user's, read
// without a word on the bus, and it stands until the portal answers, or
// for good where the portal fails or never answers (as a portal without
// a working back end may not, for the bus's 25 s).
void FollowGnomeSetting() {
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
    gchar* named = g_settings_get_string(settings, "color-scheme");
    PreferDark(strcmp(named, "prefer-dark") == 0);
    g_free(named);
    const auto follow = [](GSettings* settings, const gchar*, gpointer) {
        if (portal_answered) return;
        gchar* scheme = g_settings_get_string(settings, "color-scheme");
        PreferDarkWhenIdle(strcmp(scheme, "prefer-dark") == 0);
        g_free(scheme);
    };
    g_signal_connect(settings, "changed::color-scheme", G_CALLBACK(+follow),
                     nullptr);
}

// The portal's changes, once it has answered.
void HearPortal(GDBusConnection* bus) {
    g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.portal.Desktop",
        "org.freedesktop.portal.Settings", "SettingChanged",
        "/org/freedesktop/portal/desktop", "org.freedesktop.appearance",
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*,
           const gchar*, GVariant* parameters, gpointer) {
            // A signal of another type is not the portal's: read as this
            // one, GLib would complain of it on standard error.
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)")))
                return;
            const gchar* key = nullptr;
            GVariant* value = nullptr;
            g_variant_get(parameters, "(&s&sv)", nullptr, &key, &value);
            guint32 scheme = no_preference;
            if (strcmp(key, "color-scheme") != 0)
                g_variant_unref(value);
            else if (SchemeIn(value, &scheme))
                PreferDarkWhenIdle(scheme == prefer_dark);
        },
        nullptr, nullptr);
}

// What the portal answered: the bus, null where it was not reached, and
// the reply, null where the portal failed.
struct PortalAnswer {
    GDBusConnection* bus;
    GVariant* reply;
};

// Follows the portal's answer where it names the style; where the portal
// fails, GNOME's setting stands. The bus lives as long as the game.
gboolean TakePortalAnswer(gpointer data) {
    auto* answer = static_cast<PortalAnswer*>(data);
    if (answer->reply != nullptr) {
        GVariant* value = nullptr;
        g_variant_get(answer->reply, "(v)", &value);
        g_variant_unref(answer->reply);
        guint32 scheme = no_preference;
        if (SchemeIn(value, &scheme)) {
            portal_answered = true;
            HearPortal(answer->bus);
            PreferDark(scheme == prefer_dark);
        }
    }
    delete answer;
    return G_SOURCE_REMOVE;
}

// Asked on a thread of its own, started before the window is built: a
// portal that answers does so while the window is built, and its answer is
// taken before the loop draws the window's first frame, which is then in
// the style the portal names. (Asked from the loop, the answer came after
// the first frame in one start of two on a bare X server.) A portal that
// never answers holds up this thread alone.
gpointer AskPortal(gpointer) {
    auto* answer = new PortalAnswer{
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr), nullptr};
    if (answer->bus != nullptr)
        answer->reply = g_dbus_connection_call_sync(
            answer->bus, "org.freedesktop.portal.Desktop",
            "/org/freedesktop/portal/desktop",
            "org.freedesktop.portal.Settings", "Read",
            g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
            nullptr);
    g_idle_add_full(G_PRIORITY_HIGH, TakePortalAnswer, answer, nullptr);
    return nullptr;
}

// Whether GTK_THEME was set for the toolkit's modules only.
bool theme_named_for_toolkit = false;
}  // namespace

// The toolkit of Debian 13 (3.2.8) reads the portal's style itself, as its
// modules start: it waits for the portal's answer for as long as the bus
// lets it (25 s where the portal never answers), starts a session bus
// where there is none, reads its signals without checking their type
// (GLib complains of each on standard error, and a value wrapped once only
// ends the game), and loads the theme anew at each signal. It leaves the
// style alone where the player names a theme: for as long as its modules
// start, the theme GTK has loaded is named, which changes nothing GTK
// draws. The game follows the style itself (FollowDarkStyle).
void KeepToolkitFromTheStyle() {
    if (Env("GTK_THEME") != nullptr) return;
    gchar* theme = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &theme, nullptr);
    if (theme != nullptr && *theme != '\0') {
        g_setenv("GTK_THEME", theme, TRUE);
        theme_named_for_toolkit = true;
    }
    g_free(theme);
}

// GTK 3 follows the desktop's theme by name alone, not its style switch.
// The switch is read where desktops keep it, the settings portal, or
// GNOME's own setting until the portal answers or where it fails, at
// start and whenever it changes. A theme the player names (GTK_THEME) is
// left as it is.
//
// Nothing waits for the bus: a portal without a working back end may
// never answer, and the window shows meanwhile in GNOME's style; a later
// answer restyles it.
void FollowDarkStyle() {
    if (theme_named_for_toolkit) {
        g_unsetenv("GTK_THEME");
        theme_named_for_toolkit = false;
    }
    if (Env("GTK_THEME") != nullptr || !SessionBusNamed()) return;
    g_thread_unref(g_thread_new("portal", AskPortal, nullptr));
    FollowGnomeSetting();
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
    std::string from =
        std::string(font_name) + "|" +
        std::to_string(pango_cairo_context_get_resolution(
            gtk_widget_get_pango_context(widget))) +
        "|" + std::to_string(gtk_widget_get_scale_factor(widget)) + "|" +
        (theme != nullptr ? theme : "") + (dark ? "|dark" : "");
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
        new Callback([frame, changed = std::move(changed)] {
            ReadFrameAnew(frame);
            changed();
        }),
        Forget, GConnectFlags(0));
}
