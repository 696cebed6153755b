// The single window: frameless, dark, with the web view filling it, and the
// window operations the page may ask for.
#include <array>
#include <cstdio>

#include <spdlog/spdlog.h>

#include "webshell/gtk/backend_gtk.h"
#include "webshell/gtk/context_menu_gtk.h"
#include "webshell/origin.h"

namespace webshell::gtk {
namespace {

// Decides which addresses may be handed to the system's browser. The null test comes first because
// a request may carry no address; the prefix match is case-sensitive.
bool isWebUri(const char* uri) {
    return uri != nullptr &&
           (g_str_has_prefix(uri, "http://") != FALSE || g_str_has_prefix(uri, "https://") != FALSE);
}

gboolean onDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer self) {
    return static_cast<GtkBackend*>(self)->decidePolicy(decision, type);
}

// The result goes straight back to WebKit: TRUE suppresses the menu, FALSE shows what trimming
// left.
gboolean onContextMenu(WebKitWebView* /*view*/, WebKitContextMenu* menu, GdkEvent* /*event*/,
                       WebKitHitTestResult* /*hit*/, gpointer self) {
    return trimContextMenu(menu, static_cast<GtkBackend*>(self)->options().inspector);
}

// Turns native state changes into page events. The changed mask says which bits flipped and the
// new state says which way, so an event about something else, such as focus, raises nothing here.
gboolean onWindowState(GtkWidget* /*widget*/, GdkEventWindowState* event, gpointer self) {
    auto& events = static_cast<GtkBackend*>(self)->events();
    const auto changed = event->changed_mask;
    const auto now = event->new_window_state;
    if ((changed & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
        events.onWindowEvent((now & GDK_WINDOW_STATE_MAXIMIZED) != 0 ? "window:maximise"
                                                                     : "window:unmaximise");
    }
    // Only leaving the minimised state is reported: the bit must have changed and now be clear.
    // Minimising changes it too but leaves it set, so no event is raised.
    if ((changed & GDK_WINDOW_STATE_ICONIFIED) != 0 && (now & GDK_WINDOW_STATE_ICONIFIED) == 0) {
        events.onWindowEvent("window:restore");
    }
    return FALSE;
}

void onDestroy(GtkWidget* /*widget*/, gpointer self) {
    static_cast<GtkBackend*>(self)->onDestroyed();
}

// A view that asks for a new window (window.open, target=_blank) gets none.
GtkWidget* onCreate(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/, gpointer /*self*/) {
    return nullptr;
}

// An empty image leaves the window's icon alone, and an unreadable one is logged without stopping
// the program.
void setIcon(GtkWindow* window, std::span<const unsigned char> png) {
    if (png.empty()) {
        return;
    }
    auto loader = adopt(gdk_pixbuf_loader_new());
    GError* raw = nullptr;
    // Closing the loader signals the end of the data, so a truncated image may be reported only
    // there. If the write fails, the close is skipped by the short circuit, so raw receives at
    // most one error.
    if (gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw) == FALSE ||
        gdk_pixbuf_loader_close(loader.get(), &raw) == FALSE) {
        const GErrorPtr error(raw);
        spdlog::warn("webshell: cannot read the window icon: {}", error ? error->message : "unknown error");
        return;
    }
    // The pixbuf belongs to the loader; the window takes its own reference, so the loader can go
    // at the end of this function.
    gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

// Paints the same colour on the view and on the window behind it, so no other colour shows where
// the page has not drawn yet. Channels are scaled from 0..255 to 0..1 for GDK, so 51 becomes 0.2;
// the CSS keeps red, green and blue as integers and scales only alpha.
void paintBackground(GtkWidget* window, WebKitWebView* view, Rgba colour) {
    const GdkRGBA rgba{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a / 255.0};
    webkit_web_view_set_background_color(view, &rgba);
    // With every channel at 255 the rule takes 53 characters, well within the buffer.
    std::array<char, 96> css{};
    std::snprintf(css.data(), css.size(), "window { background-color: rgba(%u,%u,%u,%.3f); }",
                  static_cast<unsigned>(colour.r), static_cast<unsigned>(colour.g),
                  static_cast<unsigned>(colour.b), colour.a / 255.0);
    auto provider = adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css.data(), -1, nullptr);
    // The provider is attached to this window's own style context, which takes its own reference,
    // so other widgets are not restyled.
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Where the pointer is now, for a move or resize the window manager takes over.
void pointerPosition(GtkWidget* window, gint& x, gint& y) {
    // The position is in root window coordinates, which the move and resize drag calls expect.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
}

GdkWindowEdge nativeEdge(WindowEdge edge) {
    switch (edge) {
        case WindowEdge::North:
            return GDK_WINDOW_EDGE_NORTH;
        case WindowEdge::South:
            return GDK_WINDOW_EDGE_SOUTH;
        case WindowEdge::West:
            return GDK_WINDOW_EDGE_WEST;
        case WindowEdge::East:
            return GDK_WINDOW_EDGE_EAST;
        case WindowEdge::NorthWest:
            return GDK_WINDOW_EDGE_NORTH_WEST;
        case WindowEdge::NorthEast:
            return GDK_WINDOW_EDGE_NORTH_EAST;
        case WindowEdge::SouthWest:
            return GDK_WINDOW_EDGE_SOUTH_WEST;
        case WindowEdge::SouthEast:
            return GDK_WINDOW_EDGE_SOUTH_EAST;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so the compiler
    // can warn about an unhandled edge.
    return GDK_WINDOW_EDGE_SOUTH_EAST;
}

}  // namespace

// Keeps the web view on the packed interface: other http(s) links a user
// clicked open in the system's browser, anything else is refused.
gboolean GtkBackend::decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    // TRUE tells WebKit the decision has been made here, and FALSE leaves it to WebKit. An app
    // address loads in place; a clicked https link goes to the browser; the same link followed by
    // a script without a user gesture is refused and logged.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // responses keep WebKit's default handling
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool ours = uri != nullptr && isAppUri(uri);
    // A new-window request is never accepted, even for an app address: it falls through to the
    // ignore below and, being ours, is not logged.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && ours) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (isWebUri(uri) && webkit_navigation_action_is_user_gesture(action) != FALSE) {
        GError* raw = nullptr;
        if (gtk_show_uri_on_window(GTK_WINDOW(window_), uri, GDK_CURRENT_TIME, &raw) == FALSE) {
            const GErrorPtr error(raw);
            spdlog::warn("webshell: cannot open a link in the browser: {}",
                         error ? error->message : "unknown error");
        }
    } else if (!ours) {
        spdlog::warn("webshell: refused navigation away from the app");
    }
    return TRUE;
}

