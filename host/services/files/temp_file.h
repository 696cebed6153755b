// The file a download is written to before it gets its real name. It lives in
// the target folder, so that placing it is a rename on one file system, and it
// deletes itself unless it was placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webshell/error.h"

namespace virelant::services {

// Name prefix of temporary download files; a random number follows.
inline constexpr std::string_view kTempFilePrefix = ".virelant-download-";

class TempFile {
public:
    // Creates a new, empty ".virelant-download-<random>" in `folder`.
    static webshell::Result<TempFile> create(const std::string& folder);

    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    [[nodiscard]] const std::string& path() const noexcept { return path_; }

    // Appends all of `data`. Makes no exception: it runs inside libcurl's
    // write callback. The error text is kept for error().
    bool write(const char* data, std::size_t size) noexcept;
    // Closes the file; false with error() set when closing fails.
    bool close() noexcept;
    [[nodiscard]] const std::string& error() const noexcept { return error_; }

    // Gives the closed file the name `target` without ever replacing an
    // existing entry. Returns 0 on success, EEXIST when the name is taken,
    // or the errno of another failure. After success the file is no longer
    // deleted by the destructor.
    int placeAs(const std::string& target) noexcept;

private:
    TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    int fd_ = -1;
    bool placed_ = false;
    std::string error_;
};

// The system's description of `err` in lower case ("no such file or
// directory"), as file errors are worded across the host.
[[nodiscard]] std::string errnoText(int err);

}  // namespace virelant::services
