// Follows the header lines libcurl hands over while it reads a response.
// Interim answers (1xx) and redirects that libcurl follows by itself also
// pass through here, so the header block of the final response is recognised
// at its blank line: from then on its status and fields are known, before any
// of its body arrives.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace virelant::services {

// "content-type" -> "Content-Type": the first letter and every letter after
// a "-" upper case, all others lower case.
[[nodiscard]] std::string canonicalHeaderName(std::string_view name);

class ResponseHeaders {
public:
    // `followsRedirects`: the transfer follows redirects by itself, so a 3xx
    // answer that names a Location is not the final one.
    explicit ResponseHeaders(bool followsRedirects) : followsRedirects_(followsRedirects) {}

    // One header line as libcurl delivers it (line break included).
    void feed(std::string_view line);

    [[nodiscard]] bool complete() const noexcept { return complete_; }
    [[nodiscard]] long status() const noexcept { return status_; }
    // Name and value of each field of the final response, in arrival order.
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& fields() const noexcept {
        return fields_;
    }

    // libcurl's header callback over a ResponseHeaders.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept;

private:
    bool followsRedirects_;
    bool complete_ = false;
    bool hasLocation_ = false;
    long status_ = 0;
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace virelant::services
