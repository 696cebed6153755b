#pragma once

#include <string_view>

namespace devserver::analysis {

// The words of business tables in Spanish and English: a request says "peso" of a column
// named "weight", "ventas" of one named "Importe", "vendidos" of "Cantidad".

// Whether two folded words name the same thing in a table: the same word (plurals aside)
// or words of one group of synonyms ("peso"/"weight", "cliente"/"customer").
bool synonyms(std::string_view a, std::string_view b);

// Whether a field named with this word is a level or a rate rather than an amount
// ("precio", "edad", "peso"): its default aggregate is the mean, not the sum.
bool names_rate(std::string_view word);

// Words of a request that carry no meaning of their own for a chart: articles,
// prepositions, verbs of asking, chart words read elsewhere.
bool filler_word(std::string_view word);

}  // namespace devserver::analysis
