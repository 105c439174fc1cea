// What a screen reader is told, through GTK's accessible objects.
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "window/gtk/env.h"
#include "window/port.h"

namespace {

// The toolkit offers a screen reader's view of a widget on Windows only; on
// GTK it is the widget's ATK object.
AtkObject* Accessible(wxWindow* widget) {
    return gtk_widget_get_accessible(widget->GetHandle());
}
}  // namespace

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

// What the game knows of the screen readers' listeners. A registry may be
// stuck: asked at every guess, it held each one up for the call's timeout.
// It is asked at start and again whenever it says that a listener came or
// went, one question at a time, and a guess reads the last answer.
struct Listeners {
    GDBusConnection* registry = nullptr;
    bool heard = false;
    bool asking = false;
    bool ask_again = false;
};
Listeners listeners;

const char* const registry_name = "org.a11y.atspi.Registry";
const char* const registry_path = "/org/a11y/atspi/registry";

void AskListeners();

void OnListeners(GObject* registry, GAsyncResult* result, gpointer) {
    listeners.asking = false;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(registry),
                                                    result, nullptr);
    if (reply != nullptr) {
        GVariantIter* events = nullptr;
        g_variant_get(reply, "(a(ss))", &events);
        const char* listener = nullptr;
        const char* kind = nullptr;
        bool heard = false;
        while (g_variant_iter_next(events, "(&s&s)", &listener, &kind))
            heard = heard || HearsAnnouncements(kind);
        g_variant_iter_free(events);
        g_variant_unref(reply);
        listeners.heard = heard;
    }
    if (listeners.ask_again) AskListeners();
}

void AskListeners() {
    if (listeners.asking) {
        listeners.ask_again = true;
        return;
    }
    listeners.asking = true;
    listeners.ask_again = false;
    g_dbus_connection_call(listeners.registry, registry_name, registry_path,
                           registry_name, "GetRegisteredEvents", nullptr,
                           G_VARIANT_TYPE("(a(ss))"), G_DBUS_CALL_FLAGS_NONE,
                           -1, nullptr, OnListeners, nullptr);
}

void WatchListeners(GObject*, GAsyncResult* result, gpointer) {
    listeners.registry =
        g_dbus_connection_new_for_address_finish(result, nullptr);
    if (listeners.registry == nullptr) return;
    // EventListenerRegistered and EventListenerDeregistered.
    g_dbus_connection_signal_subscribe(
        listeners.registry, registry_name, registry_name, nullptr,
        registry_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*,
           const gchar*, GVariant*, gpointer) { AskListeners(); },
        nullptr, nullptr);
    AskListeners();
}

void ReachRegistry(const char* address) {
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, WatchListeners, nullptr);
}

// The accessibility bus's address, from the session bus.
void OnBusAddress(GObject* session, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(session),
                                                    result, nullptr);
    g_object_unref(session);
    if (reply == nullptr) return;
    const char* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    ReachRegistry(address);
    g_variant_unref(reply);
}

void AskBusAddress(GObject*, GAsyncResult* result, gpointer) {
    GDBusConnection* session = g_bus_get_finish(result, nullptr);
    if (session == nullptr) return;
    g_dbus_connection_call(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
        nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
        nullptr, OnBusAddress, nullptr);
}
}  // namespace

// The registry is looked for where GTK's bridge to the accessibility bus
// looks; there is none where no bridge is loaded (GTK loads none under
// NO_AT_BRIDGE=1) or no bus answers.
void WatchScreenReaders() {
    const char* no_bridge = std::getenv("NO_AT_BRIDGE");
    if (no_bridge != nullptr && strcmp(no_bridge, "1") == 0) return;
    if (const char* given = Env("AT_SPI_BUS_ADDRESS"))
        ReachRegistry(given);
    else if (SessionBusNamed())
        g_bus_get(G_BUS_TYPE_SESSION, nullptr, AskBusAddress, nullptr);
}

bool AnnouncementsHeard() { return listeners.heard; }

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
