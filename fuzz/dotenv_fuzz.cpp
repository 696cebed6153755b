// Any text as a .env file: every pair has a key, and parsing never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/services/dotenv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [key, value] : virelant::services::parseDotenv(text)) {
        if (key.empty() || key.find('\n') != std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
