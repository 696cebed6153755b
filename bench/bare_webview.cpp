// The baseline for the start-up and memory benchmarks: a bare WebKitGTK
// window of the same size showing an empty page, with nothing of ours in it.
// Prints "loaded <ms>" when the page's load finishes.
#include <chrono>
#include <cstdio>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

const auto kStarted = std::chrono::steady_clock::now();

void onLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer /*data*/) {
    if (event == WEBKIT_LOAD_FINISHED) {
        const auto ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStarted);
        std::printf("loaded %.0f\n", ms.count());
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    GtkWidget* view = webkit_web_view_new();
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>", nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
