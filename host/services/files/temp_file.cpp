#include "host/services/files/temp_file.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>  // renameat2
#include <cstring>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace virelant::services {
namespace {

std::uint32_t randomNumber() {
    thread_local std::mt19937 engine{std::random_device{}()};
    return static_cast<std::uint32_t>(engine());
}

// Moves `from` to `to` only when `to` does not exist. renameat2 does it in one
// step; file systems without it (some network and FUSE ones) get a hard link
// (which also fails when the name exists), and those without hard links a
// placeholder created exclusively, which the rename then replaces: it is ours,
// so nobody else's file is lost.
int moveNoReplace(const std::string& from, const std::string& to) noexcept {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
        return err;
    }
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    err = errno;
    if (err != EPERM && err != ENOTSUP && err != EXDEV) {
        return err;
    }
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        err = errno;
        ::unlink(to.c_str());
        return err;
    }
    return 0;
}

}  // namespace

std::string errnoText(int err) {
    std::array<char, 256> buffer{};
    std::string text = ::strerror_r(err, buffer.data(), buffer.size());  // the GNU form returns the text
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

webshell::Result<TempFile> TempFile::create(const std::string& folder) {
    constexpr int kAttempts = 10000;
    int err = EEXIST;
    std::string path;
    for (int i = 0; i < kAttempts && err == EEXIST; ++i) {
        path = folder + "/" + std::string(kTempFilePrefix) + std::to_string(randomNumber());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return TempFile(std::move(path), fd);
        }
        err = errno;
    }
    return webshell::Error("open " + path + ": " + errnoText(err));
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), placed_(other.placed_), error_(std::move(other.error_)) {
    other.fd_ = -1;
    other.placed_ = true;  // the moved-from object owns nothing to delete
}

TempFile::~TempFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!placed_) {
        ::unlink(path_.c_str());
    }
}

bool TempFile::write(const char* data, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            try {
                error_ = "write " + path_ + ": " + errnoText(err);
            } catch (...) {
                error_.clear();
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TempFile::close() noexcept {
    if (fd_ < 0) {
        return true;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        try {
            error_ = "close " + path_ + ": " + errnoText(err);
        } catch (...) {
            error_.clear();
        }
        return false;
    }
    return true;
}

int TempFile::placeAs(const std::string& target) noexcept {
    const int err = moveNoReplace(path_, target);
    if (err == 0) {
        placed_ = true;
    }
    return err;
}

}  // namespace virelant::services
