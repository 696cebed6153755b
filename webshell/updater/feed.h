// The release feed: one JSON document per channel.
//
//   {
//     "channel": "stable",
//     "releases": [
//       { "version": "0.1.1", "notes": "…", "pub_date": "2026-12-01T10:00:00Z",
//         "platforms": {
//           "linux-x86_64": { "url": "https://…/app-0.1.1", "size": 123456,
//                             "signature": "<base64 Ed25519 signature of the file>" } } } ]
//   }
//
// A document that breaks any rule is refused as a whole: a half-trusted feed
// is not something to pick a release from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/error.h"
#include "webshell/updater/signature.h"
#include "webshell/updater/version.h"

namespace webshell::updater {

struct Artifact {
    std::string url;
    std::uint64_t size = 0;
    Signature signature{};
};

struct Release {
    std::string version;  // as the feed writes it
    Version parsed;
    std::string notes;
    std::string pubDate;
    // This platform's file; none when the release has no build for it.
    std::optional<Artifact> artifact;
};

struct FeedRules {
    std::string channel;   // a document naming another channel is refused
    std::string platform;  // e.g. "linux-x86_64"
    bool allowLoopbackHttp = false;
};

// Parses a feed document; failures read "updater: invalid feed: ...".
[[nodiscard]] Result<std::vector<Release>> parseFeed(std::string_view text, const FeedRules& rules);

// The newest release with a file for this platform that is strictly newer
// than `running`; none when there is no such release.
[[nodiscard]] std::optional<Release> newestUpdate(const std::vector<Release>& releases,
                                                  const Version& running);

// The platform key of this build ("linux-x86_64", "linux-aarch64", ...).
[[nodiscard]] std::string currentPlatform();

// Whether the updater may fetch `url`: https always, plain http only to a
// loopback host (127.0.0.0/8, ::1, localhost) and only when allowed.
[[nodiscard]] bool urlAllowed(std::string_view url, bool allowLoopbackHttp);

}  // namespace webshell::updater
