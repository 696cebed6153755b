// Owning handles for libcurl objects and the few helpers every transfer uses.
#pragma once

#include <memory>
#include <string>

#include <curl/curl.h>

namespace virelant::services {

struct EasyDeleter {
    void operator()(CURL* h) const noexcept { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const noexcept { curl_multi_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};
struct UrlDeleter {
    void operator()(CURLU* u) const noexcept { curl_url_cleanup(u); }
};

using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

// Initialises libcurl once for the process. Every entry point calls it first,
// so no caller has to remember global set-up before starting threads.
void ensureCurlReady();

// A new easy handle with the settings every transfer of the host shares:
// only http and https (redirects included), no signals (we run on many
// threads) and the error buffer attached. Null when libcurl is out of memory.
EasyPtr newEasy(char* errorBuffer);
// The same settings on a handle that exists already (after curl_easy_reset).
void applySharedSettings(CURL* h, char* errorBuffer);

// Appends one header line; false when libcurl is out of memory.
bool appendHeader(SlistPtr& list, const std::string& line);

// libcurl's own wording for a failed transfer: the detailed text of the error
// buffer when there is one, else the generic text of the code. A scheme
// refused on a redirect reads `unsupported protocol scheme "file"`, as when
// the URL is refused before anything is sent.
std::string curlErrorText(CURLcode code, const char* errorBuffer);

}  // namespace virelant::services
