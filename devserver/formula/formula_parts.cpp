/*
 * Gathers what a formula uses in one loop over FormulaTokenizer, remembering just the previous
 * token and how many parentheses are open. An Invalid token matches no branch, so the loop carries
 * on to End.
 */
#include "devserver/formula/formula_parts.h"

#include <algorithm>

#include "devserver/formula/formula_tokens.h"

namespace devserver {

FormulaParts formula_parts(std::string_view formula) {
    FormulaParts parts;
    FormulaTokenizer tokenizer(formula);
    FormulaToken previous{FormulaTokenKind::End, ""};
    int open = 0;
    for (auto token = tokenizer.next(); token.kind != FormulaTokenKind::End; token = tokenizer.next()) {
        if (token.kind == FormulaTokenKind::Ref && std::find(parts.references.begin(), parts.references.end(),
                                                             token.value) == parts.references.end()) {
            parts.references.push_back(token.value);
        } else if (token.kind == FormulaTokenKind::LParen) {
            parts.depth = std::max(parts.depth, ++open);
            // A name is a call only straight before its parenthesis. Repeats are kept:
            // SUM(SUM({a})) lists SUM twice, with depth 2.
            if (previous.kind == FormulaTokenKind::Ident) {
                parts.functions.push_back(previous.value);
            }
        } else if (token.kind == FormulaTokenKind::RParen && open > 0) {
            --open;
        }
        previous = std::move(token);
    }
    return parts;
}

}  // namespace devserver
