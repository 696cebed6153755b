#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// The business tables the schema assistant knows, and how it reads a request.

struct BlueprintColumn {
    std::string name;
    std::string type;
    std::string formula;    // "" for a plain column
    std::string refers_to;  // the blueprint table a foreign key points at; "" otherwise
};

struct Blueprint {
    std::string table;               // lower-case plural: the table's name
    std::string purpose;             // one Spanish sentence on what it records
    std::vector<std::string> words;  // request words (lower case, no accents) that ask for it
    std::vector<BlueprintColumn> columns;
    // Tables it cannot do without (a sale names its customer and product); its other
    // foreign keys are added only when their table is in the schema.
    std::vector<std::string> needs;
};

// Master tables first, so a table's foreign keys point at tables already placed.
const std::vector<Blueprint>& blueprints();
// The blueprint a request word (lower case, no accents) asks for; nullptr if none.
const Blueprint* blueprint_for_word(std::string_view word);
// The blueprint of a table name (any case and accents, singular or plural).
const Blueprint* blueprint_for_table(std::string_view name);

// One word of a request, lower case without accents; separators ("," ";" "." and line
// ends) come as ",".
std::vector<std::string> request_words(std::string_view request);

bool is_add_verb(std::string_view word);
bool is_remove_verb(std::string_view word);
// Articles, prepositions and fillers that never name a table or a column.
bool is_filler(std::string_view word);

// A new column's type by its name: keys and counts are integers, amounts decimals,
// the rest text.
std::string column_type_for(std::string_view name);

}  // namespace devserver
