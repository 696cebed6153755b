/*
 * Normalises Spanish text for comparison and formats values for readers. fold reduces text to
 * lower-case letters without accents, digits and spaces, leaving other letters as their raw bytes,
 * and words splits that result. same_word and is_one_of expect words already folded this way and
 * compare them allowing for plurals. spanish_number, period_text and display_name go the other
 * way, from stored values to text for people, and share no state with the rest.
 */
#include "devserver/analysis/spanish_text.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace devserver::analysis {

namespace {

// The two-byte UTF-8 letters of Spanish (and a few neighbours) as their base letter.
char base_letter(unsigned char lead, unsigned char next) {
    // 0xC3 leads the accented letters of the Latin-1 range, and the second byte tells them apart.
    // Capital and small forms differ by 0x20 there (0x81 and 0xA1 for "Á" and "á"), so both are
    // listed. A result of 0 means no base letter is known.
    if (lead != 0xC3) {
        return 0;
    }
    switch (next) {
        case 0x81:
        case 0xA1:
        case 0x80:
        case 0xA0:
        case 0x84:
        case 0xA4:
        case 0x82:
        case 0xA2:
            return 'a';
        case 0x89:
        case 0xA9:
        case 0x88:
        case 0xA8:
        case 0x8B:
        case 0xAB:
        case 0x8A:
        case 0xAA:
            return 'e';
        case 0x8D:
        case 0xAD:
        case 0x8C:
        case 0xAC:
        case 0x8F:
        case 0xAF:
        case 0x8E:
        case 0xAE:
            return 'i';
        case 0x93:
        case 0xB3:
        case 0x92:
        case 0xB2:
        case 0x96:
        case 0xB6:
        case 0x94:
        case 0xB4:
            return 'o';
        case 0x9A:
        case 0xBA:
        case 0x99:
        case 0xB9:
        case 0x9C:
        case 0xBC:
        case 0x9B:
        case 0xBB:
            return 'u';
        case 0x91:
        case 0xB1:
            return 'n';
        case 0x87:
        case 0xA7:
            return 'c';
        default:
            return 0;
    }
}

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// `plural` is `singular` with the Spanish plural ending.
bool plural_of(std::string_view plural, std::string_view singular) {
    // Without this, a lone "s" or "es" would count as the plural of an empty word.
    if (singular.empty()) {
        return false;
    }
    if (plural.size() == singular.size() + 1 && ends_with(plural, "s") &&
        plural.substr(0, singular.size()) == singular) {
        return true;
    }
    if (plural.size() == singular.size() + 2 && ends_with(plural, "es") &&
        plural.substr(0, singular.size()) == singular) {
        return true;
    }
    // luz -> luces
    return ends_with(singular, "z") && ends_with(plural, "ces") && plural.size() == singular.size() + 2 &&
           plural.substr(0, singular.size() - 1) == singular.substr(0, singular.size() - 1);
}

constexpr std::array<std::string_view, 12> kMonths{"enero",      "febrero", "marzo",     "abril",
                                                   "mayo",       "junio",   "julio",     "agosto",
                                                   "septiembre", "octubre", "noviembre", "diciembre"};

}  // namespace

std::string fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') {
                out.push_back(static_cast<char>(c - 'A' + 'a'));
            } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                out.push_back(static_cast<char>(c));
            } else {
                out.push_back(' ');
            }
            continue;
        }
        // Needs a second byte to look at; a lead byte at the very end of the text falls through to
        // the lines below.
        if (i + 1 < text.size()) {
            if (const char base = base_letter(c, static_cast<unsigned char>(text[i + 1])); base != 0) {
                out.push_back(base);
                ++i;
                continue;
            }
        }
        // Other letters stay as they are written; "¿", "¡", "«" and "»" separate words.
        if (c == 0xC2) {
            out.push_back(' ');
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    for (const char c : fold(text)) {
        if (c == ' ') {
            if (!current.empty()) {
                out.push_back(std::move(current));
                // A moved-from string has no guaranteed content; clear() makes it empty again for
                // the next word.
                current.clear();
            }
        } else {
            current.push_back(c);
        }
    }
    // The last word has no space after it to push it out.
    if (!current.empty()) {
        out.push_back(std::move(current));
    }
    return out;
}

bool same_word(std::string_view a, std::string_view b) {
    // Tried in both directions, so either side may be the plural.
    return a == b || plural_of(a, b) || plural_of(b, a);
}

bool is_one_of(std::string_view word, std::initializer_list<std::string_view> choices) {
    for (const auto choice : choices) {
        if (same_word(word, choice)) {
            return true;
        }
    }
    return false;
}

std::string spanish_number(double value) {
    // Matches what two decimals would show: 1.996 would print as "2.00", so it is written "2"
    // instead of "2,00".
    const bool whole = std::fabs(value - std::round(value)) < 0.005;
    // The largest double has 309 digits before the point, so this holds it whole.
    char digits[512];
    std::snprintf(digits, sizeof digits, whole ? "%.0f" : "%.2f", std::fabs(value));
    const std::string text = digits;
    const auto dot = text.find('.');
    const std::string integral = text.substr(0, dot);
    std::string out;
    for (std::size_t i = 0; i < integral.size(); ++i) {
        // A dot goes in wherever a multiple of three digits remains: in "12345" that is before
        // index 2, giving "12.345".
        if (i > 0 && (integral.size() - i) % 3 == 0) {
            out.push_back('.');
        }
        out.push_back(integral[i]);
    }
    if (dot != std::string::npos) {
        out += "," + text.substr(dot + 1);
    }
    // The sign is put back last, and dropped when the number rounded to zero: -0.001 gives "0",
    // not "-0".
    return (value < 0 && out != "0" ? "-" : "") + out;
}

std::string period_text(std::string_view bucket) {
    // A bare year is returned unchanged, as is text without a dash after its first four
    // characters.
    if (bucket.size() < 7 || bucket[4] != '-') {
        return std::string(bucket);
    }
    const int month = std::atoi(std::string(bucket.substr(5, 2)).c_str());
    if (month < 1 || month > 12) {
        return std::string(bucket);
    }
    const std::string month_year =
        std::string(kMonths[static_cast<std::size_t>(month - 1)]) + " de " + std::string(bucket.substr(0, 4));
    if (bucket.size() >= 10) {
        // Going through a number drops the leading zero: "02" becomes "2".
        return std::to_string(std::atoi(std::string(bucket.substr(8, 2)).c_str())) + " de " + month_year;
    }
    return month_year;
}

std::string display_name(std::string_view name) {
    std::string out;
    for (const char c : name) {
        out.push_back(c == '_' ? ' ' : c);
    }
    // Capitalises an ASCII first letter; a name starting with an accented letter keeps it as
    // written.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    return out;
}

}  // namespace devserver::analysis
