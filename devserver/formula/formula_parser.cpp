#include "devserver/formula/formula_parser.h"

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
        if (current().kind != Kind::End) {
            return "sobra \"" + current().value + "\" al final de la fórmula";
        }
        return std::nullopt;
    }

private:
    const FormulaToken& current() const { return tokens_[at_]; }
    const FormulaToken& take() { return tokens_[at_++]; }

    // The one way into an expression inside another.
    FormulaError nested() { return expression(); }

    FormulaError expression() {
        if (auto error = unary()) {
            return error;
        }
        while (current().kind == Kind::Op && current().value != "%") {
            visitor_.literal(take().value);
            if (auto error = unary()) {
                return error;
            }
        }
        return std::nullopt;
    }

    FormulaError unary() {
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
            case Kind::LParen: {
                visitor_.literal(take().value);
                if (auto error = nested()) {
                    return error;
                }
                if (current().kind != Kind::RParen) {
                    return std::string("falta cerrar un paréntesis )");
                }
                visitor_.literal(take().value);
                return std::nullopt;
            }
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

    FormulaError identifier() {
        const std::string written = take().value;
        if (current().kind != Kind::LParen) {
            return visitor_.name(written);
        }
        const std::string shown = visitor_.function(written);
        visitor_.literal(take().value);
        if (current().kind == Kind::RParen) {
            visitor_.literal(take().value);
            return std::nullopt;
        }
        while (true) {
            if (auto error = nested()) {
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
};

}  // namespace

FormulaError parse_formula(const std::vector<FormulaToken>& tokens, FormulaVisitor& visitor) {
    return Parser(tokens, visitor).run();
}

}  // namespace devserver
