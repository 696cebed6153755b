/*
 * Checks the .env parser on text alone, then the loader that puts parsed pairs into the process
 * environment. Variables that are already set win over the file.
 */
#include "host/services/dotenv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(Dotenv, ParsesTheUsualForms) {
    // A # starts a comment only after a space, so a#b stays whole. Single quotes keep \n as two
    // characters, while double quotes turn it into a line break. The carriage return after yes is
    // dropped, and the last two lines yield no pair.
    const char* text =
        "# comment\n"
        "\n"
        "BACKEND_URL=http://localhost:3000\n"
        "export SPACED = value with spaces   \n"
        "COMMENTED=abc # trailing comment\n"
        "HASH_IN=a#b\n"
        "SINGLE='literal \\n $x'\n"
        "DOUBLE=\"line\\nnext \\\"q\\\"\" # after\n"
        "COLON: yes\r\n"
        "EMPTY=\n"
        "not an assignment\n"
        "BAD KEY=x\n";
    const Pairs expected = {
        {"BACKEND_URL", "http://localhost:3000"},
        {"SPACED", "value with spaces"},
        {"COMMENTED", "abc"},
        {"HASH_IN", "a#b"},
        {"SINGLE", "literal \\n $x"},
        {"DOUBLE", "line\nnext \"q\""},
        {"COLON", "yes"},
        {"EMPTY", ""},
    };
    EXPECT_EQ(virelant::services::parseDotenv(text), expected);
}

TEST(Dotenv, LoadNeverReplacesSetVariablesAndIgnoresMissingFiles) {
    const auto dir = std::filesystem::temp_directory_path() / "virelant-dotenv-test";
    std::filesystem::create_directories(dir);
    const auto file = dir / ".env";
    std::ofstream(file) << "VIRELANT_TEST_KEPT=from-file\nVIRELANT_TEST_NEW=from-file\n";
    ::setenv("VIRELANT_TEST_KEPT", "from-env", 1);
    ::unsetenv("VIRELANT_TEST_NEW");

    // The count covers variables actually set: the file has two, but one already had a value.
    EXPECT_EQ(virelant::services::loadDotenv(file.string()), 1U);
    EXPECT_STREQ(std::getenv("VIRELANT_TEST_KEPT"), "from-env");
    EXPECT_STREQ(std::getenv("VIRELANT_TEST_NEW"), "from-file");
    EXPECT_EQ(virelant::services::loadDotenv((dir / "missing.env").string()), 0U);
    std::filesystem::remove_all(dir);
}

}  // namespace
