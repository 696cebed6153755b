/*
 * Reads and rewrites UTF-8 text held as plain bytes. decode() is the strict reader: valid_utf8()
 * stops at the first byte it refuses, and the string forms of lower(), upper() and fold() go
 * through it by way of mapped(), which encodes changed characters again with append_utf8().
 * length(), prefix() and cut_bytes() do not decode; they find where characters start by passing
 * over continuation bytes, so on malformed text their count can differ from one made with
 * decode().
 */
#include "devserver/common/text.h"

namespace devserver::text {

namespace {

// Continuation bytes have the form 10xxxxxx, so the top two bits tell them from ASCII and from
// lead bytes.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// The range from '\t' to '\r' also takes in line feed, vertical tab and form feed. Unlike
// std::isspace, the answer does not depend on the locale.
bool ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The folded letter of an accented Latin-1 vowel, "ç" or "Ñ"; 0 for anything else.
char32_t folded_letter(char32_t value) {
    // Capitals are listed beside the small letters because fold() itself lowers only A to Z. A
    // small "ñ" needs no case: the 0 it gets makes fold() keep it.
    switch (value) {
        case U'á':
        case U'à':
        case U'ä':
        case U'â':
        case U'Á':
        case U'À':
        case U'Ä':
        case U'Â':
            return U'a';
        case U'é':
        case U'è':
        case U'ë':
        case U'ê':
        case U'É':
        case U'È':
        case U'Ë':
        case U'Ê':
            return U'e';
        case U'í':
        case U'ì':
        case U'ï':
        case U'î':
        case U'Í':
        case U'Ì':
        case U'Ï':
        case U'Î':
            return U'i';
        case U'ó':
        case U'ò':
        case U'ö':
        case U'ô':
        case U'Ó':
        case U'Ò':
        case U'Ö':
        case U'Ô':
            return U'o';
        case U'ú':
        case U'ù':
        case U'ü':
        case U'û':
        case U'Ú':
        case U'Ù':
        case U'Ü':
        case U'Û':
            return U'u';
        case U'ç':
        case U'Ç':
            return U'c';
        case U'Ñ':
            return U'ñ';
        default:
            return 0;
    }
}

// `map` gets one code point and returns its replacement, or the same value to keep the character's
// bytes.
template <class Map>
std::string mapped(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto cp = decode(text, at);
        if (const char32_t changed = map(cp.value); changed != cp.value) {
            append_utf8(out, changed);
        } else {
            // As written: a bad byte stays the byte it was.
            out.append(text.substr(at, cp.size));
        }
        at += cp.size;
    }
    return out;
}

}  // namespace

// The lead byte gives the length and the top bits, and each continuation byte adds six more. For
// E2 82 AC the value goes 0x2, 0x82, 0x20AC, which is "€" with size 3.
CodePoint decode(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t size = 1;
    char32_t value = byte;
    if (byte >= 0xF0 && byte < 0xF8) {
        size = 4;
        value = byte & 0x07U;
    } else if (byte >= 0xE0 && byte < 0xF0) {
        size = 3;
        value = byte & 0x0FU;
    } else if (byte >= 0xC0 && byte < 0xE0) {
        size = 2;
        value = byte & 0x1FU;
    } else {
        // Reached by ASCII, and also by a lone continuation byte or one from 0xF8 up;
        // is_stray_byte() tells those apart by their value.
        return {byte, 1};
    }
    // Checked before the loop, which would otherwise read past the end. Only the lead byte is used
    // up, so a scan goes on at the byte after it.
    if (at + size > text.size()) {
        return {byte, 1};
    }
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0U) != 0x80U) {
            return {byte, 1};
        }
        value = (value << 6U) | (next & 0x3FU);
    }
    // Only the shortest form of a character is valid: an over-long one ("\xC0\xA8" for
    // "(") would otherwise pass for the ASCII character it spells while a byte-wise scan
    // of the same text sees something else. Surrogates and values past U+10FFFF are no
    // characters either.
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by size: C0 A8 decodes to 0x28, below the 0x80 that two bytes must
    // reach, so C0 is returned alone.
    if (value < kShortest[size] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        return {byte, 1};
    }
    return {value, size};
}

bool valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto cp = decode(text, at);
        if (is_stray_byte(cp)) {
            return false;
        }
        at += cp.size;
    }
    return true;
}

// `value` must be a valid code point, as it is encoded without a check. U+00F1 takes the two-byte
// branch: 0xC0 | 0x03 and 0x80 | 0x31, the bytes C3 B1.
void append_utf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0U | (value >> 6U));
        out += static_cast<char>(0x80U | (value & 0x3FU));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0U | (value >> 12U));
        out += static_cast<char>(0x80U | ((value >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (value & 0x3FU));
    } else {
        out += static_cast<char>(0xF0U | (value >> 18U));
        out += static_cast<char>(0x80U | ((value >> 12U) & 0x3FU));
        out += static_cast<char>(0x80U | ((value >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (value & 0x3FU));
    }
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if (!continuation(c)) {
            ++count;
        }
    }
    return count;
}

std::string_view prefix(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!continuation(text[at])) {
            // The cut waits for the start of the character after the last one kept, so that one
            // keeps all its bytes: two characters of "año" end at byte 3, where the "o" starts.
            if (seen == count) {
                return text.substr(0, at);
            }
            ++seen;
        }
    }
    return text;
}

std::string_view cut_bytes(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) {
        return text;
    }
    std::size_t cut = max_bytes;
    // text[cut] is the first byte dropped; if it is a continuation byte, the cut would split a
    // character. "año" limited to 2 bytes steps back to 1 and gives "a".
    while (cut > 0 && continuation(text[cut])) {
        --cut;
    }
    return text.substr(0, cut);
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && ascii_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && ascii_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char32_t lower(char32_t value) {
    if (value >= 'A' && value <= 'Z') {
        return value + 32;
    }
    // Latin-1 capitals lie 32 below their small letters, with the multiplication sign, 0xD7, in
    // the middle of the range.
    if (value >= 0xC0 && value <= 0xDE && value != 0xD7) {
        return value + 32;
    }
    return value;
}

char32_t upper(char32_t value) {
    if (value >= 'a' && value <= 'z') {
        return value - 32;
    }
    // 0xF7 is the division sign. "ÿ", 0xFF, stays outside the range because its capital, U+0178,
    // is not 32 below it.
    if (value >= 0xE0 && value <= 0xFE && value != 0xF7) {
        return value - 32;
    }
    return value;
}

std::string lower(std::string_view text) {
    return mapped(text, [](char32_t value) { return lower(value); });
}

std::string upper(std::string_view text) {
    return mapped(text, [](char32_t value) { return upper(value); });
}

std::string fold(std::string_view text) {
    return mapped(text, [](char32_t value) -> char32_t {
        if (value >= 'A' && value <= 'Z') {
            return value + 32;
        }
        const char32_t letter = folded_letter(value);
        return letter != 0 ? letter : value;
    });
}

}  // namespace devserver::text
