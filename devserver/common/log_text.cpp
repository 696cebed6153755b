/*
 * Escapes a message in one pass over its bytes, looking up to two bytes ahead to recognise the
 * UTF-8 forms of the C1 controls and of the line and paragraph separators. Bytes that need no
 * escape, malformed UTF-8 included, are copied as they are.
 */
#include "devserver/common/log_text.h"

namespace devserver {

namespace {

// `prefix` then `digits` lower-case hexadecimal digits of `value`.
void append_hex(std::string& out, std::string_view prefix, unsigned value, int digits) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kDigits[(value >> static_cast<unsigned>(shift)) & 0xFU]);
    }
}

}  // namespace

std::string escape_log_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Past the end both read as 0, which is no continuation byte, so a sequence cut short
        // there is copied instead of matched.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0U;
        const auto after = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0U;
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20U || c == 0x7FU) {
            append_hex(out, "\\x", c, 2);
        } else if (c == 0xC2U && next >= 0x80U && next <= 0x9FU) {
            // U+0080..U+009F, NEL among them.
            append_hex(out, "\\u", next, 4);
            ++i;
        } else if (c == 0xE2U && next == 0x80U && (after == 0xA8U || after == 0xA9U)) {
            append_hex(out, "\\u", 0x2000U + (after - 0x80U), 4);
            i += 2;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace devserver
