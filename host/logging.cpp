/*
 * Installs a thread-safe logger as spdlog's default, so calls such as spdlog::error use it.
 */
#include "host/logging.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace virelant {

void setUpLogging(bool verbose) {
    // This registers the name, and spdlog throws if it is registered twice.
    auto logger = spdlog::stderr_logger_mt("virelant");
    logger->set_pattern("%Y/%m/%d %H:%M:%S %v", spdlog::pattern_time_type::local);
    logger->set_level(verbose ? spdlog::level::debug : spdlog::level::info);
    logger->flush_on(spdlog::level::info);
    spdlog::set_default_logger(logger);
}

}  // namespace virelant
