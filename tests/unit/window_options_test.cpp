/*
 * Checks the window settings that mainWindowOptions returns for a value-initialised argument:
 * title, size, start page, frameless and dark flags, and a fully opaque background colour.
 */
#include "host/window_options.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowOptions, MainWindowIsTheFramelessDarkVirelantWindow) {
    const auto w = virelant::mainWindowOptions({});
    EXPECT_EQ(w.title, "Virelant");
    EXPECT_EQ(w.width, 1024);
    EXPECT_EQ(w.height, 768);
    EXPECT_EQ(w.startUrl, "/");
    EXPECT_TRUE(w.frameless);
    EXPECT_TRUE(w.darkTheme);
    EXPECT_EQ(w.background.r, 27);
    EXPECT_EQ(w.background.g, 38);
    EXPECT_EQ(w.background.b, 54);
    EXPECT_EQ(w.background.a, 255);
}

}  // namespace
