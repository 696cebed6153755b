#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text as the stand-in reads names and requests: UTF-8, Spanish words.
namespace devserver::text {

// One character of UTF-8 text and the bytes it takes.
struct CodePoint {
    char32_t value = 0;
    std::size_t size = 1;
};

// The character that starts at byte `at` (< text.size()). A byte that does not start a
// valid sequence (over-long forms and surrogates included) reads as itself, one byte
// long, so bad input ends up passed over or named in a message instead of stopping a
// scan.
CodePoint decode(std::string_view text, std::size_t at);
// Whether decode() read a byte that starts no character.
inline bool is_stray_byte(CodePoint cp) {
    return cp.size == 1 && cp.value >= 0x80;
}
// Whether every byte of `text` belongs to a well-formed character.
bool valid_utf8(std::string_view text);
void append_utf8(std::string& out, char32_t value);

// Characters, not bytes: "año" is three long.
std::size_t length(std::string_view text);
// The first `count` characters, never part of one.
std::string_view prefix(std::string_view text, std::size_t count);
// At most `max_bytes` bytes, cut where a character starts.
std::string_view cut_bytes(std::string_view text, std::size_t max_bytes);

// ASCII white space off both ends; a byte above 0x7F is part of a longer character.
std::string_view trim(std::string_view text);

// Case of the ASCII and Latin-1 letters, accents kept ("Á" <-> "á").
char32_t lower(char32_t value);
char32_t upper(char32_t value);
std::string lower(std::string_view text);
std::string upper(std::string_view text);

// How two spellings of one name compare, everywhere in the stand-in: letters in lower
// case, and the accents of Spanish (and its neighbours') vowels dropped, as "ç" is
// read as "c": "CATEGORÍAS", "categorias" and "Categorías" fold alike. "ñ" is a letter
// of its own and stays ("Ñ" folds to "ñ"): "año" is not "ano". Everything else is
// kept as written, spaces and punctuation too.
std::string fold(std::string_view text);

}  // namespace devserver::text
