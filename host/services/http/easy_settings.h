// What every transfer of the host (requests, downloads, the event stream)
// shares on top of the shell's libcurl handles: one set of easy-handle
// settings and one wording of a failed transfer.
#pragma once

#include <string>

#include <curl/curl.h>

#include "webshell/net/curl_handles.h"

namespace virelant::services {

// A new easy handle with the settings every transfer of the host shares:
// only http and https (redirects included), no signals (we run on many
// threads), no wait for a name lookup when the transfer is cancelled, and the
// error buffer attached. Null when libcurl is out of memory.
webshell::net::EasyPtr newEasy(char* errorBuffer);
// The same settings on a handle that exists already (after curl_easy_reset).
void applySharedSettings(CURL* h, char* errorBuffer);

// libcurl's own wording for a failed transfer: the detailed text of the error
// buffer when there is one, else the generic text of the code. A scheme
// refused on a redirect reads `unsupported protocol scheme "file"`, as when
// the URL is refused before anything is sent.
std::string curlErrorText(CURLcode code, const char* errorBuffer);

}  // namespace virelant::services
