// A deflate stream written by hand around a repeated unit: zlib inflates it to the text
// it stands for, with the CRC-32 and length the zip entry records.
#include "devserver/templates/repeated_deflate.h"

#include <array>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

namespace devserver::testing {
namespace {

// Inflates a raw deflate stream; empty with `ok` false when zlib refuses it.
struct Inflated {
    std::string text;
    bool ok = false;
};

Inflated inflate_raw(const std::string& bytes) {
    z_stream stream{};
    Inflated result;
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return result;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::array<char, 65536> buffer{};
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&stream, Z_NO_FLUSH);
        result.text.append(buffer.data(), buffer.size() - stream.avail_out);
    }
    result.ok = status == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return result;
}

TEST(RepeatedDeflate, InflatesToTheTextWithItsCrcAndLength) {
    const std::string wide(40000, 'x');  // longer than the window a match may reach back
    const struct {
        std::string unit;
        std::size_t count;
    } cases[] = {
        {"<row><c/><c><f t=\"shared\" si=\"0\"/></c></row>", 100000},
        {"<row/>", 0},
        {"<row/>", 1},
        {"<row/>", 2},
        {"a", 2},  // shorter than any match
        {"ab", 2},
        {"abc", 87},  // 258 * 1 + 0 after the first copy
        {"abc", 88},  // ... + 3
        {"ab", 130},  // 258 + 0 ... and the pieces that cannot end in a match:
        {"ab", 131},  // 258 + 2
        {"a", 260},   // 258 + 1
        {std::string(32768, 'r') + "!", 3},
        {wide, 3},
        {"", 5},
    };
    for (const auto& c : cases) {
        const std::string before = "<?xml?><sheetData><row r=\"2\"/>";
        const std::string after = "</sheetData><dataValidations/>";
        std::string expected = before;
        for (std::size_t i = 0; i < c.count; ++i) {
            expected += c.unit;
        }
        expected += after;
        const auto deflated = deflate_repeated(before, c.unit, c.count, after);
        const auto inflated = inflate_raw(deflated.bytes);
        const auto label = std::to_string(c.unit.size()) + " bytes x " + std::to_string(c.count);
        ASSERT_TRUE(inflated.ok) << label;
        EXPECT_EQ(inflated.text.size(), expected.size()) << label;
        EXPECT_TRUE(inflated.text == expected) << label;
        EXPECT_EQ(deflated.size, expected.size()) << label;
        EXPECT_EQ(deflated.crc, crc32(0, reinterpret_cast<const Bytef*>(expected.data()),
                                      static_cast<uInt>(expected.size())))
            << label;
    }
}

TEST(RepeatedDeflate, AlikeRowsTakeAFewBitsEach) {
    const std::string row = "<row><c/><c/><c><f t=\"shared\" si=\"0\"/></c></row>";
    const auto deflated = deflate_repeated("", row, 100000, "");
    // 4.5 MB of rows; each 258 bytes are one back-reference of under 3 bytes.
    EXPECT_LT(deflated.bytes.size(), row.size() * 100000 / 80);
}

}  // namespace
}  // namespace devserver::testing
