#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// Milliseconds since the Unix epoch, the unit every stored time uses.
std::int64_t now_ms();

// "2025-03-01T10:00:05.000Z": ISO 8601 in UTC with milliseconds, the form the
// client parses and sends back as a cursor. Fixed width, so texts sort like times.
std::string iso_from_ms(std::int64_t ms);

// Accepts "YYYY-MM-DDTHH:MM:SS" with optional fraction and "Z" or "+HH:MM"/"-HH:MM".
std::optional<std::int64_t> ms_from_iso(std::string_view text);

}  // namespace devserver
