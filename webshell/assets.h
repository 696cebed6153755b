// The packed file tree the shell serves at the web view's root, and the rules
// for finding a file in it and naming its content type. No platform types.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace webshell {

// One file of the tree as the packing step lays it out in the executable.
struct PackedFileRef {
    const char* path;  // relative path inside the packed tree, "/"-separated
    const unsigned char* begin;
    const unsigned char* end;
};

// A view of the packed table (the generated code owns the storage).
class PackedFiles {
public:
    PackedFiles() = default;
    PackedFiles(const PackedFileRef* files, std::size_t count) : files_(files, count) {}
    [[nodiscard]] std::span<const PackedFileRef> files() const { return files_; }

private:
    std::span<const PackedFileRef> files_;
};

struct Asset {
    std::string_view contentType;
    std::span<const unsigned char> bytes;
};

// Serves a packed tree. The tree usually holds the interface under a few
// folders ("frontend/dist/..."), so the handler looks for the shallowest
// folder that holds "index.html" and serves that folder as "/".
class AssetTree {
public:
    explicit AssetTree(PackedFiles files);

    // A tree read from a folder on disk into memory (tests serve a freshly
    // built interface this way); none when the folder cannot be read.
    [[nodiscard]] static std::optional<AssetTree> fromDirectory(const std::string& folder);

    // The folder served as "/" ("" for the tree's top), or none when no
    // index.html was packed.
    [[nodiscard]] const std::optional<std::string>& root() const { return root_; }

    // Looks up a request path such as "/", "/assets/app-1a2b.js" or
    // "/index.html?x=1". A query or fragment is ignored, percent-escapes are
    // decoded, "." and ".." never leave the root. "/" means index.html, and
    // so does any other path whose last segment has no extension and is not
    // a packed file: those are the interface's own routes ("/dashboards"),
    // which a reload must not turn into a 404. A missing file is none.
    [[nodiscard]] std::optional<Asset> find(std::string_view requestPath) const;

private:
    struct Owned {
        std::vector<std::string> paths;
        std::vector<std::vector<unsigned char>> bytes;
    };
    std::vector<PackedFileRef> files_;
    std::optional<std::string> root_;
    std::shared_ptr<const Owned> owned_;  // storage of a tree read from disk
};

// The content type for a file name, by its extension; text types carry
// "charset=utf-8". Unknown extensions are "application/octet-stream".
[[nodiscard]] std::string_view contentTypeFor(std::string_view path);

// "/a/./b/../c" -> "a/c"; none when the path climbs above its start or holds
// a bad percent-escape or a NUL byte.
[[nodiscard]] std::optional<std::string> normaliseRequestPath(std::string_view requestPath);

}  // namespace webshell
