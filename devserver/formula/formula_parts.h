#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// The column names a formula references ({name}, trimmed, each once), the functions it
// calls, in order of use, and the most parentheses open at once (what the parser's
// kFormulaNestingLimit bounds). Read leniently and without recursion: what the
// tokenizer refuses is passed over, and a ")" with none open closes nothing, so a
// formula with faults still shows what it uses.
struct FormulaParts {
    std::vector<std::string> references;
    std::vector<std::string> functions;
    int depth = 0;
};
FormulaParts formula_parts(std::string_view formula);

}  // namespace devserver
