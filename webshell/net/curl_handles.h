// Owning handles for libcurl objects and the process-wide set-up every
// transfer needs first.
#pragma once

#include <memory>
#include <string>

#include <curl/curl.h>

namespace webshell::net {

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

// Appends one header line; false when libcurl is out of memory.
bool appendHeader(SlistPtr& list, const std::string& line);

}  // namespace webshell::net
