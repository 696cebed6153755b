#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/common/result.h"

namespace devserver {

// The pieces of a column formula in the designer's language: column references in
// braces ({cantidad}), texts in double quotes, numbers, names (functions and the
// constants TRUE/FALSO...), parentheses, argument separators and operators.
enum class FormulaTokenKind { Ref, String, Number, Ident, LParen, RParen, Sep, Op, End, Invalid };

struct FormulaToken {
    FormulaTokenKind kind;
    // A reference's trimmed name, a text's value (quotes undone), the written number,
    // name or sign; "," for every separator; for Invalid, the Spanish sentence naming
    // what is wrong.
    std::string value;
};

// Reads a formula token by token. ";" outside texts and references puts the formula in
// semicolon mode: ";" separates arguments and "," may be a decimal mark; otherwise ","
// separates them.
class FormulaTokenizer {
public:
    explicit FormulaTokenizer(std::string_view text);

    // The next token, and End from the end on. After an Invalid token the reading goes
    // on past the fault when it can (a refused character, an empty reference) and is
    // at its end otherwise (an unclosed brace or text).
    FormulaToken next();

private:
    bool digit_at(std::size_t at) const;
    FormulaToken quoted();
    std::string number();
    std::string identifier();

    std::string_view text_;
    bool semicolons_;
    std::size_t at_ = 0;
};

// Every token up to and including End, or the sentence of the first Invalid one.
Result<std::vector<FormulaToken>, std::string> tokenize_formula(std::string_view text);

}  // namespace devserver
