/*
 * Checks the order of a formula's tokens by recursive descent and reports each accepted piece to a
 * visitor as it goes. An expression is a chain of operands joined by operators, and parentheses
 * lead back into expression through nested, which counts the depth. The first error travels
 * straight up as a message, while nullopt means success. The visitor may have received part of the
 * formula by then, so its result counts only when parse_formula returns no error.
 */
#include "devserver/formula/formula_parser.h"

#include "devserver/formula/formula_nesting.h"

namespace devserver {

namespace {

using Kind = FormulaTokenKind;

class Parser {
public:
    Parser(const std::vector<FormulaToken>& tokens, FormulaVisitor& visitor)
        : tokens_(tokens), visitor_(visitor) {}

    FormulaError run() {
        if (auto error = expression()) {
            return error;
        }
        // expression() stops at the first token it can't continue with, so "1)" gets this far and
        // is refused for the ")".
        if (current().kind != Kind::End) {
            return "sobra \"" + current().value + "\" al final de la fórmula";
        }
        return std::nullopt;
    }

private:
    // No bounds check: the token list must close with an End token. The parser never takes that
    // token, which keeps at_ inside the vector.
    const FormulaToken& current() const { return tokens_[at_]; }
    const FormulaToken& take() { return tokens_[at_++]; }

    // The one way into what a parenthesis holds, a group's expression or a call's
    // arguments (`inside`, which reads up to and with the closing ")"): the "(" is
    // taken here and opens a level, and past the limit the formula is refused before
    // the descent goes any deeper. Every recursion of the parser passes through here.
    template <typename Inside>
    FormulaError nested(Inside inside) {
        visitor_.literal(take().value);
        // Tested before counting, so 64 open parentheses pass and the 65th is refused.
        if (depth_ == kFormulaNestingLimit) {
            return formula_nesting_message();
        }
        ++depth_;
        auto error = inside();
        --depth_;
        return error;
    }

    FormulaError expression() {
        if (auto error = unary()) {
            return error;
        }
        // All binary operators rank alike, since only the order of tokens is checked: "1+2*3" is
        // read as three operands in a row.
        while (current().kind == Kind::Op && current().value != "%") {
            visitor_.literal(take().value);
            if (auto error = unary()) {
                return error;
            }
        }
        return std::nullopt;
    }

    FormulaError unary() {
        // A loop, not recursion, so a long run of signs uses no extra stack.
        while (current().kind == Kind::Op && (current().value == "+" || current().value == "-")) {
            visitor_.literal(take().value);
        }
        if (auto error = primary()) {
            return error;
        }
        while (current().kind == Kind::Op && current().value == "%") {
            visitor_.literal(take().value);
        }
        return std::nullopt;
    }

    FormulaError primary() {
        const FormulaToken& token = current();
        switch (token.kind) {
            case Kind::Number:
                visitor_.literal(take().value);
                return std::nullopt;
            case Kind::String:
                visitor_.text(take().value);
                return std::nullopt;
            case Kind::Ref:
                return visitor_.reference(take().value);
            case Kind::Ident:
                return identifier();
            case Kind::LParen:
                return nested([this] { return group(); });
            case Kind::End:
            case Kind::Invalid:
                return std::string("la fórmula está incompleta");
            case Kind::RParen:
            case Kind::Sep:
            case Kind::Op:
                return "\"" + token.value + "\" no se esperaba en esta posición";
        }
        return std::string("la fórmula está incompleta");
    }

    // After "(": an expression and its ")".
    FormulaError group() {
        if (auto error = expression()) {
            return error;
        }
        if (current().kind != Kind::RParen) {
            return std::string("falta cerrar un paréntesis )");
        }
        visitor_.literal(take().value);
        return std::nullopt;
    }

    FormulaError identifier() {
        const std::string written = take().value;
        if (current().kind != Kind::LParen) {
            return visitor_.name(written);
        }
        // The visitor hears of the function before its "("; the text it returns names the call in
        // error messages.
        const std::string shown = visitor_.function(written);
        return nested([this, &shown] { return arguments(shown); });
    }

    // After a call's "(": its arguments, if any, and its ")".
    FormulaError arguments(const std::string& shown) {
        // An empty list is accepted only right after the "(". In "F(1,)" the separator leads back
        // to expression(), which refuses the ")".
        if (current().kind == Kind::RParen) {
            visitor_.literal(take().value);
            return std::nullopt;
        }
        while (true) {
            if (auto error = expression()) {
                return error;
            }
            if (current().kind == Kind::Sep) {
                visitor_.literal(take().value);
                continue;
            }
            if (current().kind == Kind::RParen) {
                visitor_.literal(take().value);
                return std::nullopt;
            }
            if (current().kind == Kind::End) {
                return "falta cerrar el paréntesis de " + shown;
            }
            return "\"" + current().value + "\" no se esperaba dentro de " + shown;
        }
    }

    const std::vector<FormulaToken>& tokens_;
    FormulaVisitor& visitor_;
    std::size_t at_ = 0;
    int depth_ = 0;  // parentheses open around the current token
};

}  // namespace

FormulaError parse_formula(const std::vector<FormulaToken>& tokens, FormulaVisitor& visitor) {
    return Parser(tokens, visitor).run();
}

}  // namespace devserver
