#include <thread>

#include <gtest/gtest.h>

#include "webshell/gtk/backend_gtk.h"

namespace {

// Once the main loop has ended nobody owns GLib's default context. A worker's
// late answer posted then must wait for a loop that will never run again,
// not run at once on the worker, where it would touch GTK and WebKit.
TEST(GtkMainLoop, PostsRunOnlyWhenTheMainLoopDispatchesThem) {
    bool ran = false;
    std::thread::id ranOn;
    std::thread([&] {
        webshell::gtk::postToMainLoop([&] {
            ran = true;
            ranOn = std::this_thread::get_id();
        });
    }).join();
    EXPECT_FALSE(ran);

    while (g_main_context_iteration(nullptr, FALSE) != FALSE) {
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
