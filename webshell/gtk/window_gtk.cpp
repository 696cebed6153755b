// The single window: frameless, dark, with the web view filling it.
#include <array>
#include <cstdio>
#include <cstring>

#include <spdlog/spdlog.h>

#include "webshell/gtk/application_impl.h"

namespace webshell {
namespace {

bool isWebUri(const char* uri) {
    return uri != nullptr &&
           (g_str_has_prefix(uri, "http://") != FALSE || g_str_has_prefix(uri, "https://") != FALSE);
}

// Keeps the web view on the packed interface: other http(s) links open in the
// system's browser, anything else is refused.
gboolean onDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer self) {
    auto* impl = static_cast<Application::Impl*>(self);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // responses keep WebKit's default handling
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && impl->isAppUri(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (isWebUri(uri) && webkit_navigation_action_is_user_gesture(action) != FALSE) {
        gtk::GErrorPtr error;
        GError* raw = nullptr;
        if (gtk_show_uri_on_window(GTK_WINDOW(impl->window), uri, GDK_CURRENT_TIME, &raw) == FALSE) {
            error.reset(raw);
            spdlog::warn("webshell: cannot open a link in the browser: {}",
                         error ? error->message : "unknown error");
        }
    } else if (!impl->isAppUri(uri)) {
        spdlog::warn("webshell: refused navigation away from the app");
    }
    return TRUE;
}

gboolean onWindowState(GtkWidget* /*widget*/, GdkEventWindowState* event, gpointer self) {
    auto* impl = static_cast<Application::Impl*>(self);
    const auto changed = event->changed_mask;
    const auto now = event->new_window_state;
    if ((changed & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
        impl->emit((now & GDK_WINDOW_STATE_MAXIMIZED) != 0 ? "window:maximise" : "window:unmaximise",
                   nullptr);
    }
    if ((changed & GDK_WINDOW_STATE_ICONIFIED) != 0 && (now & GDK_WINDOW_STATE_ICONIFIED) == 0) {
        impl->emit("window:restore", nullptr);
    }
    return FALSE;
}

void onDestroy(GtkWidget* /*widget*/, gpointer self) {
    auto* impl = static_cast<Application::Impl*>(self);
    impl->window = nullptr;
    impl->webView = nullptr;
    if (impl->options.quitAfterLastWindowClosed && impl->loop) {
        g_main_loop_quit(impl->loop.get());
    }
}

// A view that asks for a new window (window.open, target=_blank) gets none.
GtkWidget* onCreate(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/, gpointer /*self*/) {
    return nullptr;
}

void setIcon(GtkWindow* window, std::span<const unsigned char> png) {
    if (png.empty()) {
        return;
    }
    auto loader = gtk::adopt(gdk_pixbuf_loader_new());
    GError* raw = nullptr;
    if (gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &raw) == FALSE ||
        gdk_pixbuf_loader_close(loader.get(), &raw) == FALSE) {
        const gtk::GErrorPtr error(raw);
        spdlog::warn("webshell: cannot read the window icon: {}", error ? error->message : "unknown error");
        return;
    }
    gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

void paintBackground(GtkWidget* window, WebKitWebView* view, Rgba colour) {
    const GdkRGBA rgba{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a / 255.0};
    webkit_web_view_set_background_color(view, &rgba);
    std::array<char, 96> css{};
    std::snprintf(css.data(), css.size(), "window { background-color: rgba(%u,%u,%u,%.3f); }",
                  static_cast<unsigned>(colour.r), static_cast<unsigned>(colour.g),
                  static_cast<unsigned>(colour.b), colour.a / 255.0);
    auto provider = gtk::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css.data(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

void Application::Impl::createWindow() {
    const WindowOptions& opts = *windowOptions;
    if (opts.darkTheme) {
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    }
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = GTK_WINDOW(window);
    gtk_window_set_title(win, opts.title.c_str());
    gtk_window_set_default_size(win, opts.width, opts.height);
    gtk_window_set_decorated(win, opts.frameless ? FALSE : TRUE);
    gtk_window_set_resizable(win, opts.resizable ? TRUE : FALSE);
    if (opts.centred) {
        gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    }
    setIcon(win, opts.iconPng);
    paintBackground(window, webView, opts.background);

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webView));
    g_signal_connect(webView, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(webView, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), this);
    if (options.inspector) {
        spdlog::info("webshell: web inspector enabled (right click, Inspect Element)");
    }
}

}  // namespace webshell
