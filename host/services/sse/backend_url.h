#pragma once

#include <string>
#include <string_view>

namespace virelant::services {

// Where the backend is when neither the page nor BACKEND_URL says otherwise:
// the local stand-in's address.
inline constexpr std::string_view kLocalBackendURL = "http://localhost:3000";

// The page's base URL without surrounding white space and trailing "/"; when
// nothing is left, BACKEND_URL from the environment (".env" may set it) as it
// is; else kLocalBackendURL.
[[nodiscard]] std::string backendURL(std::string_view base);

}  // namespace virelant::services
