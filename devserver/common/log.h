#pragma once

#include <spdlog/spdlog.h>

namespace devserver {

// The stand-in's one logger: standard error, local date and time first. Never give it
// tokens, passwords or signed URL queries.
spdlog::logger& log();

void set_quiet(bool quiet);

}  // namespace devserver
