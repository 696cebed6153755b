/*
 * Turns a request path into a view of a packed file's bytes plus its content type. Building a tree
 * sorts the file table by path and picks the root folder once; each lookup then normalises the
 * path, prefixes the root and binary-searches the table. The bytes are not copied, so a result is
 * valid only while the storage behind the table lives: the packed data itself, or the buffers that
 * a tree read from disk shares among its copies.
 */
#include "webshell/assets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace webshell {
namespace {

constexpr std::string_view kIndex = "index.html";

std::string_view folderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

// The tree's top counts as 0 and "frontend/dist" as 2: one slash plus one.
std::size_t depthOf(std::string_view folder) {
    return folder.empty() ? 0 : static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '/')) + 1;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes each escape once, so "%2F" becomes 2 * 16 + 15 = 47, a slash. A "+" stays as it is.
std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must exist: in "%4" the index i + 2 equals the size 2, so the path is
        // refused.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int hi = hexValue(text[i + 1]);
        const int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    // Checked after decoding so that "%00" is caught as well as a raw NUL; packed paths are C
    // strings and end at the first NUL.
    if (out.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<std::string> normaliseRequestPath(std::string_view requestPath) {
    // The cut comes before decoding, so an escaped "%3F" stays part of the file name instead of
    // starting a query.
    const auto cut = requestPath.find_first_of("?#");
    auto decoded = percentDecode(requestPath.substr(0, cut));
    if (!decoded) {
        return std::nullopt;
    }
    std::vector<std::string_view> parts;
    // Splitting works on the decoded text, so "%2e%2e" is treated as "..". The parts are views
    // into `decoded`, which must stay unchanged until they are joined.
    std::string_view rest = *decoded;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // For "/x/../../y" the first ".." removes "x" and the second finds nothing left, so
            // the whole path is refused rather than clamped to the root.
            if (parts.empty()) {
                return std::nullopt;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) {
            out.push_back('/');
        }
        out.append(part);
    }
    return out;
}

AssetTree::AssetTree(PackedFiles files) {
    for (const auto& f : files.files()) {
        if (f.path != nullptr) {
            files_.push_back(f);
        }
    }
    // find() binary-searches this table, so the order must match its byte-wise comparison of
    // paths.
    std::sort(files_.begin(), files_.end(), [](const PackedFileRef& a, const PackedFileRef& b) {
        return std::string_view(a.path) < b.path;
    });
    for (const auto& f : files_) {
        const std::string_view path = f.path;
        const auto name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
        if (name != kIndex) {
            continue;
        }
        const auto folder = folderOf(path);
        // The strict comparison keeps the first folder in path order when two are equally deep.
        if (!root_ || depthOf(folder) < depthOf(*root_)) {
            root_ = std::string(folder);
        }
    }
}

std::optional<AssetTree> AssetTree::fromDirectory(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto owned = std::make_shared<Owned>();
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        // Paths are stored relative to the folder and with "/" separators, the form that lookups
        // build.
        owned->paths.push_back(fs::relative(it->path(), folder).generic_string());
        owned->bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (ec) {
        return std::nullopt;
    }
    // The references are taken only once both vectors have stopped growing, because a reallocation
    // can move short strings and leave their c_str() pointers dangling.
    std::vector<PackedFileRef> refs;
    for (std::size_t i = 0; i < owned->paths.size(); ++i) {
        const auto& b = owned->bytes[i];
        refs.push_back({owned->paths[i].c_str(), b.data(), b.data() + b.size()});
    }
    AssetTree tree(PackedFiles(refs.data(), refs.size()));
    // The table points into these buffers, so the tree has to hold them; copies of the tree share
    // the same ones.
    tree.owned_ = std::move(owned);
    return tree;
}

std::optional<Asset> AssetTree::find(std::string_view requestPath) const {
    if (!root_) {
        return std::nullopt;
    }
    auto rel = normaliseRequestPath(requestPath);
    if (!rel) {
        return std::nullopt;
    }
    if (rel->empty()) {
        *rel = kIndex;
    }
    auto lookup = [&](const std::string& path) -> std::optional<Asset> {
        const std::string full = root_->empty() ? path : *root_ + "/" + path;
        const auto it =
            std::lower_bound(files_.begin(), files_.end(), full,
                             [](const PackedFileRef& f, const std::string& p) { return f.path < p; });
        // lower_bound gives the first path not less than `full`, which may be a different file,
        // hence the equality check.
        if (it == files_.end() || std::string_view(it->path) != full) {
            return std::nullopt;
        }
        return Asset{contentTypeFor(full), {it->begin, static_cast<std::size_t>(it->end - it->begin)}};
    };
    if (auto found = lookup(*rel)) {
        return found;
    }
    const auto lastSegment =
        std::string_view(*rel).substr(rel->rfind('/') == std::string::npos ? 0 : rel->rfind('/') + 1);
    // With no such files packed, "/dashboards" gets the index page, while "/assets/gone.js" has a
    // dot in its last segment and gets none.
    if (lastSegment.find('.') == std::string_view::npos) {
        return lookup(std::string(kIndex));
    }
    return std::nullopt;
}

std::string_view contentTypeFor(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".txt", "text/plain; charset=utf-8"},
        {".wasm", "application/wasm"},
    }};
    const auto slash = path.rfind('/');
    // The folder part is dropped first so that a dot in it, as in "v1.2/readme", is not taken for
    // an extension.
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        // Only the last extension counts, in lower case: "app.min.JS" is looked up as ".js".
        std::string ext(name.substr(dot));
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const auto& [suffix, type] : kTypes) {
            if (ext == suffix) {
                return type;
            }
        }
    }
    return "application/octet-stream";
}

}  // namespace webshell
