// RAII holders for GLib, GObject and GDK handles, so no code of ours unrefs by
// hand. Backend-internal: never included from the public headers.
#pragma once

#include <memory>

#include <glib-object.h>
#include <glib.h>

namespace webshell::gtk {

struct GObjectUnref {
    void operator()(gpointer p) const noexcept {
        if (p != nullptr) {
            g_object_unref(p);
        }
    }
};
struct GFree {
    void operator()(gpointer p) const noexcept { g_free(p); }
};
struct GErrorFree {
    void operator()(GError* e) const noexcept {
        if (e != nullptr) {
            g_error_free(e);
        }
    }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of a reference the caller already holds (a "transfer full" result).
template <typename T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

// Adds a reference and owns it (for "transfer none" results that must outlive the call).
template <typename T>
GObjectPtr<T> retain(T* object) {
    if (object != nullptr) {
        g_object_ref(object);
    }
    return GObjectPtr<T>(object);
}

using GCharPtr = std::unique_ptr<gchar, GFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace webshell::gtk

namespace webshell::gtk {
struct GMainLoopUnref {
    void operator()(GMainLoop* loop) const noexcept { g_main_loop_unref(loop); }
};
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;
}  // namespace webshell::gtk
