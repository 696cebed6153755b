#include "devserver/common/log.h"

#include <memory>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "devserver/common/log_text.h"

namespace devserver {

namespace {

// The message, escaped: request paths, file names and other outside text reach log
// lines, and none of it may end a line or begin a forged one.
class EscapedMessage final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm& /*time*/,
                spdlog::memory_buf_t& dest) override {
        const auto escaped = escape_log_text(std::string_view(msg.payload.data(), msg.payload.size()));
        dest.append(escaped.data(), escaped.data() + escaped.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<EscapedMessage>();
    }
};

std::shared_ptr<spdlog::logger> make_logger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("devserver", sink);
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    formatter->add_flag<EscapedMessage>('*').set_pattern("%Y-%m-%d %H:%M:%S.%e %l devserver: %*");
    logger->set_formatter(std::move(formatter));
    logger->flush_on(spdlog::level::info);
    return logger;
}

}  // namespace

spdlog::logger& log() {
    // Built on first use rather than registered by name, so in-process tests can start
    // many servers without clashing in spdlog's registry.
    static const std::shared_ptr<spdlog::logger> logger = make_logger();
    return *logger;
}

void set_quiet(bool quiet) {
    log().set_level(quiet ? spdlog::level::warn : spdlog::level::info);
}

}  // namespace devserver