// Needs webView_ to exist already, since the view is painted, packed and connected here. The
// window is built but not shown.
void GtkBackend::createWindow() {
    const WindowOptions& opts = options_.window;
    // When the environment already chose the dark variant, the setting is left for finishStartUp.
    if (opts.darkTheme && !darkThemeByEnvironment_) {
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    }
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = GTK_WINDOW(window_);
    gtk_window_set_title(win, opts.title.c_str());
    gtk_window_set_default_size(win, opts.width, opts.height);
    gtk_window_set_decorated(win, opts.frameless ? FALSE : TRUE);
    gtk_window_set_resizable(win, opts.resizable ? TRUE : FALSE);
    if (opts.centred) {
        gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    }
    paintBackground(window_, webView_, opts.background);

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(webView_));
    // The handlers receive a bare pointer to this backend, so it must outlive the window and view
    // they are connected to.
    g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(webView_, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(webView_, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
    if (options_.inspector) {
        spdlog::info("webshell: web inspector enabled (right click, Inspect Element)");
    }
}

// The flag is set before the window check, so start-up counts as finished even if the window was
// closed before this ran.
void GtkBackend::finishStartUp() {
    startUpFinished_ = true;
    if (window_ == nullptr) {
        return;
    }
    setIcon(GTK_WINDOW(window_), options_.window.iconPng);
    if (darkThemeByEnvironment_) {
        // The theme is already the dark one; the setting keeps it so should
        // the desktop's theme change while the program runs.
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    }
}

// Both pointers are cleared before the event goes out, so windowOpen() already answers false while
// the core handles it and no code there reaches a destroyed widget.
void GtkBackend::onDestroyed() {
    window_ = nullptr;
    webView_ = nullptr;
    events_->onWindowClosed();
}

// Like the window operations below, this uses window_ unchecked, so call it only while
// windowOpen() is true.
void GtkBackend::minimise() {
    gtk_window_iconify(GTK_WINDOW(window_));
}

// Both calls are requests to the window manager. The new state arrives later through
// onWindowState, so isMaximised() may still give the old answer right after this returns.
void GtkBackend::toggleMaximise() {
    GtkWindow* w = GTK_WINDOW(window_);
    if (gtk_window_is_maximized(w) != FALSE) {
        gtk_window_unmaximize(w);
    } else {
        gtk_window_maximize(w);
    }
}

bool GtkBackend::isMaximised() const {
    return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE;
}

// Asks for closing as the title bar's button would, rather than destroying the window directly.
// window_ can still be set on return; it is cleared when the destroy signal reaches onDestroyed.
void GtkBackend::closeWindow() {
    gtk_window_close(GTK_WINDOW(window_));
}

// Hands the move to the window manager, which follows the pointer from here. The 1 is the primary
// mouse button, whose release ends the drag.
void GtkBackend::startDrag() {
    gint x = 0;
    gint y = 0;
    pointerPosition(window_, x, y);
    gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
}

void GtkBackend::startResize(WindowEdge edge) {
    GtkWindow* w = GTK_WINDOW(window_);
    // A fixed-size or maximised window has no edge to pull, so the request is dropped before any
    // drag begins.
    if (gtk_window_get_resizable(w) == FALSE || gtk_window_is_maximized(w) != FALSE) {
        return;
    }
    gint x = 0;
    gint y = 0;
    pointerPosition(window_, x, y);
    // The edge decides which sides follow the pointer: NorthWest moves the top and left sides
    // while the bottom right corner stays put.
    gtk_window_begin_resize_drag(w, nativeEdge(edge), 1, x, y, GDK_CURRENT_TIME);
}

}  // namespace webshell::gtk
