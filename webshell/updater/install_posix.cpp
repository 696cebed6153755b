// The POSIX half of installing: files, modes, links and renames.
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "webshell/updater/install.h"

namespace webshell::updater {
namespace {

// Lowers every ASCII capital, so "Permission denied" is reported as "permission denied".
std::string errnoText(int err) {
    std::array<char, 256> buf{};
    // GNU strerror_r may return a static string instead of filling `buf`.
    const char* text = strerror_r(err, buf.data(), buf.size());
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

Error fileError(const std::string& what, const std::string& path, int err) {
    return Error("updater: " + what + " " + quote(path) + ": " + errnoText(err));
}

// The process's children, from every thread's list (a child belongs to the
// thread that started it).
std::vector<pid_t> childProcesses() {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "children");
        pid_t pid = 0;
        while (in >> pid) {
            children.push_back(pid);
        }
    }
    return children;
}

// Collects ended children until none is left (true) or the deadline passes.
bool collectChildren(std::chrono::steady_clock::time_point deadline, int& collected) {
    for (;;) {
        const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
        if (pid > 0) {
            ++collected;
            continue;
        }
        if (pid < 0 && errno == EINTR) {
            continue;
        }
        if (pid < 0) {
            return true;  // ECHILD: no child left
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int signalChildren(int signal) {
    int sent = 0;
    for (const pid_t pid : childProcesses()) {
        if (::kill(pid, signal) == 0) {
            ++sent;
        }
    }
    return sent;
}

}  // namespace

EndedChildren endChildProcesses(std::chrono::milliseconds grace) {
    EndedChildren ended;
    // The web view's helpers do not end on their own while this process
    // lives: those that already have are collected, the rest asked at once.
    if (collectChildren(std::chrono::steady_clock::now(), ended.collected)) {
        return ended;
    }
    ended.terminated = signalChildren(SIGTERM);
    if (collectChildren(std::chrono::steady_clock::now() + grace, ended.collected)) {
        return ended;
    }
    ended.killed = signalChildren(SIGKILL);
    for (;;) {
        const pid_t pid = ::waitpid(-1, nullptr, 0);
        if (pid > 0) {
            ++ended.collected;
        } else if (errno != EINTR) {
            return ended;
        }
    }
}

// For "/opt/app" this gives "/opt/app.previous", the folder "/opt" and the prefix
// "/opt/.app-update-". A bare "app" has no parent, so its folder becomes ".".
InstallPlan planInstall(const std::string& executablePath) {
    const std::filesystem::path exe(executablePath);
    const std::string name = exe.filename().string();
    std::string folder = exe.parent_path().string();
    if (folder.empty()) {
        folder = ".";
    }
    return InstallPlan{executablePath, executablePath + ".previous", folder,
                       (std::filesystem::path(folder) / ("." + name + "-update-")).string()};
}

Result<StagedFile> StagedFile::create(const InstallPlan& plan) {
    std::string templ = plan.tempPrefix + "XXXXXX";
    // mkostemp fills in the six X characters in place, so templ holds the real path afterwards.
    // O_CLOEXEC keeps child processes from inheriting the descriptor.
    const int fd = mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        return fileError("cannot write in", plan.folder, errno);
    }
    return StagedFile(std::move(templ), fd);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), installed_(other.installed_) {
    // Without these two lines both objects could close the same descriptor and remove the same
    // file.
    other.fd_ = -1;
    other.installed_ = true;  // the moved-from object owns nothing to remove
}

StagedFile::~StagedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!installed_ && !path_.empty()) {
        ::unlink(path_.c_str());
    }
}

bool StagedFile::write(const char* data, std::size_t size) const noexcept {
    while (size > 0) {
        // A write may take fewer bytes than asked, so the loop moves on by what was taken. On
        // failure, part of the data may already be in the file.
        const auto n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> StagedFile::finish() noexcept {
    // An already closed file counts as success, so install() may follow an earlier finish(); a
    // failure must therefore be acted on when it is first returned.
    if (fd_ < 0) {
        return std::nullopt;
    }
    const int synced = ::fsync(fd_);
    // Saved now because close() may overwrite errno. The file is closed even when the sync failed,
    // so the descriptor does not leak.
    const int syncErr = errno;
    const int closed = ::close(fd_);
    fd_ = -1;
    if (synced != 0) {
        return errnoText(syncErr);
    }
    if (closed != 0) {
        return errnoText(errno);
    }
    return std::nullopt;
}

std::optional<Error> StagedFile::install(const InstallPlan& plan) {
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (auto err = finish()) {
        return Error("updater: cannot write the update: " + *err);
    }
    // The new file takes the old one's permissions (0755 when unknown).
    struct stat st {};
    // The mask drops the file type and keeps the mode bits. The owner's execute bit is added
    // below, so 0644 becomes 0744.
    const mode_t mode = ::stat(plan.target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
    if (::chmod(path_.c_str(), mode | S_IXUSR) != 0) {
        return fileError("cannot make executable", path_, errno);
    }
    // Keep what runs now: a hard link leaves the target in place until the
    // rename below replaces it in one step.
    if (::unlink(plan.previous.c_str()) != 0 && errno != ENOENT) {
        return fileError("cannot replace", plan.previous, errno);
    }
    // link() does not overwrite, hence the unlink above. A missing target leaves nothing to keep,
    // and the rename can still put the new file there.
    if (::link(plan.target.c_str(), plan.previous.c_str()) != 0 && errno != ENOENT) {
        return fileError("cannot keep", plan.target, errno);
    }
    // If this fails, the target is unchanged, but the older ".previous" is already gone and that
    // name now leads to the current executable.
    if (::rename(path_.c_str(), plan.target.c_str()) != 0) {
        return fileError("cannot replace", plan.target, errno);
    }
    // Set only after the rename, so every earlier return leaves the destructor to remove the
    // staged file.
    installed_ = true;
    return std::nullopt;
}

Result<std::string> runningExecutable() {
    std::error_code ec;
    // Linux answers with the path of the running file; once that file has been replaced, the link
    // no longer reads as the plain path, so this must run before install().
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return Error("updater: cannot find the running executable: " + ec.message());
    }
    return path.string();
}

}  // namespace webshell::updater
