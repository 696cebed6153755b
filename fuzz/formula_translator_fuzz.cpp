// Any text as a column formula, translated for a fixed sheet as the templates are and
// read leniently as the schema repair reads it: neither crashes nor recurses past the
// nesting limit, and a translated formula is balanced Excel text that reads a column.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "devserver/formula/formula_nesting.h"
#include "devserver/formula/formula_parts.h"
#include "devserver/templates/template_formula.h"

namespace {

// The deepest parentheses outside texts; -1 when a ")" closes nothing or one is left open.
int depth_of(std::string_view excel) {
    int open = 0;
    int deepest = 0;
    bool in_text = false;
    for (const char c : excel) {
        if (c == '"') {
            in_text = !in_text;
        } else if (!in_text && c == '(') {
            deepest = std::max(deepest, ++open);
        } else if (!in_text && c == ')' && --open < 0) {
            return -1;
        }
    }
    return open == 0 && !in_text ? deepest : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const std::vector<std::string> columns = {"id",    "cantidad", "precio_unitario",
                                                     "total", "Año",      "a"};
    devserver::formula_parts(text);
    const auto translated = devserver::translate_formula(text, columns, 3);
    if (const auto* formula = std::get_if<devserver::CellFormula>(&translated)) {
        const auto depth = depth_of(formula->expression(2));
        if (formula->referenced().empty() || depth < 0 || depth > devserver::kFormulaNestingLimit) {
            __builtin_trap();
        }
        if (depth_of(formula->filled(500)) != depth + 1) {
            __builtin_trap();
        }
    }
    return 0;
}
