/*
 * Loads settings from a text file into the process environment. loadDotenv reads the whole file,
 * parseDotenv splits it into key and value pairs line by line, and parseValue handles quotes,
 * escapes and trailing comments. Lines that do not parse are skipped without an error. Since
 * setenv is not thread-safe, loading belongs at start-up, before other threads read the
 * environment.
 */
#include "host/services/dotenv.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace virelant::services {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())) != 0) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())) != 0) {
        s.remove_suffix(1);
    }
    return s;
}

bool validKey(std::string_view key) {
    return !key.empty() && std::ranges::all_of(key, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '-';
    });
}

std::string unescapeDouble(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        const char next = s[++i];
        switch (next) {
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            default:
                out.push_back(next);
                break;
        }
    }
    return out;
}

std::string parseValue(std::string_view raw) {
    raw = trim(raw);
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'')) {
        const char q = raw.front();
        // The value ends at the matching unescaped quote; anything after it
        // (such as a comment) is ignored.
        for (std::size_t i = 1; i < raw.size(); ++i) {
            if (q == '"' && raw[i] == '\\') {
                // Skips the escaped character so that \" does not end the value; single-quoted
                // text has no escapes.
                ++i;
                continue;
            }
            if (raw[i] == q) {
                const auto inner = raw.substr(1, i - 1);
                return q == '"' ? unescapeDouble(inner) : std::string(inner);
            }
        }
    }
    // Reached for unquoted values and for a quote that is never closed, which then stays in the
    // value. The space is required: "a#b # note" gives "a#b".
    if (const auto hash = raw.find(" #"); hash != std::string_view::npos) {
        raw = raw.substr(0, hash);
    }
    return std::string(trim(raw));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parseDotenv(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        // Trimming also removes the carriage return of Windows line ends.
        auto line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.substr(0, 7) == "export ") {
            line = trim(line.substr(7));
        }
        const auto sep = line.find_first_of("=:");
        if (sep == std::string_view::npos) {
            continue;
        }
        const auto key = trim(line.substr(0, sep));
        if (!validKey(key)) {
            continue;
        }
        // Duplicate keys are all kept, in file order.
        out.emplace_back(std::string(key), parseValue(line.substr(sep + 1)));
    }
    return out;
}

std::size_t loadDotenv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return 0;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::size_t set = 0;
    // With a duplicate key the first entry wins, because the second finds the variable already
    // set. A variable that exists but is empty also counts as set.
    for (const auto& [key, value] : parseDotenv(text.str())) {
        // overwrite = 0: variables already in the environment win.
        if (std::getenv(key.c_str()) == nullptr &&           // NOLINT(concurrency-mt-unsafe)
            ::setenv(key.c_str(), value.c_str(), 0) == 0) {  // NOLINT(concurrency-mt-unsafe): start-up only
            ++set;
        }
    }
    return set;
}

}  // namespace virelant::services
