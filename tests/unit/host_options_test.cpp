/*
 * Pins the look of the main window and the command line rules, so a changed default shows up as a
 * failing test. The window options come from defaulted input, and the flags from argument lists.
 */
#include "host_options.h"

#include <gtest/gtest.h>

namespace {

TEST(HostOptions, MainWindowIsTheFramelessDarkVirelantWindow) {
    const auto w = virelant::mainWindowOptions({});
    EXPECT_EQ(w.title, "Virelant");
    EXPECT_EQ(w.width, 1024);
    EXPECT_EQ(w.height, 768);
    EXPECT_EQ(w.startUrl, "/");
    EXPECT_TRUE(w.frameless);
    EXPECT_TRUE(w.darkTheme);
    // The three channels together are the hex colour 1b2636.
    EXPECT_EQ(w.background.r, 27);
    EXPECT_EQ(w.background.g, 38);
    EXPECT_EQ(w.background.b, 54);
    EXPECT_EQ(w.background.a, 255);
}

TEST(HostOptions, Flags) {
    std::string error;
    const auto flags = virelant::parseFlags({"--automation", "--inspector"}, error);
    ASSERT_TRUE(flags.has_value());
    EXPECT_TRUE(flags->automation);
    EXPECT_TRUE(flags->inspector);
    EXPECT_FALSE(virelant::parseFlags({}, error)->automation);

    // The folder seam exists only for automation.
    EXPECT_EQ(virelant::parseFlags({"--automation", "--assets-dir=/tmp/dist"}, error)->assetsDir, "/tmp/dist");
    // The same folder argument was accepted a line earlier, so the refusal comes only from the
    // absence of --automation.
    EXPECT_FALSE(virelant::parseFlags({"--assets-dir=/tmp/dist"}, error).has_value());
    EXPECT_EQ(error, "--assets-dir needs --automation");

    EXPECT_FALSE(virelant::parseFlags({"--bogus"}, error).has_value());
    EXPECT_EQ(error, "unknown argument --bogus");
}

}  // namespace
