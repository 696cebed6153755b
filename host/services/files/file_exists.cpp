/*
 * Asks stat, which follows symbolic links, so a dangling link counts as absent.
 */
#include "host/services/files/file_exists.h"

#include <sys/stat.h>

namespace virelant::services {

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace virelant::services
