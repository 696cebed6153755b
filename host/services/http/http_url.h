// What the host's HTTP operations accept as a URL, and how a URL may appear in
// a log line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "webshell/error.h"

namespace virelant::services {

// Parses `url` as a request builder does. A URL that cannot be parsed gives
// `parse "<url>": <reason>`; one that parses but is not http or https gives
// `unsupported protocol scheme "<scheme>"`, the transport's refusal, which
// callers word as a failed request. None when the URL can be used.
struct UrlProblem {
    webshell::Error error;
    bool unparsable = false;  // true: the builder's error; false: the scheme's refusal
};
[[nodiscard]] std::optional<UrlProblem> checkHttpUrl(const std::string& url);

// The URL without credentials, query or fragment: signed URLs carry their
// signature in the query and some carry a user and password, and neither may
// reach a log line or an error that the page may print.
[[nodiscard]] std::string urlForLog(std::string_view url);

}  // namespace virelant::services
