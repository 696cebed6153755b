// Turns the lines of a text/event-stream body into events.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace virelant::services {

// Receives an event's name (empty when the block named none) and its data.
using SseEventHandler = std::function<void(const std::string& name, const std::string& data)>;

class SseLineParser {
public:
    explicit SseLineParser(SseEventHandler onEvent) : onEvent_(std::move(onEvent)) {}

    // One line as read, with or without its line break. Comments (":") and
    // fields other than "event:" and "data:" are ignored; a blank line ends a
    // block and delivers it when it holds data. A block without data keeps
    // its event name for the next one.
    void feed(std::string_view line);

private:
    SseEventHandler onEvent_;
    std::string name_;
    std::vector<std::string> data_;
};

}  // namespace virelant::services
