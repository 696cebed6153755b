#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "devserver/common/result.h"
#include "devserver/shared/options.h"

namespace devserver {

// True for addresses only this machine reaches: 127.0.0.0/8, ::1 and "localhost".
bool is_loopback(const std::string& host);

// Parses argv; `--help` comes back as a failure whose message is the usage text.
Result<Options> parse_options(int argc, const char* const* argv);

std::string usage_text();

// $XDG_DATA_HOME/virelant-devserver, else ~/.local/share/virelant-devserver.
std::string default_data_dir();

}  // namespace devserver
