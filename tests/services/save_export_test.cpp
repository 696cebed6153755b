/*
 * Checks how exported data sent as base64 becomes a file. exportFileName reduces the wished name
 * to a plain one of an allowed type or refuses it; SaveExport also checks the folder, the encoding
 * and the size, then writes under a free name. The tests look at the returned path and error and
 * at the full folder listing, so a leftover file shows.
 */
#include "host/services/files/save_export.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace virelant::services {
namespace {

// "contenido" in standard base64.
constexpr const char* kContent = "contenido";
// Nine bytes make exactly twelve characters, so there is no padding. The tests below rely on that
// length of 9.
constexpr const char* kContentBase64 = "Y29udGVuaWRv";

TEST(ExportFileName, ReducesTheWishedNameToASafeFileOfAnAllowedType) {
    struct Case {
        std::string wished;
        std::string expected;  // empty: refused
    };
    // Only the last extension decides, without regard to case: "datos.csv.sh" is refused and
    // ".PDF" is kept as written. Leading dots go, so ".bashrc.svg" becomes "bashrc.svg". If only
    // an allowed extension is left, as in "carpeta/.png", a default stem is put before it.
    const std::vector<Case> cases = {
        {"Ventas por región.png", "Ventas por región.png"},
        {"../../home/ana/.bashrc.svg", "bashrc.svg"},
        {R"(C:\Users\ana\datos.csv)", "datos.csv"},
        {"gr?áfi*co<1>.PDF", "gráfico1.PDF"},
        {"Resumen.xlsx. . .", "Resumen.xlsx"},
        {"carpeta/.png", "exportacion.png"},
        {"..svg", "exportacion.svg"},
        {"informe.desktop", ""},
        {".bashrc", ""},
        {"sin extension", ""},
        {"datos.csv.sh", ""},
        {"", ""},
        {"/../", ""},
        {"...", ""},
    };
    for (const auto& c : cases) {
        const auto name = exportFileName(c.wished);
        if (c.expected.empty()) {
            // ASSERT, because error() is read next and needs a failed result; the other branch
            // does the same for value().
            ASSERT_FALSE(name.ok()) << "name: " << c.wished;
            EXPECT_EQ(name.error().message().rfind("export: ", 0), 0U) << name.error().message();
        } else {
            ASSERT_TRUE(name.ok()) << "name: " << c.wished << ": " << name.error().message();
            EXPECT_EQ(name.value(), c.expected) << "name: " << c.wished;
        }
    }
}

TEST(SaveExport, WritesTheBytesUnderTheCleanedNameAndNeverReplacesAFile) {
    testing::TempDir dir;
    dir.write("Ventas.png", "anterior");

    // The folder part of the wished name is dropped, so the file lands in dir and not beside it.
    // Ventas.png is taken there, which gives number 1.
    const auto first = SaveExport(dir.str(), "../otra/Ventas.png", kContentBase64);
    ASSERT_TRUE(first.ok()) << first.error().message();
    EXPECT_EQ(first.value().Path, dir.str() + "/Ventas (1).png");
    EXPECT_EQ(first.value().Bytes, 9);

    // The "/./" is cleaned away and does not show in the returned path. Number 1 is now taken by
    // the first save, so this one gets 2.
    const auto second = SaveExport(dir.str() + "/./", "Ventas.png", kContentBase64);
    ASSERT_TRUE(second.ok()) << second.error().message();
    EXPECT_EQ(second.value().Path, dir.str() + "/Ventas (2).png");

    EXPECT_EQ(dir.read("Ventas.png"), "anterior");
    EXPECT_EQ(dir.read("Ventas (1).png"), kContent);
    EXPECT_EQ(dir.read("Ventas (2).png"), kContent);
    // No temporary file is left behind.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"Ventas (1).png", "Ventas (2).png", "Ventas.png"}));
}

TEST(SaveExport, RefusesWithTheAreaPrefixAndLeavesNothingBehind) {
    testing::TempDir dir;
    dir.write("archivo.txt", "x");
    struct Case {
        std::string label;
        std::string directory;
        std::string fileName;
        std::string data;
        std::string message;  // part of the error's text
        // Rows that leave this out use the normal bound; only the size row sets its own.
        std::int64_t maxBytes = kExportMaxBytes;
    };
    // The unpadded text has 11 characters, which is not a multiple of four. The text in the size
    // row has 12 with one "=", so it stands for 3 * 3 - 1 = 8 bytes, over its bound of 6. The last
    // row has valid data and a valid folder, so only its file type can be the cause.
    const std::vector<Case> cases = {
        {"relative folder", "descargas", "a.png", kContentBase64, "not an absolute path"},
        {"missing folder", dir.str() + "/no-existe", "a.png", kContentBase64, "is not accessible"},
        {"a file as the folder", dir.str() + "/archivo.txt", "a.png", kContentBase64, "is not a directory"},
        {"not base64", dir.str(), "a.png", "no es base64!", "not valid base64"},
        {"unpadded base64", dir.str(), "a.png", "Y29udGVuaWR", "not valid base64"},
        {"empty", dir.str(), "a.png", "", "is empty"},
        {"over the size bound", dir.str(), "a.png", "YWJjZGVmZ2g=", "larger than 6 bytes", 6},
        {"a type that could run", dir.str(), "lanzador.desktop", kContentBase64, "is not allowed"},
    };
    for (const auto& c : cases) {
        const auto saved = SaveExport(c.directory, c.fileName, c.data, c.maxBytes);
        ASSERT_FALSE(saved.ok()) << c.label;
        const std::string& message = saved.error().message();
        // The prefix has to be at the very start, while the row's own text may stand anywhere in
        // the message.
        EXPECT_EQ(message.rfind("export: ", 0), 0U) << c.label << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.label << ": " << message;
    }
    // The rows share one folder, so this single check covers them all: only the file written at
    // the top may remain.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"archivo.txt"});
}

TEST(SaveExport, AcceptsAFileOfExactlyTheBound) {
    testing::TempDir dir;
    // The bound is inclusive: the data is 9 bytes and the limit is 9.
    const auto saved = SaveExport(dir.str(), "a.csv", kContentBase64, 9);
    ASSERT_TRUE(saved.ok()) << saved.error().message();
    EXPECT_EQ(dir.read("a.csv"), kContent);
}

}  // namespace
}  // namespace virelant::services
