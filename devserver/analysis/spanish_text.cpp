/*
 * Prepares Spanish text for word matching and writes values back out as Spanish. On the matching
 * side, folded_words folds the text and turns ASCII punctuation into spaces, words splits the
 * result, and same_word, is_one_of and month_of_word compare single words. Those comparisons fold
 * nothing themselves, so their input should already be folded. On the display side, numbers, date
 * buckets and underscored names become readable text. Both sides share one month table, and
 * nothing is kept between calls.
 */
#include "devserver/analysis/spanish_text.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "devserver/common/text.h"

namespace devserver::analysis {

namespace {

// The size check comes first because the subtraction is unsigned and would wrap for a text shorter
// than the tail.
bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// `plural` is `singular` with the Spanish plural ending.
bool plural_of(std::string_view plural, std::string_view singular) {
    // Without this, "s" and "es" would count as plurals of the empty word.
    if (singular.empty()) {
        return false;
    }
    if (plural.size() == singular.size() + 1 && ends_with(plural, "s") &&
        plural.substr(0, singular.size()) == singular) {
        return true;
    }
    // Covers "ciudad" -> "ciudades", where the singular is a full prefix of the plural.
    if (plural.size() == singular.size() + 2 && ends_with(plural, "es") &&
        plural.substr(0, singular.size()) == singular) {
        return true;
    }
    // luz -> luces
    return ends_with(singular, "z") && ends_with(plural, "ces") && plural.size() == singular.size() + 2 &&
           plural.substr(0, singular.size() - 1) == singular.substr(0, singular.size() - 1);
}

// Indexed from zero, so month m sits at m - 1.
constexpr std::array<std::string_view, 12> kMonths{"enero",      "febrero", "marzo",     "abril",
                                                   "mayo",       "junio",   "julio",     "agosto",
                                                   "septiembre", "octubre", "noviembre", "diciembre"};

}  // namespace

std::string folded_words(std::string_view text) {
    const auto folded = text::fold(text);
    std::string out;
    out.reserve(folded.size());
    for (std::size_t at = 0; at < folded.size();) {
        const auto cp = text::decode(folded, at);
        const char32_t c = cp.value;
        // Uppercase ASCII fails this test and would become a space, so the folding above has to
        // lower it first.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x80 || (c < 0xC0 && cp.size == 2)) {
            // Other ASCII and the Latin-1 signs ("¿", "¡", "«", "»") separate words.
            out.push_back(' ');
        } else {
            // Other letters stay as they are written.
            out.append(folded, at, cp.size);
        }
        // Advances by the whole encoded character, so a multibyte letter is never split.
        at += cp.size;
    }
    return out;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    for (const char c : folded_words(text)) {
        if (c == ' ') {
            if (!current.empty()) {
                out.push_back(std::move(current));
                // A moved-from string has unspecified contents; clearing it makes it safe to
                // append to again.
                current.clear();
            }
        } else {
            current.push_back(c);
        }
    }
    // The last word has no space after it to trigger the push.
    if (!current.empty()) {
        out.push_back(std::move(current));
    }
    return out;
}

// Tries both directions, so either side may be the plural.
bool same_word(std::string_view a, std::string_view b) {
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
    // Values within 0.005 of an integer drop their decimals: 2.996 gives "3", while 2.5 gives
    // "2,50".
    const bool whole = std::fabs(value - std::round(value)) < 0.005;
    char digits[512];
    std::snprintf(digits, sizeof digits, whole ? "%.0f" : "%.2f", std::fabs(value));
    const std::string text = digits;
    const auto dot = text.find('.');
    const std::string integral = text.substr(0, dot);
    std::string out;
    for (std::size_t i = 0; i < integral.size(); ++i) {
        // A dot goes in wherever a multiple of three digits remains: 1234567.89 becomes
        // "1.234.567,89".
        if (i > 0 && (integral.size() - i) % 3 == 0) {
            out.push_back('.');
        }
        out.push_back(integral[i]);
    }
    if (dot != std::string::npos) {
        out += "," + text.substr(dot + 1);
    }
    // The sign is added last so that -0.001, which rounds to "0", does not read "-0".
    return (value < 0 && out != "0" ? "-" : "") + out;
}

std::string period_text(std::string_view bucket) {
    // Quarters are tested before months, since "2024-T3" also has seven characters and a dash; it
    // gives "tercer trimestre de 2024".
    if (bucket.size() == 7 && bucket[4] == '-' && bucket[5] == 'T' && bucket[6] >= '1' && bucket[6] <= '4') {
        static constexpr const char* kOrdinals[] = {"primer", "segundo", "tercer", "cuarto"};
        return std::string(kOrdinals[bucket[6] - '1']) + " trimestre de " + std::string(bucket.substr(0, 4));
    }
    if (bucket.size() < 7 || bucket[4] != '-') {
        return std::string(bucket);
    }
    // Non-numeric text parses as 0, so the range check below returns the bucket unchanged.
    const int month = std::atoi(std::string(bucket.substr(5, 2)).c_str());
    if (month < 1 || month > 12) {
        return std::string(bucket);
    }
    const std::string month_year =
        std::string(kMonths[static_cast<std::size_t>(month - 1)]) + " de " + std::string(bucket.substr(0, 4));
    // "2024-03-05" gives "5 de marzo de 2024"; parsing the day drops its leading zero.
    if (bucket.size() >= 10) {
        return std::to_string(std::atoi(std::string(bucket.substr(8, 2)).c_str())) + " de " + month_year;
    }
    return month_year;
}

std::string display_name(std::string_view name) {
    std::string out;
    for (const char c : name) {
        out.push_back(c == '_' ? ' ' : c);
    }
    // Only an ASCII first letter is capitalized; a name starting with "ñ" keeps it as is.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    return out;
}

std::string month_name(unsigned month) {
    return month >= 1 && month <= 12 ? std::string(kMonths[month - 1]) : std::string();
}

std::optional<unsigned> month_of_word(std::string_view word) {
    for (unsigned i = 0; i < kMonths.size(); ++i) {
        // Matches exactly, without plurals; the variant "setiembre" also yields 9.
        if (word == kMonths[i] || (word == "setiembre" && i == 8)) {
            return i + 1;
        }
    }
    return std::nullopt;
}

}  // namespace devserver::analysis
