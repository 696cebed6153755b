/*
 * Turns a wished name and a folder into a path that nothing occupies yet. Text work comes first:
 * sanitizeFileName cuts the name down to one plain element, and cleanPath tidies what joinPath
 * puts together. uniquePath then asks the file system about one candidate after another. Its
 * answer reserves nothing, so another process can take the name before it is used, and the
 * caller's last step must itself refuse to replace.
 */
#include "host/services/files/file_names.h"

#include <cerrno>
#include <vector>

#include <sys/stat.h>

#include "host/services/text.h"

namespace virelant::services {
namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool isForbidden(char c) {
    // Where char is signed, the bytes of a UTF-8 letter such as "ñ" are negative; without the cast
    // they would fall below 0x20 and be dropped.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) {
        return true;
    }
    switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            return false;
    }
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The last element of a path in either separator style, with a drive prefix
// dropped: the page may pass names it got from a Windows file system.
std::string_view lastElement(std::string_view path) {
    if (path.empty()) {
        return ".";
    }
    while (!path.empty() && isSeparator(path.back())) {
        path.remove_suffix(1);
    }
    // Done apart from the search for a separator, so "C:ventas.xlsx", which has none, still
    // becomes "ventas.xlsx".
    if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0])) {
        path.remove_prefix(2);
    }
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) {
            path.remove_prefix(i);
            break;
        }
    }
    // Nothing but separators or a bare drive was given. The backslash is a forbidden character, so
    // sanitizeFileName ends with its fallback.
    return path.empty() ? "\\" : path;
}

bool missing(const std::string& path) {
    struct stat st {};
    // lstat examines a link itself; stat would follow a dangling one and report ENOENT although
    // the name is in use.
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

std::string sanitizeFileName(std::string_view name) {
    return sanitizeFileName(name, kDefaultFileName);
}

std::string sanitizeFileName(std::string_view name, std::string_view fallback) {
    std::string kept;
    for (const char c : lastElement(name)) {
        if (!isForbidden(c)) {
            kept.push_back(c);
        }
    }
    // "." and ".." end up empty here and take the fallback, so neither can name a folder.
    std::string out(trimRight(trimSpace(kept), ". "));
    if (out.empty()) {
        return std::string(fallback);
    }
    return out;
}

std::string cleanPath(std::string_view path) {
    if (path.empty()) {
        return ".";
    }
    const bool rooted = path.front() == '/';
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        auto next = path.find('/', pos);
        if (next == std::string_view::npos) {
            next = path.size();
        }
        const std::string_view part = path.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // "a/../.." gives "..": the first ".." removes "a", the second finds nothing to remove
            // and is kept. Under a root it is dropped, so "/../a" gives "/a".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out = rooted ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += '/';
        }
        out += parts[i];
    }
    if (out.empty()) {
        return ".";
    }
    return out;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    // Otherwise the slash added below would turn a relative name into one under the root.
    if (folder.empty()) {
        return cleanPath(name);
    }
    std::string joined(folder);
    joined += '/';
    joined += name;
    return cleanPath(joined);
}

std::string uniquePath(std::string_view folder, std::string_view name) {
    std::string candidate = joinPath(folder, name);
    if (missing(candidate)) {
        return candidate;
    }
    // The number goes before the last dot: "a.tar.gz" becomes "a.tar (1).gz", and a name without a
    // dot gets it at the end.
    const auto dot = name.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    const std::string_view stem = name.substr(0, name.size() - ext.size());
    for (unsigned long n = 1;; ++n) {
        candidate = joinPath(folder, std::string(stem) + " (" + std::to_string(n) + ")" + std::string(ext));
        if (missing(candidate)) {
            return candidate;
        }
    }
}

}  // namespace virelant::services
