#include "devserver/common/log.h"

#include <memory>

#include <spdlog/sinks/stdout_sinks.h>

namespace devserver {

namespace {

std::shared_ptr<spdlog::logger> make_logger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("devserver", sink);
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %l devserver: %v");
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
