// Handing work to the GTK main loop from any thread.
#include "webshell/gtk/backend_gtk.h"

namespace webshell::gtk {
namespace {

gboolean runPosted(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void freePosted(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void postToMainLoop(std::function<void()> fn) {
    // An idle source on the default context, rather than
    // g_main_context_invoke: invoke runs the function at once on the calling
    // thread whenever no one owns the context, which is the case as soon as
    // the main loop has ended, and the function would then touch GTK from a
    // worker.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runPosted, new std::function<void()>(std::move(fn)), freePosted);
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

}  // namespace webshell::gtk
