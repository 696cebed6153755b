#pragma once

#include <cstddef>

#include <httplib.h>

#include "devserver/http/cors.h"
#include "devserver/http/routes.h"

namespace devserver {

// Sets up httplib's server around the router: request threads, CORS before routing,
// one catch-all per method into the router, errors in the usual body, and one log line
// per request. `router` and `cors` must outlive the server.
void configure_http(httplib::Server& http, const Router& router, const CorsPolicy& cors, std::size_t threads);

}  // namespace devserver
