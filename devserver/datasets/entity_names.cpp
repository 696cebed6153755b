/*
 * Turns names into comparison keys, so that spellings differing in case or in the listed accents
 * meet in one key. entity_key() lets field_key() normalise the name first and then passes the
 * result through fold_accents(), which scans the UTF-8 bytes once from left to right and keeps no
 * state between calls.
 */
#include "devserver/datasets/entity_names.h"

#include <array>
#include <utility>

#include "devserver/workbooks/workbook.h"

namespace devserver {

namespace {

// Two-byte UTF-8 letters of Latin-1 and what they fold to.
constexpr std::array<std::pair<std::string_view, char>, 38> kFolded{{
    {"á", 'a'}, {"à", 'a'}, {"ä", 'a'}, {"â", 'a'}, {"Á", 'a'}, {"À", 'a'}, {"Ä", 'a'}, {"Â", 'a'},
    {"é", 'e'}, {"è", 'e'}, {"ë", 'e'}, {"ê", 'e'}, {"É", 'e'}, {"È", 'e'}, {"Ë", 'e'}, {"Ê", 'e'},
    {"í", 'i'}, {"ì", 'i'}, {"ï", 'i'}, {"î", 'i'}, {"Í", 'i'}, {"Ì", 'i'}, {"Ï", 'i'}, {"Î", 'i'},
    {"ó", 'o'}, {"ò", 'o'}, {"ö", 'o'}, {"ô", 'o'}, {"Ó", 'o'}, {"Ò", 'o'}, {"Ö", 'o'}, {"Ô", 'o'},
    {"ú", 'u'}, {"ù", 'u'}, {"ü", 'u'}, {"Ú", 'u'}, {"Ü", 'u'}, {"ç", 'c'},
}};

}  // namespace

std::string fold_accents(std::string_view text) {
    std::string out;
    // One reservation is enough, because no replacement is longer than what it replaces: "É" takes
    // two bytes and becomes the single byte "e".
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
            ++i;
            continue;
        }
        bool replaced = false;
        for (const auto& [letter, plain] : kFolded) {
            // substr() stops at the end of the text, so a letter cut off there simply fails to
            // match.
            if (text.substr(i, letter.size()) == letter) {
                out += plain;
                i += letter.size();
                replaced = true;
                break;
            }
        }
        if (replaced) {
            continue;
        }
        if (text.substr(i, 2) == "Ñ") {
            out += "ñ";
            i += 2;
            continue;
        }
        // Anything else is copied byte by byte, which leaves other multi-byte characters intact.
        out += c;
        ++i;
    }
    return out;
}

std::string entity_key(std::string_view name) {
    return fold_accents(field_key(name));
}

}  // namespace devserver
