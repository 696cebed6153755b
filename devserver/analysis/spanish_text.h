#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::analysis {

// Requests and field names compare as folded words: folded as every name is
// (text::fold: "Región" and "region" are one word, "año" stays "año"), punctuation as
// spaces.
std::string folded_words(std::string_view text);
std::vector<std::string> words(std::string_view text);

// Two folded words are the same, plural forms aside: "region"/"regiones",
// "producto"/"productos", "pais"/"paises", "luz"/"luces".
bool same_word(std::string_view a, std::string_view b);

// Whether `word` is any of `choices` (same_word).
bool is_one_of(std::string_view word, std::initializer_list<std::string_view> choices);

// A number as Spanish readers write it: "12.345,50", "1.234", "-3,25".
std::string spanish_number(double value);

// "2024-03" -> "marzo de 2024"; "2024", "2024-T2" and "2024-03-02" -> "2024", "segundo
// trimestre de 2024", "2 de marzo de 2024".
std::string period_text(std::string_view bucket);

// A name as a person reads it: "ventas_2024" -> "Ventas 2024".
std::string display_name(std::string_view name);

// The name of a month (1 to 12), "enero" to "diciembre"; the month a folded word names.
std::string month_name(unsigned month);
std::optional<unsigned> month_of_word(std::string_view word);

}  // namespace devserver::analysis
