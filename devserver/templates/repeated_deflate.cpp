#include "devserver/templates/repeated_deflate.h"

#include <algorithm>
#include <array>
#include <new>

#include <zlib.h>

namespace devserver {

namespace {

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kMinMatch = 3;

// Base and extra bits of the length symbols 257..285 and of the distance codes 0..29.
constexpr std::array<unsigned, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<unsigned, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<unsigned, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<unsigned, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate's bits, least significant first; Huffman codes go most significant bit first.
class BitWriter {
public:
    void bits(std::uint32_t value, unsigned count) {
        pending_ |= static_cast<std::uint64_t>(value) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            out_.push_back(static_cast<char>(pending_ & 0xFFU));
            pending_ >>= 8;
            filled_ -= 8;
        }
    }
    void code(std::uint32_t code, unsigned length) {
        std::uint32_t reversed = 0;
        for (unsigned i = 0; i < length; ++i) {
            reversed = (reversed << 1) | ((code >> i) & 1U);
        }
        bits(reversed, length);
    }
    std::string finish() {
        if (filled_ > 0) {
            out_.push_back(static_cast<char>(pending_ & 0xFFU));
        }
        return std::move(out_);
    }

private:
    std::string out_;
    std::uint64_t pending_ = 0;
    unsigned filled_ = 0;
};

// Symbols of the fixed Huffman code (RFC 1951, 3.2.6).
void symbol(BitWriter& out, unsigned value) {
    if (value <= 143) {
        out.code(0x30 + value, 8);
    } else if (value <= 255) {
        out.code(0x190 + value - 144, 9);
    } else if (value <= 279) {
        out.code(value - 256, 7);
    } else {
        out.code(0xC0 + value - 280, 8);
    }
}

void literals(BitWriter& out, std::string_view text) {
    for (const char c : text) {
        symbol(out, static_cast<unsigned char>(c));
    }
}

void match(BitWriter& out, std::size_t length, std::size_t distance) {
    std::size_t l = kLengthBase.size() - 1;
    while (kLengthBase[l] > length) {
        --l;
    }
    symbol(out, 257 + static_cast<unsigned>(l));
    out.bits(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    std::size_t d = kDistanceBase.size() - 1;
    while (kDistanceBase[d] > distance) {
        --d;
    }
    out.code(static_cast<std::uint32_t>(d), 5);
    out.bits(static_cast<std::uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// The CRC-32 of `unit` repeated `count` times, by doubling (zlib combines two CRCs
// without the bytes).
std::uint32_t repeated_crc(std::string_view unit, std::size_t count) {
    std::uint32_t result = 0;
    auto power = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(unit.data()), static_cast<uInt>(unit.size())));
    std::uint64_t power_length = unit.size();
    for (std::size_t left = count; left > 0; left >>= 1) {
        if ((left & 1U) != 0) {
            result = static_cast<std::uint32_t>(
                crc32_combine64(result, power, static_cast<z_off64_t>(power_length)));
        }
        power =
            static_cast<std::uint32_t>(crc32_combine64(power, power, static_cast<z_off64_t>(power_length)));
        power_length *= 2;
    }
    return result;
}

std::uint32_t crc_of(std::uint32_t crc, std::string_view text) {
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// zlib over the whole text, for a unit too long to reach back to.
std::string deflate_plainly(std::string_view before, std::string_view unit, std::size_t count,
                            std::string_view after) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    std::string out;
    std::array<char, 65536> buffer{};
    const auto feed = [&](std::string_view text, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(before, Z_NO_FLUSH);
    for (std::size_t i = 0; i < count; ++i) {
        feed(unit, Z_NO_FLUSH);
    }
    feed(after, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

}  // namespace

DeflatedText deflate_repeated(std::string_view before, std::string_view unit, std::size_t count,
                              std::string_view after) {
    DeflatedText result;
    result.size = before.size() + unit.size() * count + after.size();
    result.crc = crc_of(0, before);
    result.crc = static_cast<std::uint32_t>(
        crc32_combine64(result.crc, repeated_crc(unit, count), static_cast<z_off64_t>(unit.size() * count)));
    result.crc = crc_of(result.crc, after);
    if (unit.size() > kWindow) {
        result.bytes = deflate_plainly(before, unit, count, after);
        return result;
    }

    // One final block of the fixed code: the text around as literals, the first copy
    // too, then every further copy read back from one unit behind.
    BitWriter out;
    out.bits(1, 1);  // final block
    out.bits(1, 2);  // fixed Huffman code
    literals(out, before);
    if (count > 0) {
        literals(out, unit);
    }
    std::size_t left = count > 1 ? unit.size() * (count - 1) : 0;
    while (left > 0) {
        std::size_t length = std::min(left, kMaxMatch);
        // The last piece is too short for a match: the one before gives up a few bytes.
        if (left > kMaxMatch && left - kMaxMatch < kMinMatch) {
            length = left - kMinMatch;
        }
        if (length < kMinMatch) {
            // Only a run shorter than a match in all: its bytes as they are.
            for (std::size_t i = 0; i < left; ++i) {
                symbol(out, static_cast<unsigned char>(
                                unit[(i + unit.size() - left % unit.size()) % unit.size()]));
            }
            break;
        }
        match(out, length, unit.size());
        left -= length;
    }
    literals(out, after);
    symbol(out, 256);  // end of block
    result.bytes = out.finish();
    return result;
}

}  // namespace devserver
