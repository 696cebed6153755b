// An HTTP request sent on the page's behalf, free of the web view's
// cross-origin rules.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "host/dtos/http_request.h"
#include "webshell/context.h"
#include "webshell/error.h"

namespace virelant::services {

// One request, connection, redirects and body included, must end within this.
inline constexpr std::chrono::seconds kHttpRequestTimeLimit{30};

// Sends `method` (empty: GET) to `url`. "Content-Type: application/json" is
// set first; each of `headers` then sets its name in canonical form, so a
// caller's content type of any case replaces it and every name is sent once.
// The body is sent when not empty. Redirects are followed (http and https
// only). Any status is a normal result; the response headers come back under
// canonical names with repeated values joined by ", ". Failures carry
// libcurl's own wording; a URL that is not http or https fails with
// `unsupported protocol scheme "<scheme>"`. When `ctx` ends first the
// request is abandoned at once, connection and all, and fails with the
// context's error (is(err, webshell::kCanceled) at shutdown). Safe to call
// from many threads.
[[nodiscard]] webshell::Result<dtos::HttpResponseData> HttpRequest(
    const webshell::Context& ctx, const std::string& method, const std::string& url,
    const std::map<std::string, std::string>& headers, const std::string& body,
    std::chrono::milliseconds timeout = kHttpRequestTimeLimit);

}  // namespace virelant::services
