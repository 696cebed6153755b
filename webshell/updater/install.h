// Putting a verified release in place of the running executable. The new
// file is written beside the executable (same file system, so placing it is
// one atomic rename) and the executable it replaces is kept as
// "<name>.previous", so a release that fails to start can be rolled back by
// hand.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "webshell/error.h"

namespace webshell::updater {

struct InstallPlan {
    std::string target;      // the installed executable, replaced last
    std::string previous;    // where the replaced executable is kept
    std::string folder;      // where the download is written
    std::string tempPrefix;  // the download's hidden name, a random tail follows
};

[[nodiscard]] InstallPlan planInstall(const std::string& executablePath);

// A new, empty, private file "<tempPrefix>XXXXXX" in the plan's folder that
// removes itself unless it was installed.
class StagedFile {
public:
    static Result<StagedFile> create(const InstallPlan& plan);
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    // Appends all of `data`; makes no exception (it runs in a C callback).
    bool write(const char* data, std::size_t size) const noexcept;
    // Flushes to disk and closes; the error text when that fails.
    [[nodiscard]] std::optional<std::string> finish() noexcept;

    // Makes the file executable, keeps the current target as `previous`
    // (a hard link, so the target never disappears) and renames the file
    // over the target. On failure the target is untouched and the file gone.
    [[nodiscard]] std::optional<Error> install(const InstallPlan& plan);

private:
    StagedFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    int fd_ = -1;
    bool installed_ = false;
};

// The path of the running executable, resolved once at start-up (before an
// update renames anything).
[[nodiscard]] Result<std::string> runningExecutable();

// What ending the child processes took. Children collected elsewhere (GLib
// watches those it started) are not counted.
struct EndedChildren {
    int collected = 0;   // child processes collected here
    int terminated = 0;  // sent SIGTERM
    int killed = 0;      // still there after the grace, sent SIGKILL
};

// Before this process becomes a new image: collects the child processes that
// have ended, asks the others to end (SIGTERM; the web view's helpers would
// not end on their own while this process lives), kills those left after
// `grace` and collects them all. A child not collected here would stay a
// zombie under the new image, which never waits for it.
EndedChildren endChildProcesses(std::chrono::milliseconds grace);

}  // namespace webshell::updater
