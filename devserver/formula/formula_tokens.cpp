/*
 * Turns a formula's text into tokens, with next() working along one byte offset. Whether the
 * formula is in semicolon mode is settled at construction by a scan of the text, and decides how
 * next() and number() read a comma. quoted(), number() and identifier() are entered with the
 * offset on their token's first byte and leave it behind what they took. Faults are tokens as
 * well; tokenize_formula stops at the first and makes it its error.
 */
#include "devserver/formula/formula_tokens.h"

#include <string>
#include <string_view>

#include "devserver/common/text.h"

namespace devserver {

namespace {

using Kind = FormulaTokenKind;

// Covers Unicode spaces too, so a no-break space (U+00A0) pasted into a formula separates tokens
// like a plain one. is_letter relies on this to keep the spaces above U+00FF out of names.
bool is_space(char32_t cp) {
    return cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

bool is_digit(char32_t cp) {
    return cp >= '0' && cp <= '9';
}

// ASCII letters, the Latin-1 letters and everything beyond Latin-1 that is not a space:
// column and function names are Spanish words, and no symbol of the language lives
// above U+00BF.
bool is_letter(char32_t cp) {
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) {
        return true;
    }
    if (cp >= 0xC0 && cp <= 0xFF) {
        // The multiplication and division signs sit among the Latin-1 letters.
        return cp != 0xD7 && cp != 0xF7;
    }
    return cp > 0xFF && !is_space(cp);
}

// Texts and references are skipped, since a ";" inside them says nothing of the mode. A doubled
// quote needs no case of its own: the first ends one skip and the second starts another.
bool semicolon_mode(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '{') {
            const auto end = text.find(c == '"' ? '"' : '}', at + 1);
            if (end == std::string_view::npos) {
                // The tokenizer cannot read past this opening either, so the mode no longer
                // matters.
                return false;
            }
            at = end;
        } else if (c == ';') {
            return true;
        }
    }
    return false;
}

FormulaToken invalid(std::string sentence) {
    return {Kind::Invalid, std::move(sentence)};
}

}  // namespace

// Keeps a view, not a copy: the text must outlive the tokenizer.
FormulaTokenizer::FormulaTokenizer(std::string_view text) : text_(text), semicolons_(semicolon_mode(text)) {}

