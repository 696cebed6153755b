#include "webshell/net/curl_handles.h"

#include <mutex>

namespace webshell::net {

void ensureCurlReady() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool appendHeader(SlistPtr& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) {
        return false;
    }
    // curl_slist_append returns the head, which only changes for the first entry.
    static_cast<void>(list.release());
    list.reset(grown);
    return true;
}

}  // namespace webshell::net
