/*
 * Turns the text of a JSON release feed into Release values and picks the one to update to.
 * parseFeed checks the document and runs parseRelease on each list entry, which runs parseArtifact
 * on each platform. The first error travels straight back up, so a partial list never comes out.
 * newestUpdate then works on the parsed list alone. No state is shared: the channel, platform and
 * http rules arrive through FeedRules.
 */
#include "webshell/updater/feed.h"

#include <nlohmann/json.hpp>

namespace webshell::updater {
namespace {

using Json = nlohmann::json;

Error invalid(const std::string& why) {
    return Error("updater: invalid feed: " + why);
}

// Changes ASCII letters only, whatever the locale; other bytes pass unchanged.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Expects a lower-case host without a port, with the brackets kept around an IPv6 address, as
// urlAllowed prepares it.
bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") {
        return true;
    }
    if (!host.starts_with("127.")) {
        return false;
    }
    int dots = 0;
    for (const char c : host) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return dots == 3;
}

// Text of a required string member, or none.
const std::string* stringMember(const Json& obj, const char* key) {
    const auto it = obj.find(key);
    // A member of the wrong type looks the same as a missing one. The pointer leads into obj and
    // is valid only as long as obj is.
    return it != obj.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

Result<Artifact> parseArtifact(const Json& entry, const std::string& where, const FeedRules& rules) {
    if (!entry.is_object()) {
        return invalid(where + " is not an object");
    }
    const auto* url = stringMember(entry, "url");
    if (url == nullptr || !urlAllowed(*url, rules.allowLoopbackHttp)) {
        return invalid(where + ".url must be an https address");
    }
    const auto size = entry.find("size");
    // The parser stores non-negative whole numbers as unsigned, so -5, 12.0 and "12" all fail the
    // type test, and 0 fails the last one.
    if (size == entry.end() || !size->is_number_unsigned() || size->get<std::uint64_t>() == 0) {
        return invalid(where + ".size must be a positive whole number");
    }
    const auto* sig = stringMember(entry, "signature");
    const auto signature = sig != nullptr ? parseSignatureBase64(*sig) : std::nullopt;
    if (!signature) {
        return invalid(where + ".signature must be a base64 Ed25519 signature");
    }
    return Artifact{*url, size->get<std::uint64_t>(), *signature};
}

Result<Release> parseRelease(const Json& entry, std::size_t index, const FeedRules& rules) {
    const std::string where = "releases[" + std::to_string(index) + "]";
    if (!entry.is_object()) {
        return invalid(where + " is not an object");
    }
    const auto* version = stringMember(entry, "version");
    const auto parsed = version != nullptr ? parseVersion(*version) : std::nullopt;
    if (!parsed) {
        return invalid(where + ".version is not a semantic version");
    }
    Release release{*version, *parsed, {}, {}, std::nullopt};
    // A null notes member counts as absent; any other non-text value refuses the feed.
    if (const auto notes = entry.find("notes"); notes != entry.end() && !notes->is_null()) {
        if (!notes->is_string()) {
            return invalid(where + ".notes must be text");
        }
        release.notes = notes->get<std::string>();
    }
    // Looser than notes: a date that is not text is skipped, and the text is not checked to be a
    // date.
    if (const auto* date = stringMember(entry, "pub_date")) {
        release.pubDate = *date;
    }
    const auto platforms = entry.find("platforms");
    if (platforms == entry.end() || !platforms->is_object()) {
        return invalid(where + ".platforms must be an object");
    }
    // Entries for other platforms are checked as well, so one bad signature for any platform
    // refuses the whole feed.
    for (const auto& [key, value] : platforms->items()) {
        std::string entryName = where;
        entryName.append(".platforms.").append(key);
        auto artifact = parseArtifact(value, entryName, rules);
        if (!artifact.ok()) {
            return artifact.error();
        }
        // With no match the artifact stays empty, and newestUpdate passes over the release.
        if (key == rules.platform) {
            release.artifact = std::move(artifact).value();
        }
    }
    return release;
}

}  // namespace

bool urlAllowed(std::string_view url, bool allowLoopbackHttp) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return false;
    }
    const std::string name = lower(url.substr(0, scheme));
    auto rest = url.substr(scheme + 3);
    auto host = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = host.rfind('@'); at != std::string_view::npos) {
        host = host.substr(at + 1);
    }
    // An IPv6 address holds colons itself, so the cut is at the bracket: "[::1]:8080" gives
    // "[::1]". Without a closing bracket, npos + 1 wraps to 0 and the empty host is refused below.
    if (host.starts_with('[')) {
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) {
        return false;
    }
    if (name == "https") {
        return true;
    }
    return name == "http" && allowLoopbackHttp && isLoopbackHost(lower(host));
}

Result<std::vector<Release>> parseFeed(std::string_view text, const FeedRules& rules) {
    // The false turns parse exceptions off; bad text gives a discarded value instead.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        return invalid("not JSON");
    }
    if (!doc.is_object()) {
        return invalid("not an object");
    }
    // The channel is optional: a feed that names none is accepted for any channel.
    if (const auto channel = doc.find("channel"); channel != doc.end()) {
        if (!channel->is_string() || channel->get<std::string>() != rules.channel) {
            return invalid("channel is not \"" + rules.channel + "\"");
        }
    }
    const auto list = doc.find("releases");
    if (list == doc.end() || !list->is_array()) {
        return invalid("releases must be a list");
    }
    std::vector<Release> releases;
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto release = parseRelease((*list)[i], i, rules);
        if (!release.ok()) {
            return release.error();
        }
        releases.push_back(std::move(release).value());
    }
    return releases;
}

std::optional<Release> newestUpdate(const std::vector<Release>& releases, const Version& running) {
    const Release* best = nullptr;
    for (const auto& r : releases) {
        if (!r.artifact || compareVersions(r.parsed, running) <= 0) {
            continue;
        }
        // List order does not matter, except that the strict comparison keeps the earlier of two
        // equal versions.
        if (best == nullptr || compareVersions(r.parsed, best->parsed) > 0) {
            best = &r;
        }
    }
    return best != nullptr ? std::optional<Release>(*best) : std::nullopt;
}

std::string currentPlatform() {
#if defined(__x86_64__)
    constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
    constexpr std::string_view kArch = "aarch64";
#else
    constexpr std::string_view kArch = "unknown";
#endif
#if defined(__linux__)
    constexpr std::string_view kOs = "linux";
#elif defined(_WIN32)
    constexpr std::string_view kOs = "windows";
#elif defined(__APPLE__)
    constexpr std::string_view kOs = "darwin";
#else
    constexpr std::string_view kOs = "unknown";
#endif
    // The system comes first, and the result must match a key under "platforms" exactly, case
    // included.
    return std::string(kOs) + "-" + std::string(kArch);
}

}  // namespace webshell::updater
