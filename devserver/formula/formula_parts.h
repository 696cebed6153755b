#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// The column names a formula references ({name}, trimmed, each once) and the functions
// it calls, in order of use. Read leniently: what the tokenizer refuses is passed
// over, so a formula with faults still shows what it uses.
struct FormulaParts {
    std::vector<std::string> references;
    std::vector<std::string> functions;
};
FormulaParts formula_parts(std::string_view formula);

}  // namespace devserver
