#include "host/services/sse/sse_parser.h"

#include "host/services/text.h"

namespace virelant::services {

void SseLineParser::feed(std::string_view line) {
    line = trimRight(line, "\r\n");
    if (line.empty()) {
        if (data_.empty()) {
            return;
        }
        std::string data;
        for (std::size_t i = 0; i < data_.size(); ++i) {
            if (i > 0) {
                data += '\n';
            }
            data += data_[i];
        }
        const std::string name = std::move(name_);
        name_.clear();
        data_.clear();
        if (onEvent_) {
            onEvent_(name, data);
        }
        return;
    }
    if (line.front() == ':') {
        return;
    }
    constexpr std::string_view kEvent = "event:";
    constexpr std::string_view kData = "data:";
    if (line.substr(0, kEvent.size()) == kEvent) {
        name_ = std::string(trimSpace(line.substr(kEvent.size())));
    } else if (line.substr(0, kData.size()) == kData) {
        data_.emplace_back(trimSpace(line.substr(kData.size())));
    }
}

}  // namespace virelant::services
