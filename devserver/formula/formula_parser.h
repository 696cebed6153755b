#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/formula/formula_tokens.h"

namespace devserver {

// A fault of a formula, as a Spanish sentence the designer shows; none when it is fine.
using FormulaError = std::optional<std::string>;

// What a parse meets, in the order of the text. A fault a visitor answers ends the
// parse with it, so the first fault of the text is the one reported.
class FormulaVisitor {
public:
    virtual ~FormulaVisitor() = default;

    // Numbers, operators, parentheses and separators as they are to be written.
    virtual void literal(std::string_view text) = 0;
    // A text's value (quotes undone).
    virtual void text(const std::string& value) = 0;
    virtual FormulaError reference(const std::string& name) = 0;
    // A name not followed by "(": a constant (TRUE, FALSO...) or a mistake.
    virtual FormulaError name(const std::string& written) = 0;
    // A function call's name, met before its "(" and arguments; answers the name the
    // parse's own faults inside the call show.
    virtual std::string function(const std::string& written) = 0;
};

// One pass of recursive descent over the designer's grammar: one level of binary
// operators (Excel's own precedence applies to the written text), unary signs, "%",
// parentheses and function calls. Every parenthesis, a group's or a call's, is entered
// through one place in the parser, which refuses a formula nested past
// kFormulaNestingLimit (formula_nesting.h) with formula_nesting_message(): the depth of
// the descent, and of the stack, stays bounded whatever the text. `tokens` end with End
// (tokenize_formula).
FormulaError parse_formula(const std::vector<FormulaToken>& tokens, FormulaVisitor& visitor);

}  // namespace devserver
