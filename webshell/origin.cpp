/*
 * Accepts a URI only when the app origin is followed by nothing or '/'.
 */
#include "webshell/origin.h"

namespace webshell {

bool isAppUri(std::string_view uri) {
    if (!uri.starts_with(kAppOrigin)) {
        return false;
    }
    const std::string_view rest = uri.substr(kAppOrigin.size());
    return rest.empty() || rest.front() == '/';
}

}  // namespace webshell
