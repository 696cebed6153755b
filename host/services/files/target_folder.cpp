/*
 * Covers both ends of a save: targetFolder checks the folder before anything is created in it, and
 * placeUnique later moves the finished TempFile to its name. Callers pass on the cleaned path that
 * targetFolder returns, so the temporary file and its final name share one folder.
 */
#include "host/services/files/target_folder.h"

#include <cerrno>

#include <sys/stat.h>

#include "host/services/files/file_names.h"
#include "host/services/text.h"

namespace virelant::services {

using webshell::Error;
using webshell::quote;

webshell::Result<std::string> targetFolder(std::string_view area, std::string_view directory) {
    const std::string prefix(area);
    const std::string folder = cleanPath(trimSpace(directory));
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        // Saved at once, since building the strings below may change errno.
        const int err = errno;
        const Error cause("stat " + folder + ": " + errnoText(err));
        return Error::wrap(prefix + "directory " + quote(folder) + " is not accessible: " + cause.message(),
                           cause);
    }
    if (!S_ISDIR(st.st_mode)) {
        return Error(prefix + quote(folder) + " is not a directory");
    }
    return folder;
}

webshell::Result<std::string> placeUnique(std::string_view area, TempFile& file, const std::string& folder,
                                          const std::string& name) {
    // The bound only guards against a folder that keeps filling up under us.
    constexpr int kPlacementAttempts = 1000;
    std::string target;
    // Starting as EEXIST lets the first pass run. Each pass asks uniquePath again, so a name lost
    // to another writer now counts as taken and the next number is tried; a different error ends
    // the loop.
    int err = EEXIST;
    for (int i = 0; i < kPlacementAttempts && err == EEXIST; ++i) {
        target = uniquePath(folder, name);
        err = file.placeAs(target);
    }
    if (err != 0) {
        const Error cause("rename " + file.path() + " " + target + ": " + errnoText(err));
        return Error::wrap(std::string(area) + "cannot save " + quote(target) + ": " + cause.message(),
                           cause);
    }
    return target;
}

}  // namespace virelant::services
