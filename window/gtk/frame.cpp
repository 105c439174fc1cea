// The frame: its place, its title bar and its icon.
#include "window/gtk/frame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstring>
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

namespace {
using Decor = wxTopLevelWindow::DecorSize;

// The frame that the window manager says it has put around the window
// (_NET_FRAME_EXTENTS), in the window's own pixels; false where it has
// said none.
bool FrameOnScreen(wxTopLevelWindow* frame, Decor* decor) {
    GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return false;
    GdkDisplay* display = gdk_window_get_display(window);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Status status = XGetWindowProperty(
        GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(window),
        gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS"), 0,
        4, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    const bool read =
        status == Success && data != nullptr && count == 4 && format == 32;
    if (read) {
        const long* extents = reinterpret_cast<const long*>(data);
        const int scale = gdk_window_get_scale_factor(window);
        decor->left = static_cast<int>(extents[0]) / scale;
        decor->right = static_cast<int>(extents[1]) / scale;
        decor->top = static_cast<int>(extents[2]) / scale;
        decor->bottom = static_cast<int>(extents[3]) / scale;
    }
    if (data != nullptr) XFree(data);
    return read;
}

bool Same(const Decor& a, const Decor& b) {
    return std::memcmp(&a, &b, sizeof(Decor)) == 0;
}

// Tells the toolkit the frame. Where the window manager does not answer
// _NET_REQUEST_FRAME_EXTENTS (KWin 5 lists it not), the toolkit maps the
// window without waiting for the frame and keeps the one it had before,
// none, for good: the window's size is then its content's, and a window
// sized to 600 x 480 came out 600 x 521 under KWin's title bar, off the
// centre. The toolkit's frame is then set here, and the window's outer
// size grows by it, the content staying, as the toolkit does itself when
// it follows the frame.
void TellFrame(wxTopLevelWindow* frame, const Decor& decor) {
    frame->GTKUpdateDecorSize(decor);
    const Decor kept = frame->m_decorSize;
    if (Same(kept, decor)) return;
    frame->m_width += decor.left + decor.right - kept.left - kept.right;
    frame->m_height += decor.top + decor.bottom - kept.top - kept.bottom;
    frame->m_decorSize = decor;
}

// The window, what is to be called once its frame is known, and whether
// it has been.
struct FrameWatch {
    wxTopLevelWindow* frame;
    std::function<void()> known;
    bool told = false;
};

void KnowFrame(FrameWatch* watch) {
    if (watch->told) return;
    watch->told = true;
    watch->known();
}
}  // namespace

// The toolkit reads the window manager's frame in the window's own pixels,
// the screen's pixels divided by the scale, when the frame changes; a new
// scale leaves the frame as it is on the screen, so the toolkit keeps the
// old scale's (at scale 2 twice as large as it is), and a window centred
// from it stood 12 px too high under openbox. It is told the frame anew.
void ReadFrameAnew(wxTopLevelWindow* frame) {
    Decor decor;
    if (FrameOnScreen(frame, &decor)) TellFrame(frame, decor);
}

// On X under a window manager, the toolkit asks the manager for its frame
// (_NET_REQUEST_FRAME_EXTENTS) and maps the window only once the answer has
// come, after the size event it sends then. A window sized and centred
// before, with the frame taken for none, maps off the centre: where larger
// text makes the content larger than the default size, by half the title
// bar (13 px under openbox, 23 under mutter). A manager that does not
// answer sets the frame as it takes the window in, before it shows it:
// the toolkit has kept none (see TellFrame), and it is told it then. So is
// one that answers late: the toolkit waits a second for the answer, then
// maps the window with the frame taken for none (on a loaded machine
// openbox's window came out 602 x 505).
void OnFrameKnown(wxTopLevelWindow* frame, std::function<void()> known) {
    auto watch =
        std::make_shared<FrameWatch>(FrameWatch{frame, std::move(known)});
    frame->Bind(wxEVT_SIZE, [watch](wxSizeEvent& event) {
        event.Skip();
        wxTopLevelWindow* frame = watch->frame;
        if (watch->told || gtk_widget_get_mapped(frame->GetHandle()) ||
            frame->GetSize() == frame->GetClientSize() ||
            HasTitleBarOfItsOwn(frame))
            return;
        KnowFrame(watch.get());
    });
    // After the toolkit's own handler, which has taken the frame or not.
    g_signal_connect_data(
        frame->GetHandle(), "property-notify-event",
        G_CALLBACK(+[](GtkWidget*, GdkEventProperty* event, gpointer data) {
            FrameWatch* watch =
                static_cast<std::shared_ptr<FrameWatch>*>(data)->get();
            Decor decor;
            if (event->state != GDK_PROPERTY_NEW_VALUE ||
                event->atom !=
                    gdk_atom_intern_static_string("_NET_FRAME_EXTENTS") ||
                HasTitleBarOfItsOwn(watch->frame) ||
                !FrameOnScreen(watch->frame, &decor))
                return FALSE;
            if (!Same(watch->frame->m_decorSize, decor))
                TellFrame(watch->frame, decor);
            if (decor.left + decor.right + decor.top + decor.bottom > 0)
                KnowFrame(watch);
            return FALSE;
        }),
        new std::shared_ptr<FrameWatch>(watch),
        +[](gpointer data, GClosure*) {
            delete static_cast<std::shared_ptr<FrameWatch>*>(data);
        },
        GConnectFlags(0));
}

// The window is sized and placed once the toolkit has made it, and moved
// again before it maps (see KeepPosition).
wxRect FrameAtMaking(const wxSize&) {
    return wxRect(wxDefaultPosition, wxDefaultSize);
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
