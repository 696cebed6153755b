/*
 * Copies a string one UTF-8 sequence at a time, putting the replacement where XML cannot hold what
 * was read. The decoder yields a length and a code point, the range test judges that code point,
 * and the loop then skips the whole sequence, or a single byte when decoding failed.
 */
#include "devserver/templates/xml_text.h"

#include <cstdint>

namespace devserver {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` and its code
// point; 0 when it is not one.
std::size_t sequence_at(std::string_view text, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    if (lead < 0x80U) {
        code = lead;
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2.
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        code = lead & 0x07U;
    } else {
        return 0;
    }
    if (length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0U) != 0x80U) {
            return 0;
        }
        code = (code << 6U) | (next & 0x3FU);
    }
    // E0 80 80 decodes to 0, which fits in one byte, so the sequence is refused.
    const bool overlong = (length == 3 && code < 0x800U) || (length == 4 && code < 0x10000U);
    return overlong || code > 0x10FFFFU ? 0 : length;
}

// Surrogates (0xD800 to 0xDFFF) pass the decoder as three bytes and are refused here.
bool xml_char(std::uint32_t code) {
    return code == 0x9U || code == 0xAU || code == 0xDU || (code >= 0x20U && code <= 0xD7FFU) ||
           (code >= 0xE000U && code <= 0xFFFDU) || (code >= 0x10000U && code <= 0x10FFFFU);
}

}  // namespace

std::string xml_text(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t code = 0;
        const auto length = sequence_at(text, code);
        if (length == 0) {
            out.push_back(replacement);
            text.remove_prefix(1);
            continue;
        }
        if (xml_char(code)) {
            out.append(text.substr(0, length));
        } else {
            out.push_back(replacement);
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace devserver
