#include "host/services/http/http_url.h"

#include <curl/curl.h>

#include "webshell/net/curl_handles.h"

namespace virelant::services {

std::optional<UrlProblem> checkHttpUrl(const std::string& url) {
    webshell::net::ensureCurlReady();
    webshell::net::UrlPtr parsed(curl_url());
    if (!parsed) {
        return UrlProblem{webshell::Error("parse " + webshell::quote(urlForLog(url)) + ": out of memory"),
                          true};
    }
    // Any scheme parses, so that a file:// URL is refused for its scheme
    // rather than reported as malformed.
    const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) {
        return UrlProblem{
            webshell::Error("parse " + webshell::quote(urlForLog(url)) + ": " + curl_url_strerror(rc)), true};
    }
    char* scheme = nullptr;
    std::string name;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme != nullptr) {
        name = scheme;
        curl_free(scheme);
    }
    if (name != "http" && name != "https") {
        return UrlProblem{webshell::Error("unsupported protocol scheme " + webshell::quote(name)), false};
    }
    return std::nullopt;
}

std::string urlForLog(std::string_view url) {
    const auto cut = url.find_first_of("?#");
    std::string out(url.substr(0, cut));
    const auto sep = out.find("://");
    const auto authorityStart = sep == std::string::npos ? 0 : sep + 3;
    const auto authorityEnd = out.find('/', authorityStart);
    const auto at = out.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
    if (sep != std::string::npos && at != std::string::npos && at >= authorityStart) {
        out.erase(authorityStart, at + 1 - authorityStart);
    }
    return out;
}

}  // namespace virelant::services
