#include "host/services/http/response_headers.h"

#include <cctype>
#include <charconv>

#include "host/services/text.h"

namespace virelant::services {

std::string canonicalHeaderName(std::string_view name) {
    std::string out(name);
    bool upper = true;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
        upper = c == '-';
    }
    return out;
}

void ResponseHeaders::feed(std::string_view line) {
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer starts: forget any interim one before it. Trailers of
        // the final answer never start like this, so they cannot reset it.
        if (complete_) {
            return;
        }
        fields_.clear();
        hasLocation_ = false;
        status_ = 0;
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            const std::string_view code = trimSpace(line.substr(space + 1)).substr(0, 3);
            std::from_chars(code.data(), code.data() + code.size(), status_);
        }
        return;
    }
    if (complete_) {
        return;  // trailers after the body
    }
    const std::string_view content = trimRight(line, "\r\n");
    if (content.empty()) {
        const bool interim = status_ < 200;
        const bool followed = followsRedirects_ && status_ >= 300 && status_ < 400 && hasLocation_;
        complete_ = !interim && !followed;
        return;
    }
    if ((content.front() == ' ' || content.front() == '\t') && !fields_.empty()) {
        // An obsolete folded continuation of the previous field.
        auto& value = fields_.back().second;
        value += ' ';
        value += trimSpace(content);
        return;
    }
    const auto colon = content.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    std::string name(trimSpace(content.substr(0, colon)));
    if (canonicalHeaderName(name) == "Location") {
        hasLocation_ = true;
    }
    fields_.emplace_back(std::move(name), std::string(trimSpace(content.substr(colon + 1))));
}

std::size_t ResponseHeaders::onHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    const std::size_t bytes = size * count;
    try {
        static_cast<ResponseHeaders*>(self)->feed(std::string_view(data, bytes));
    } catch (...) {
        return 0;  // out of memory: libcurl ends the transfer with an error
    }
    return bytes;
}

}  // namespace virelant::services
