/*
 * Checks how an AssetTree chooses the folder it serves, turns a request into a file of that folder
 * and labels the bytes with a content type. Two tests build the tree from a table of packed files
 * in memory, and the last one builds it from a folder it writes to disk. In both cases the root is
 * settled first, and find() then answers requests relative to it. The content type rules are also
 * checked on their own through contentTypeFor().
 */
#include "webshell/assets.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using webshell::AssetTree;
using webshell::PackedFileRef;
using webshell::PackedFiles;

const unsigned char kIndex[] = "<!doctype html>";
const unsigned char kScript[] = "console.log(1)";
const unsigned char kOther[] = "other";

std::string text(const webshell::Asset& a) {
    return {a.bytes.begin(), a.bytes.end()};
}

TEST(AssetTree, ServesTheShallowestFolderHoldingIndexHtml) {
    // Each entry is a path with begin and end pointers. The ends 5, 15 and 14 stop before the
    // array's closing null character, which would otherwise become part of the body.
    const PackedFileRef files[] = {
        {"frontend/dist/nested/index.html", kOther, kOther + 5},
        {"frontend/dist/index.html", kIndex, kIndex + 15},
        {"frontend/dist/assets/index-1a2b.js", kScript, kScript + 14},
        {"frontend/README.md", kOther, kOther + 5},
    };
    const AssetTree tree(PackedFiles(files, 4));
    ASSERT_EQ(tree.root(), "frontend/dist");

    struct Case {
        const char* request;
        const char* body;  // nullptr: not found
        const char* type;
    };
    // An unknown path falls back to the index when it looks like a route, as /dashboards does, but
    // /missing.js names a file and is not found. /../README.md would reach frontend/README.md,
    // which is in the table, so not found here means the climb was refused, not that the file is
    // absent. The escaped %2e%2e form must end the same way, and the malformed escape %zz gets no
    // fallback.
    const Case cases[] = {
        {"/", "<!doctype html>", "text/html; charset=utf-8"},
        {"", "<!doctype html>", "text/html; charset=utf-8"},
        {"/index.html?x=1#top", "<!doctype html>", "text/html; charset=utf-8"},
        {"/assets/index-1a2b.js", "console.log(1)", "text/javascript; charset=utf-8"},
        {"//assets/./index-1a2b.js", "console.log(1)", "text/javascript; charset=utf-8"},
        {"/assets/%69ndex-1a2b.js", "console.log(1)", "text/javascript; charset=utf-8"},
        {"/nested/index.html", "other", "text/html; charset=utf-8"},
        {"/missing.js", nullptr, nullptr},
        {"/dashboards", "<!doctype html>", "text/html; charset=utf-8"},  // a route of the interface
        {"/loader/load-file?x=1", "<!doctype html>", "text/html; charset=utf-8"},
        {"/assets/missing.css", nullptr, nullptr},
        {"/../README.md", nullptr, nullptr},  // never above the served folder
        {"/assets/%2e%2e/%2e%2e/README.md", nullptr, nullptr},
        {"/assets/%zz", nullptr, nullptr},
        {"/assets", "<!doctype html>", "text/html; charset=utf-8"},  // a folder is no file: a route
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto found = tree.find(c.request);
        if (c.body == nullptr) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        // Stops the test here, because the next lines dereference the optional.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(text(*found), c.body);
        EXPECT_EQ(found->contentType, c.type);
    }
}

TEST(AssetTree, WithoutIndexHtmlServesNothing) {
    // The script is in the table, yet without an index there is no root to resolve it against.
    const PackedFileRef files[] = {{"dist/app.js", kScript, kScript + 14}};
    const AssetTree tree(PackedFiles(files, 1));
    EXPECT_FALSE(tree.root().has_value());
    EXPECT_FALSE(tree.find("/app.js").has_value());
}

TEST(ContentType, ByExtensionCaseInsensitive) {
    struct Case {
        const char* path;
        const char* type;
    };
    // In dir.v1/file the dot belongs to the folder, so only the last path segment may supply an
    // extension.
    const Case cases[] = {
        {"a/index-9f.css", "text/css; charset=utf-8"},
        {"logo-1.PNG", "image/png"},
        {"inter-latin.woff2", "font/woff2"},
        {"mark.svg", "image/svg+xml"},
        {"data.json", "application/json"},
        {"no-extension", "application/octet-stream"},
        {"dir.v1/file", "application/octet-stream"},
        {"x.mjs", "text/javascript; charset=utf-8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(webshell::contentTypeFor(c.path), c.type) << c.path;
    }
}

}  // namespace

namespace {

TEST(AssetTree, ReadsAFolderFromDisk) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / "virelant-assets-test";
    // Clears what an earlier run may have left, since a failed ASSERT returns before the cleanup
    // at the end.
    fs::remove_all(dir);
    fs::create_directories(dir / "dist" / "assets");
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the tree reads it.
    std::ofstream(dir / "dist" / "index.html") << "<p>hola</p>";
    std::ofstream(dir / "dist" / "assets" / "app.js") << "1";
    const auto tree = webshell::AssetTree::fromDirectory(dir.string());
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(tree->root(), "dist");
    const auto index = tree->find("/");
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(std::string(index->bytes.begin(), index->bytes.end()), "<p>hola</p>");
    EXPECT_TRUE(tree->find("/assets/app.js").has_value());
    fs::remove_all(dir);
    EXPECT_FALSE(webshell::AssetTree::fromDirectory((dir / "missing").string()).has_value());
}

}  // namespace
