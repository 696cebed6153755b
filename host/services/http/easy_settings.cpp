#include "host/services/http/easy_settings.h"

namespace virelant::services {

webshell::net::EasyPtr newEasy(char* errorBuffer) {
    webshell::net::ensureCurlReady();
    webshell::net::EasyPtr easy(curl_easy_init());
    if (easy) {
        applySharedSettings(easy.get(), errorBuffer);
    }
    return easy;
}

void applySharedSettings(CURL* h, char* errorBuffer) {
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    // A name lookup under way must not hold up a cancellation: let libcurl
    // leave the resolver thread to finish on its own instead of waiting for it.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    if (errorBuffer != nullptr) {
        errorBuffer[0] = '\0';
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    }
}

std::string curlErrorText(CURLcode code, const char* errorBuffer) {
    std::string text = errorBuffer != nullptr ? errorBuffer : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        // A redirect to a scheme we do not speak: word it like the refusal
        // of such a URL given directly ("Protocol "file" not supported ...").
        const auto open = text.find('"');
        const auto close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close != std::string::npos) {
            return "unsupported protocol scheme " + text.substr(open, close - open + 1);
        }
    }
    if (text.empty()) {
        text = curl_easy_strerror(code);
    }
    return text;
}

}  // namespace virelant::services
