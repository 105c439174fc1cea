// The frame: its place, its title bar and its icon.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "window/port.h"

namespace {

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
}  // namespace

// On X under a window manager, the toolkit asks the manager for its frame
// (_NET_REQUEST_FRAME_EXTENTS) and maps the window only once the answer has
// come, after the size event it sends then. A window sized and centred
// before, with the frame taken for none, maps off the centre: where larger
// text makes the content larger than the default size, by half the title
// bar (13 px under openbox, 23 under mutter).
void OnFrameKnown(wxTopLevelWindow* frame, std::function<void()> known) {
    auto told = std::make_shared<bool>(false);
    frame->Bind(wxEVT_SIZE, [frame, known, told](wxSizeEvent& event) {
        event.Skip();
        GtkWidget* widget = frame->GetHandle();
        if (*told || gtk_widget_get_mapped(widget) ||
            frame->GetSize() == frame->GetClientSize() ||
            HasTitleBarOfItsOwn(frame))
            return;
        *told = true;
        known();
    });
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

// The toolkit keeps a least size with the window manager's frame in it,
// and tells the manager that less the frame as it knows it at the time.
// But the frame changes under it: a maximized window loses its borders
// (xfwm4 declared 533 x 448 then, more than the 523 x 438 content and
// than the height it restores to, so it was never restored), and the
// toolkit's size events come before it hears of the new frame (after a
// maximize and a restore, openbox had 521 x 432). Where a window manager
// draws the frame, the least size is given to GTK directly, the content
// area's own, and the toolkit keeps none. Where GTK draws the title bar
// itself, the least size includes it, and the toolkit's holds.
void DeclareLeastContent(wxTopLevelWindow* frame, const wxSize& content) {
    GtkWidget* widget = frame->GetHandle();
    if (HasTitleBarOfItsOwn(frame)) {
        g_object_set_data(G_OBJECT(widget), "least", nullptr);
        if (frame->GetMinClientSize() != content)
            frame->SetMinClientSize(content);
        return;
    }
    auto* declared =
        static_cast<wxSize*>(g_object_get_data(G_OBJECT(widget), "least"));
    if (declared != nullptr && *declared == content) return;
    if (frame->GetMinSize() != wxDefaultSize) frame->SetMinSize(wxDefaultSize);
    GdkGeometry hints = {};
    hints.min_width = content.x;
    hints.min_height = content.y;
    // As the toolkit does: without a greatest size, GTK would take one of
    // its own, and a larger one overflows at a screen's scale.
    hints.max_width = G_MAXINT / 16;
    hints.max_height = G_MAXINT / 16;
    gtk_window_set_geometry_hints(
        GTK_WINDOW(widget), nullptr, &hints,
        GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    g_object_set_data_full(
        G_OBJECT(widget), "least", new wxSize(content),
        [](gpointer size) { delete static_cast<wxSize*>(size); });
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

// The window's icon comes from the icon theme's files where the game is
// installed. Reading it, about 10 ms when it loaded the whole theme, is
// something nothing on screen waits for: it is done once the window has
// been drawn for the first time. The name must outlive the window.
void SetIconOnceDrawn(wxTopLevelWindow* frame, const char* icon_name) {
    g_signal_connect_after(frame->GetHandle(), "draw",
                           G_CALLBACK(SetIconOnDraw),
                           const_cast<char*>(icon_name));
}

// GTK shows an empty bundle as an empty area.
void ShowPicture(wxStaticBitmap* area, const wxBitmapBundle& picture) {
    area->SetBitmap(picture);
}
