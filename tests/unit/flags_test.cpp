/*
 * Checks how the command line becomes a set of flags. parseFlags() returns nothing for arguments
 * it refuses and puts the reason in the string passed to it, which the cases share, so each
 * message is compared right after the call that wrote it.
 */
#include "host/flags.h"

#include <gtest/gtest.h>

namespace {

TEST(Flags, ParsesTheProgramsFlags) {
    std::string error;
    const auto flags = virelant::parseFlags({"--automation", "--inspector"}, error);
    ASSERT_TRUE(flags.has_value());
    EXPECT_TRUE(flags->automation);
    EXPECT_TRUE(flags->inspector);
    // No arguments is a valid command line, so the result can be dereferenced and holds the
    // defaults.
    EXPECT_FALSE(virelant::parseFlags({}, error)->automation);

    // The folder seam exists only for automation.
    EXPECT_EQ(virelant::parseFlags({"--automation", "--assets-dir=/tmp/dist"}, error)->assetsDir,
              "/tmp/dist");
    EXPECT_FALSE(virelant::parseFlags({"--assets-dir=/tmp/dist"}, error).has_value());
    EXPECT_EQ(error, "--assets-dir needs --automation");

    EXPECT_EQ(virelant::parseFlags({}, error)->compositing, webshell::Compositing::Auto);
    EXPECT_EQ(virelant::parseFlags({"--compositing=software"}, error)->compositing,
              webshell::Compositing::Software);
    EXPECT_EQ(virelant::parseFlags({"--compositing=gpu"}, error)->compositing, webshell::Compositing::Gpu);
    EXPECT_FALSE(virelant::parseFlags({"--compositing=never"}, error).has_value());
    EXPECT_EQ(error, "--compositing takes auto, gpu or software");

    EXPECT_FALSE(virelant::parseFlags({"--bogus"}, error).has_value());
    EXPECT_EQ(error, "unknown argument --bogus");
}

}  // namespace
