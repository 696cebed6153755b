/*
 * Checks the helpers that turn a wished file name into a path that can be created.
 * sanitizeFileName and cleanPath work on text alone and are tested with plain tables; uniquePath
 * and FileExists look at the disk, so their tests build real files, folders and links in a
 * temporary folder.
 */
#include "host/services/files/file_names.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/services/files/file_exists.h"
#include "tests/support/test_support.h"

namespace virelant::services {
namespace {

struct NameCase {
    std::string given;
    std::string expected;
};

TEST(SanitizeFileName, KeepsASafeLastElement) {
    // Both kinds of slash separate elements, and what stands before a colon goes too. Forbidden
    // and control characters are dropped, then outer blanks and trailing dots, so "datos. . ."
    // ends as "datos". If nothing usable is left, the default name is used.
    const std::vector<NameCase> cases = {
        {"..\\informe?.xlsx", "informe.xlsx"},
        {"   ", "plantilla.xlsx"},
        {"datos. . .", "datos"},
        {"a:b.xlsx", "b.xlsx"},
        {"", "plantilla.xlsx"},
        {"..", "plantilla.xlsx"},
        {"/\\/", "plantilla.xlsx"},
        {"../../etc/passwd", "passwd"},
        {R"(C:\Users\ana\Ventas.xlsx)", "Ventas.xlsx"},
        {"carpeta/", "carpeta"},
        {"re<po>rt|\"1\"*.xlsx", "report1.xlsx"},
        {"tab\tname\x01\n.xlsx", "tabname.xlsx"},
        {"  Ventas 2024.xlsx  ", "Ventas 2024.xlsx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sanitizeFileName(c.given), c.expected) << "name: " << c.given;
    }
}

TEST(CleanPath, ResolvesElementsLexically) {
    // In "../a/../../b" the first ".." after "a" cancels it and the next has nothing to cancel,
    // which leaves "../../b". At the root, ".." has no effect, so "/../x" is "/x".
    const std::vector<NameCase> cases = {
        {"", "."},
        {".", "."},
        {"a/./b/../c/", "a/c"},
        {"//tmp//x/", "/tmp/x"},
        {"/../x", "/x"},
        {"../a/../../b", "../../b"},
        {"a/..", "."},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanPath(c.given), c.expected) << "path: " << c.given;
    }
}

TEST(UniquePath, NumbersTakenNames) {
    struct Case {
        std::vector<std::string> existing;
        std::string name;
        std::string expected;
    };
    // The number goes before the last extension only, hence "copia.tar (1).gz". A numbered file
    // alone does not make the plain name taken, as the last row shows.
    const std::vector<Case> cases = {
        {{}, "nuevo.xlsx", "nuevo.xlsx"},
        {{"Ventas.xlsx", "Ventas (1).xlsx"}, "Ventas.xlsx", "Ventas (2).xlsx"},
        {{"datos"}, "datos", "datos (1)"},
        {{"copia.tar.gz"}, "copia.tar.gz", "copia.tar (1).gz"},
        {{"Ventas (1).xlsx"}, "Ventas.xlsx", "Ventas.xlsx"},
    };
    for (const auto& c : cases) {
        const testing::TempDir dir;
        for (const auto& name : c.existing) {
            dir.write(name, "x");
        }
        EXPECT_EQ(uniquePath(dir.str(), c.name), (dir.path() / c.expected).string()) << "name: " << c.name;
    }
}

TEST(UniquePath, FoldersAndDanglingLinksAreTaken) {
    // A create that must not replace would fail on either, so neither may be chosen.
    const testing::TempDir dir;
    std::filesystem::create_directory(dir.path() / "Informe.xlsx");
    // The link's target does not exist. A test that follows links would call this name free, so
    // the link itself has to be looked at.
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "enlace.xlsx");
    EXPECT_EQ(uniquePath(dir.str(), "Informe.xlsx"), (dir.path() / "Informe (1).xlsx").string());
    EXPECT_EQ(uniquePath(dir.str(), "enlace.xlsx"), (dir.path() / "enlace (1).xlsx").string());
}

TEST(FileExists, TrueOnlyForExaminableNonFolders) {
    const testing::TempDir dir;
    dir.write("archivo.txt", "x");
    std::filesystem::create_directory(dir.path() / "carpeta");
    std::filesystem::create_symlink(dir.path() / "archivo.txt", dir.path() / "enlace");
    std::filesystem::create_symlink(dir.path() / "nada", dir.path() / "roto");
    // Links are followed here: "enlace" leads to a file and counts, "roto" leads nowhere and does
    // not. uniquePath differs, since it treats a broken link and a folder as taken, so FileExists
    // cannot stand in for its check.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"archivo.txt", true}, {"enlace", true}, {"carpeta", false}, {"roto", false}, {"falta.txt", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(FileExists((dir.path() / name).string()), expected) << name;
    }
    EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace virelant::services
