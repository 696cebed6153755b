#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace devserver {

// A raw deflate stream (as a zip entry holds it) with the CRC-32 and length of what it
// inflates to.
struct DeflatedText {
    std::string bytes;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

// Deflates `before`, then `unit` `count` times, then `after`, without reading the
// repeats: after the first copy each 258 bytes of them are one back-reference of a few
// bits, so a hundred thousand alike rows take a millisecond, not a pass over megabytes.
// A unit longer than deflate's 32 KB window is compressed as plain text instead.
DeflatedText deflate_repeated(std::string_view before, std::string_view unit, std::size_t count,
                              std::string_view after);

}  // namespace devserver
