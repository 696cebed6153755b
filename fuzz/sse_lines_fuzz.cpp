// Any bytes as an event-stream body, fed line by line as the stream reader does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/services/sse/sse_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::size_t delivered = 0;
    virelant::services::SseLineParser parser([&](const std::string& name, const std::string& payload) {
        // An event's name and data come from within the body.
        if (name.size() > body.size() || payload.size() > body.size()) {
            __builtin_trap();
        }
        ++delivered;
    });
    std::size_t start = 0;
    while (start < body.size()) {
        auto end = body.find('\n', start);
        end = end == std::string_view::npos ? body.size() : end + 1;
        parser.feed(body.substr(start, end - start));
        start = end;
    }
    parser.feed("\n");
    if (delivered > body.size()) {
        __builtin_trap();
    }
    return 0;
}