FormulaToken FormulaTokenizer::next() {
    while (at_ < text_.size()) {
        const auto cp = text::decode(text_, at_);
        const char32_t c = cp.value;
        if (is_space(c)) {
            at_ += cp.size;
        } else if (c == '{') {
            const auto end = text_.find('}', at_ + 1);
            if (end == std::string_view::npos) {
                at_ = text_.size();
                return invalid("falta cerrar una llave }");
            }
            const auto name = text::trim(text_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
            if (name.empty()) {
                return invalid("hay una referencia {} vacía");
            }
            return {Kind::Ref, std::string(name)};
        } else if (c == '"') {
            return quoted();
        } else if (is_digit(c) || (c == '.' && digit_at(at_ + 1))) {
            // A point starts a number only before a digit: ".5" is one number, while a lone "."
            // ends among the refused characters.
            return {Kind::Number, number()};
        } else if (is_letter(c) || c == '_') {
            return {Kind::Ident, identifier()};
        } else if (c == '(' || c == ')') {
            ++at_;
            return {c == '(' ? Kind::LParen : Kind::RParen, std::string(1, static_cast<char>(c))};
        } else if ((semicolons_ && c == ';') || (!semicolons_ && c == ',')) {
            // In semicolon mode a "," that number() did not take as a decimal mark has no branch
            // and is refused below: in "SUM(1, 5;2)" the space after the comma stops "1" from
            // taking it.
            ++at_;
            return {Kind::Sep, ","};
        } else if (c == '<' || c == '>') {
            const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
            // The pairs are "<=", ">=" and "<>"; "=>" comes out as two tokens.
            const bool pair = next == '=' || (c == '<' && next == '>');
            FormulaToken token{Kind::Op, std::string(text_.substr(at_, pair ? 2 : 1))};
            at_ += pair ? 2 : 1;
            return token;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '&' || c == '=' ||
                   c == '%') {
            ++at_;
            return {Kind::Op, std::string(1, static_cast<char>(c))};
        } else {
            const auto written = text_.substr(at_, cp.size);
            // Done before the returns below: formula_parts reads on after an Invalid token and
            // would otherwise meet the same character for ever.
            at_ += cp.size;
            if (c == '!' || c == ':' || c == '$') {
                return invalid(
                    "no se permiten rangos, celdas ni otras hojas: usa las columnas de la tabla como "
                    "{columna}");
            }
            // A byte that starts no character is named by its value: quoted as it is, it
            // would make the message (and the JSON answer holding it) invalid UTF-8.
            if (cp.size == 1 && c >= 0x80) {
                constexpr std::string_view kHex = "0123456789ABCDEF";
                const std::string hex{'0', 'x', kHex[(c >> 4U) & 0xFU], kHex[c & 0xFU]};
                return invalid("el byte " + hex + " no forma un carácter válido");
            }
            return invalid("el carácter \"" + std::string(written) + "\" no está permitido");
        }
    }
    return {Kind::End, ""};
}

bool FormulaTokenizer::digit_at(std::size_t at) const {
    return at < text_.size() && is_digit(static_cast<unsigned char>(text_[at]));
}

// Copies byte by byte, which leaves accents whole because no byte of a multi-byte UTF-8 character
// equals a quote. "a""b" has the value a"b.
FormulaToken FormulaTokenizer::quoted() {
    std::string value;
    std::size_t at = at_ + 1;
    while (at < text_.size()) {
        if (text_[at] == '"') {
            if (at + 1 < text_.size() && text_[at + 1] == '"') {
                value += '"';
                at += 2;
                continue;
            }
            at_ = at + 1;
            return {Kind::String, std::move(value)};
        }
        value += text_[at++];
    }
    at_ = text_.size();
    return invalid("falta cerrar unas comillas \"");
}

// The decimal mark comes out as "." whichever was written: "1,5" becomes "1.5" in semicolon mode.
// It is taken only before a digit, so "3." gives 3 and leaves the point to be refused.
std::string FormulaTokenizer::number() {
    std::string value;
    auto digits = [&] {
        while (digit_at(at_)) {
            value += text_[at_++];
        }
    };
    digits();
    if (at_ < text_.size() && (text_[at_] == '.' || (semicolons_ && text_[at_] == ',')) &&
        digit_at(at_ + 1)) {
        value += '.';
        ++at_;
        digits();
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
        std::size_t after = at_ + 1;
        if (after < text_.size() && (text_[after] == '+' || text_[after] == '-')) {
            ++after;
        }
        // Without digits the offset stays on the "e": "2e-3" is one number, but "2e" is 2 followed
        // by the name "e".
        if (digit_at(after)) {
            value += text_.substr(at_, after - at_);
            at_ = after;
            digits();
        }
    }
    return value;
}

// next() calls this on a letter or "_", so the result is not empty. Digits and points count from
// the second character on, which makes NORM.DIST one name.
std::string FormulaTokenizer::identifier() {
    const std::size_t start = at_;
    while (at_ < text_.size()) {
        const auto cp = text::decode(text_, at_);
        if (!(is_letter(cp.value) || is_digit(cp.value) || cp.value == '_' || cp.value == '.')) {
            break;
        }
        at_ += cp.size;
    }
    return std::string(text_.substr(start, at_ - start));
}

Result<std::vector<FormulaToken>, std::string> tokenize_formula(std::string_view text) {
    FormulaTokenizer tokenizer(text);
    std::vector<FormulaToken> tokens;
    while (true) {
        auto token = tokenizer.next();
        if (token.kind == Kind::Invalid) {
            // The Result's two types differ, so a returned string means failure and a vector
            // success.
            return std::move(token.value);
        }
        const bool end = token.kind == Kind::End;
        tokens.push_back(std::move(token));
        if (end) {
            return tokens;
        }
    }
}

}  // namespace devserver
