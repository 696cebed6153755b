#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

// One Excel function a column formula may call. The designer checks formulas against
// this list: names and aliases are looked up without regard to case and accents,
// argument counts against the bounds, and the result type feeds its type rules.
struct FormulaFunction {
    std::string name;                  // canonical Excel name, upper case ("IF")
    std::vector<std::string> aliases;  // other accepted names: the Spanish Excel ones ("SI")
    std::string category;
    std::string returns;  // "number", "text", "bool", "date" or "any" (depends on the arguments)
    int min_args = 0;
    int max_args = 0;  // -1: no upper bound
    std::string description;

    nlohmann::json to_json() const;
};

// Functions that work on the values of one row: logic, text, maths, rounding, dates,
// information and choices among the row's own values. Functions over ranges of other
// rows or sheets (VLOOKUP, SUMIF...) are left out: a column formula only sees its row.
const std::vector<FormulaFunction>& formula_functions();

// The catalogue's function that `written` names by its name or an alias, compared as
// every name is (trimmed, text::fold: case and accents off); nullptr for a name the
// catalogue does not know. The schemas' repairs and the templates' translation both
// look names up here.
const FormulaFunction* find_formula_function(std::string_view written);

// The catalogue as the designer reads it: a list of {name, aliases, category,
// returns, minArgs, maxArgs, description}.
nlohmann::json formula_functions_json();

}  // namespace devserver
