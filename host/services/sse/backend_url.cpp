#include "host/services/sse/backend_url.h"

#include <cstdlib>

#include "host/services/text.h"

namespace virelant::services {

std::string backendURL(std::string_view base) {
    const std::string_view trimmed = trimRight(trimSpace(base), "/");
    if (!trimmed.empty()) {
        return std::string(trimmed);
    }
    const char* env = std::getenv("BACKEND_URL");  // NOLINT(concurrency-mt-unsafe): read-only use
    if (env != nullptr && *env != '\0') {
        return env;
    }
    return std::string(kLocalBackendURL);
}

}  // namespace virelant::services
