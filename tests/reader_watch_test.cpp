// What the game learns of the screen readers' listeners, from a registry of
// the test's own on a private bus: whether any listener hears
// announcements, at start and as listeners come and go, one of several
// going away, and one coming while a question to the registry is out.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "window/port.h"

namespace {

const char* const name = "org.a11y.atspi.Registry";
const char* const path = "/org/a11y/atspi/registry";
const char* const xml =
    "<node><interface name='org.a11y.atspi.Registry'>"
    "<method name='GetRegisteredEvents'>"
    "<arg type='a(ss)' direction='out'/></method>"
    "<signal name='EventListenerRegistered'>"
    "<arg type='s'/><arg type='s'/><arg type='as'/></signal>"
    "<signal name='EventListenerDeregistered'>"
    "<arg type='s'/><arg type='s'/></signal>"
    "</interface></node>";

// The registry: its listeners (bus name, event kind), the questions it
// has been asked, and those it holds unanswered when told to.
struct Registry {
    GDBusConnection* bus = nullptr;
    std::vector<std::pair<std::string, std::string>> listeners;
    int asked = 0;
    bool hold = false;
    std::vector<GDBusMethodInvocation*> held;

    GVariant* Answer() const {
        GVariantBuilder events;
        g_variant_builder_init(&events, G_VARIANT_TYPE("a(ss)"));
        for (const auto& [listener, kind] : listeners)
            g_variant_builder_add(&events, "(ss)", listener.c_str(),
                                  kind.c_str());
        return g_variant_new("(a(ss))", &events);
    }

    void AnswerHeld() {
        for (GDBusMethodInvocation* invocation : held)
            g_dbus_method_invocation_return_value(invocation, Answer());
        held.clear();
    }

    void Register(const std::string& listener, const std::string& kind) {
        listeners.emplace_back(listener, kind);
        g_dbus_connection_emit_signal(
            bus, nullptr, path, name, "EventListenerRegistered",
            g_variant_new("(ss@as)", listener.c_str(), kind.c_str(),
                          g_variant_new_strv(nullptr, 0)),
            nullptr);
    }

    void Deregister(const std::string& listener, const std::string& kind) {
        listeners.erase(std::remove(listeners.begin(), listeners.end(),
                                    std::make_pair(listener, kind)),
                        listeners.end());
        g_dbus_connection_emit_signal(
            bus, nullptr, path, name, "EventListenerDeregistered",
            g_variant_new("(ss)", listener.c_str(), kind.c_str()), nullptr);
    }
};

void Called(GDBusConnection*, const gchar*, const gchar*, const gchar*,
            const gchar*, GVariant*, GDBusMethodInvocation* invocation,
            gpointer data) {
    auto* registry = static_cast<Registry*>(data);
    ++registry->asked;
    if (registry->hold)
        registry->held.push_back(invocation);
    else
        g_dbus_method_invocation_return_value(invocation, registry->Answer());
}

// Runs the loop until `done` holds; fails the test after 20 s of waiting.
template <typename Done>
bool Until(Done done) {
    const gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (!done()) {
        if (g_get_monotonic_time() > end) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// Runs the loop until the registry has been asked again since it had been
// asked `since` times, and its answer has been read.
void AskedSince(Registry& registry, int since) {
    ASSERT_TRUE(Until([&] { return registry.asked > since; }))
        << "not asked again";
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
}

// Runs the loop until the game has learnt whether announcements are heard.
::testing::AssertionResult Learnt(bool heard) {
    if (Until([&] { return AnnouncementsHeard() == heard; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "announcements " << (heard ? "heard" : "unheard")
           << " never learnt";
}

TEST(ScreenReaders, ListenersAsTheyComeAndGo) {
    GTestDBus* test_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(test_bus);
    const char* address = g_test_dbus_get_bus_address(test_bus);
    Registry registry;
    registry.bus = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(registry.bus, nullptr);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    const GDBusInterfaceVTable table = {Called, nullptr, nullptr, {}};
    g_dbus_connection_register_object(registry.bus, path, info->interfaces[0],
                                      &table, &registry, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        registry.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name, 0u),
        nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    g_variant_unref(owned);

    // A screen reader already listening for everything an object says when
    // the game starts, beside one that listens for the focus alone, which
    // comes last.
    registry.listeners = {{":1.50", "object:"}, {":1.51", "focus:"}};
    g_setenv("AT_SPI_BUS_ADDRESS", address, TRUE);
    g_unsetenv("NO_AT_BRIDGE");
    WatchScreenReaders();
    EXPECT_TRUE(Learnt(true)) << "a reader listening at start";

    // The one that hears them goes: none left that does.
    registry.Deregister(":1.50", "object:");
    EXPECT_TRUE(Learnt(false)) << "after the listener went";

    // Two that hear them come; one goes, and the other still hears them.
    registry.Register(":1.60", "object:announcement");
    registry.Register(":1.61", "Object:Announcement:");
    EXPECT_TRUE(Learnt(true)) << "two listeners";
    const int asked = registry.asked;
    registry.Deregister(":1.60", "object:announcement");
    AskedSince(registry, asked);
    EXPECT_TRUE(AnnouncementsHeard()) << "one of two gone";
    registry.Deregister(":1.61", "Object:Announcement:");
    EXPECT_TRUE(Learnt(false)) << "both gone";

    // One comes while the game's question is out, unanswered: the answer
    // to that question is old, and the game asks again.
    registry.hold = true;
    registry.Register(":1.70", "focus:");
    ASSERT_TRUE(Until([&] { return registry.held.size() == 1; }));
    registry.Register(":1.71", "object:announcement");
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
    registry.listeners.pop_back();  // as they stood when it was asked
    registry.AnswerHeld();
    registry.listeners.emplace_back(":1.71", "object:announcement");
    registry.hold = false;
    EXPECT_TRUE(Learnt(true)) << "a listener that came while a question was out";

    g_dbus_connection_close_sync(registry.bus, nullptr, nullptr);
    g_object_unref(registry.bus);
    g_dbus_node_info_unref(info);
    g_test_dbus_down(test_bus);
    g_object_unref(test_bus);
}

}  // namespace
