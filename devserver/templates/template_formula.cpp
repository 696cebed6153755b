/*
 * Turns a column formula typed in the designer's language into Excel text that can be stamped onto
 * any row. translate_formula strips the optional "=", has Tokenizer cut the text into tokens and
 * hands them to Translator, which checks the structure while it writes. The resulting CellFormula
 * holds literal runs and column numbers and no longer depends on the input text. Both passes stop
 * at the first problem and return a Spanish sentence in place of a result. The code point helpers
 * serve the scan as well as the name comparisons, where column names and function names are
 * normalised by separate rules.
 */
#include "devserver/templates/template_formula.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "devserver/schemas/formula_functions.h"

namespace devserver {

namespace {

// --- Code points -------------------------------------------------------------------

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 1;
};

// A byte that does not start a valid sequence reads as itself, so a bad byte ends up
// in an "not allowed" message instead of stopping the scan.
CodePoint decode(std::string_view text, std::size_t at) {
    // Requires at < text.size(). The lead byte gives the length and the first bits, and each
    // following byte adds six more: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9, which is é.
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    char32_t value = byte;
    if (byte >= 0xF0 && byte < 0xF8) {
        length = 4;
        value = byte & 0x07U;
    } else if (byte >= 0xE0) {
        length = 3;
        value = byte & 0x0FU;
    } else if (byte >= 0xC0) {
        length = 2;
        value = byte & 0x1FU;
    } else {
        return {byte, 1};
    }
    // The text ends inside the sequence. Reading on would go past the buffer, so the lead byte
    // stands alone.
    if (at + length > text.size()) {
        return {byte, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        // Following bytes must have the form 10xxxxxx. Falling back to length 1 leaves the byte
        // that broke the sequence for the next call, so a quote or brace after a bad byte still
        // counts.
        if ((next & 0xC0U) != 0x80U) {
            return {byte, 1};
        }
        value = (value << 6U) | (next & 0x3FU);
    }
    return {value, length};
}

// The inverse of decode: the size of the value picks the number of bytes, so 0xE9 becomes C3 A9. A
// stray high byte that decode read as itself therefore comes out as a two-byte character, not as
// the same byte.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0U | (cp >> 6U));
        out += static_cast<char>(0x80U | (cp & 0x3FU));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0U | (cp >> 12U));
        out += static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (cp & 0x3FU));
    } else {
        out += static_cast<char>(0xF0U | (cp >> 18U));
        out += static_cast<char>(0x80U | ((cp >> 12U) & 0x3FU));
        out += static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (cp & 0x3FU));
    }
}

// Works on code points, so a no-break space (U+00A0) between tokens is skipped like a plain one.
// trimmed() uses the narrower is_ascii_space.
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
        return cp != 0xD7 && cp != 0xF7;
    }
    return cp > 0xFF && !is_space(cp);
}

// Latin-1 small letters lie 32 above their capitals, as in ASCII: é 0xE9 gives É 0xC9. 0xF7 is the
// sign ÷, and ÿ (0xFF) is left alone because its capital lies outside Latin-1.
char32_t upper(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') {
        return cp - 32;
    }
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {
        return cp - 32;
    }
    return cp;
}

char32_t lower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') {
        return cp + 32;
    }
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
        return cp + 32;
    }
    return cp;
}

template <class Map>
std::string mapped(std::string_view text, Map map) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto cp = decode(text, at);
        append_utf8(out, map(cp.value));
        at += cp.length;
    }
    return out;
}

// ASCII white space only: a byte above 0x7F is part of a longer character here.
bool is_ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_ascii_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// --- Tokens ------------------------------------------------------------------------

enum class Kind { Ref, String, Number, Ident, LParen, RParen, Sep, Op, End };

// Values are stored ready for the grammar: a reference without braces and outer spaces, a string
// without its outer quotes and with doubled quotes made single, a number with "." as its decimal
// mark, and a separator as "," whichever sign was typed.
struct Token {
    Kind kind;
    std::string value;
};

// ";" outside strings and references puts the formula in semicolon mode: ";"
// separates arguments and "," may be a decimal mark.
bool semicolon_mode(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '{') {
            // Jumps over a string or reference so that a ";" inside it does not count. A doubled
            // quote looks like two adjacent strings here, which skips the same text.
            const auto end = text.find(c == '"' ? '"' : '}', at + 1);
            if (end == std::string_view::npos) {
                return false;
            }
            at = end;
        } else if (c == ';') {
            return true;
        }
    }
    return false;
}

// Cuts the formula into tokens from left to right, with at_ as the only moving state. The
// separator mode is fixed for the whole text before the scan starts, because it decides how a ","
// is read from the first number on. An object is good for one run().
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text), semicolons_(semicolon_mode(text)) {}

    std::variant<std::vector<Token>, std::string> run() {
        std::vector<Token> tokens;
        while (at_ < text_.size()) {
            const auto cp = decode(text_, at_);
            const char32_t c = cp.value;
            if (is_space(c)) {
                at_ += cp.length;
            } else if (c == '{') {
                const auto end = text_.find('}', at_ + 1);
                if (end == std::string_view::npos) {
                    return std::string("falta cerrar una llave }");
                }
                const auto name = trimmed(text_.substr(at_ + 1, end - at_ - 1));
                if (name.empty()) {
                    return std::string("hay una referencia {} vacía");
                }
                tokens.push_back({Kind::Ref, std::string(name)});
                at_ = end + 1;
            } else if (c == '"') {
                auto value = quoted();
                if (!value) {
                    return std::string("falta cerrar unas comillas \"");
                }
                tokens.push_back({Kind::String, std::move(*value)});
            } else if (is_digit(c) || (c == '.' && digit_at(at_ + 1))) {
                tokens.push_back({Kind::Number, number()});
            } else if (is_letter(c) || c == '_') {
                tokens.push_back({Kind::Ident, identifier()});
            } else if (c == '(' || c == ')') {
                tokens.push_back(
                    {c == '(' ? Kind::LParen : Kind::RParen, std::string(1, static_cast<char>(c))});
                ++at_;
            } else if ((semicolons_ && c == ';') || (!semicolons_ && c == ',')) {
                // Stored as "," in both modes because that is what Excel's file format wants. In
                // semicolon mode a "," outside a number matches no branch and is refused as a
                // character.
                tokens.push_back({Kind::Sep, ","});
                ++at_;
            } else if (c == '<' || c == '>') {
                const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
                // <=, >= and <> are one operator each. Split in two, "<>" would look like two
                // operators in a row, which the grammar refuses.
                const bool pair = next == '=' || (c == '<' && next == '>');
                tokens.push_back({Kind::Op, std::string(text_.substr(at_, pair ? 2 : 1))});
                at_ += pair ? 2 : 1;
            } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '&' || c == '=' ||
                       c == '%') {
                tokens.push_back({Kind::Op, std::string(1, static_cast<char>(c))});
                ++at_;
            } else if (c == '!' || c == ':' || c == '$') {
                return std::string(
                    "no se permiten rangos, celdas ni otras hojas: usa las columnas de la tabla como "
                    "{columna}");
            } else {
                return "el carácter \"" + std::string(text_.substr(at_, cp.length)) + "\" no está permitido";
            }
        }
        // With this closing token the parser can look at the current token without a bounds check:
        // it returns on End and does not step past it.
        tokens.push_back({Kind::End, ""});
        return tokens;
    }

private:
    bool digit_at(std::size_t at) const {
        return at < text_.size() && is_digit(static_cast<unsigned char>(text_[at]));
    }

    // Starts on the opening quote. A doubled quote inside stands for one, so "a""b" gives a"b. On
    // success at_ is left behind the closing quote; without one, nothing is returned and at_ stays
    // put.
    std::optional<std::string> quoted() {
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
                return value;
            }
            value += text_[at++];
        }
        return std::nullopt;
    }

    // Reads digits, an optional decimal part and an optional exponent, and writes the decimal mark
    // as ".". In semicolon mode "1,5" gives 1.5; otherwise the same text gives 1 and the "," is
    // left to become a separator.
    std::string number() {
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
            // An "e" without digits behind it is no exponent: "2e+3" is read whole, while "2e"
            // yields 2 and leaves the letter for the next token.
            if (digit_at(after)) {
                value += text_.substr(at_, after - at_);
                at_ = after;
                digits();
            }
        }
        return value;
    }

    std::string identifier() {
        const std::size_t start = at_;
        while (at_ < text_.size()) {
            const auto cp = decode(text_, at_);
            if (!(is_letter(cp.value) || is_digit(cp.value) || cp.value == '_' || cp.value == '.')) {
                break;
            }
            at_ += cp.length;
        }
        return std::string(text_.substr(start, at_ - start));
    }

    std::string_view text_;
    bool semicolons_;
    std::size_t at_ = 0;
};

// --- Functions ---------------------------------------------------------------------

// Functions newer than Excel 2010 are stored with the "_xlfn." prefix; without it
// Excel reads the name as unknown (#NAME?) even though it knows the function.
const std::set<std::string>& future_functions() {
    static const std::set<std::string> names = {"IFNA", "IFS", "SWITCH", "XOR", "CONCAT", "TEXTJOIN", "DAYS"};
    return names;
}

// Normalised name or alias -> canonical name, later entries replacing earlier ones.
const std::map<std::string, std::string>& function_table() {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> built;
        for (const auto& function : formula_functions()) {
            built[normalized_function_name(function.name)] = function.name;
            for (const auto& alias : function.aliases) {
                built[normalized_function_name(alias)] = function.name;
            }
        }
        return built;
    }();
    return table;
}

// Normalises, resolves an alias, then adds the prefix. The order matters: the set of newer
// functions holds canonical names alone, so an alias of TEXTJOIN has to be resolved before
// "_xlfn.TEXTJOIN" can come out.
std::string excel_function_name(const std::string& written) {
    const auto key = normalized_function_name(written);
    const auto found = function_table().find(key);
    // A name the catalogue does not know goes out upper-cased: the designer only lets
    // catalogue names through, and Excel shows #NAME? for anything else.
    std::string name = found == function_table().end() ? key : found->second;
    if (future_functions().contains(name)) {
        name = "_xlfn." + name;
    }
    return name;
}

// One to three letters followed by digits alone: "C2" and "abc10" match, "ABCD1", "C" and "C2x" do
// not. The answer only picks the more helpful message; identifier() refuses the word either way.
bool looks_like_cell(const std::string& ident) {
    std::size_t letters = 0;
    while (letters < ident.size() && std::isalpha(static_cast<unsigned char>(ident[letters])) != 0) {
        ++letters;
    }
    if (letters == 0 || letters > 3 || letters == ident.size()) {
        return false;
    }
    return std::all_of(ident.begin() + static_cast<std::ptrdiff_t>(letters), ident.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// --- Grammar -----------------------------------------------------------------------

// One pass of recursive descent over the designer's grammar (one level of binary
// operators; Excel's own precedence then applies to the written text), writing the
// Excel text as it goes. Checking the structure here keeps a malformed formula out of
// the file: Excel refuses to open a workbook with one.
class Translator {
public:
    // Columns are looked up by column_key, so case and outer spaces do not matter. If two names
    // share a key, the later one replaces the earlier. The column list is kept by reference and
    // must outlive the translator.
    Translator(std::vector<Token> tokens, const std::vector<std::string>& columns, int self)
        : tokens_(std::move(tokens)), columns_(columns), self_(self) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            keys_[column_key(columns[i])] = static_cast<int>(i);
        }
    }

    std::variant<CellFormula, std::string> run() {
        if (auto error = expression()) {
            return *error;
        }
        if (current().kind != Kind::End) {
            return "sobra \"" + shown(current()) + "\" al final de la fórmula";
        }
        // CellFormula::filled needs at least one column to build its blank test, so a constant
        // formula ends here.
        if (referenced_.empty()) {
            return std::string(
                "la fórmula debe usar al menos una columna de la tabla, por ejemplo {cantidad}");
        }
        // Text after the last reference is still waiting in literal_ and would be lost.
        flush();
        return CellFormula(std::move(pieces_), std::move(referenced_));
    }

private:
    using Error = std::optional<std::string>;

    const Token& current() const { return tokens_[at_]; }
    const Token& take() { return tokens_[at_++]; }
    static std::string shown(const Token& token) { return token.value; }

    // Closes the literal run in progress. It must come before each reference piece, or the text
    // would land behind the cell it precedes. An empty run adds no piece.
    void flush() {
        if (!literal_.empty()) {
            pieces_.push_back({std::move(literal_), -1});
            literal_.clear();
        }
    }

    // Reads operand, operator, operand and so on. A failure leaves half-written text in the
    // members, which run() drops by returning the error alone.
    Error expression() {
        if (auto error = unary()) {
            return error;
        }
        while (current().kind == Kind::Op && current().value != "%") {
            literal_ += take().value;
            if (auto error = unary()) {
                return error;
            }
        }
        return std::nullopt;
    }

    // Signs may pile up in front and % behind, so "2*-{a}%" is accepted: the sign after * belongs
    // to the second operand.
    Error unary() {
        while (current().kind == Kind::Op && (current().value == "+" || current().value == "-")) {
            literal_ += take().value;
        }
        if (auto error = primary()) {
            return error;
        }
        while (current().kind == Kind::Op && current().value == "%") {
            literal_ += take().value;
        }
        return std::nullopt;
    }

    Error primary() {
        const Token& token = current();
        switch (token.kind) {
            case Kind::Number:
                literal_ += take().value;
                return std::nullopt;
            case Kind::String: {
                // The tokenizer made doubled quotes single, so they are doubled again: a"b goes
                // out as "a""b".
                std::string quoted = "\"";
                for (const char c : take().value) {
                    quoted += c;
                    if (c == '"') {
                        quoted += '"';
                    }
                }
                literal_ += quoted + "\"";
                return std::nullopt;
            }
            case Kind::Ref:
                return reference(take().value);
            case Kind::Ident:
                return identifier();
            case Kind::LParen: {
                literal_ += take().value;
                if (auto error = expression()) {
                    return error;
                }
                if (current().kind != Kind::RParen) {
                    return std::string("falta cerrar un paréntesis )");
                }
                literal_ += take().value;
                return std::nullopt;
            }
            case Kind::End:
                return std::string("la fórmula está incompleta");
            case Kind::RParen:
            case Kind::Sep:
            case Kind::Op:
                return "\"" + token.value + "\" no se esperaba en esta posición";
        }
        return std::string("la fórmula está incompleta");
    }

    Error reference(const std::string& name) {
        const auto found = keys_.find(column_key(name));
        if (found == keys_.end()) {
            return "la columna {" + name + "} no existe en esta tabla";
        }
        const int column = found->second;
        if (column == self_) {
            return "la columna \"" + std::string(trimmed(columns_[static_cast<std::size_t>(column)])) +
                   "\" no puede usarse a sí misma";
        }
        // A column is listed once however often the formula uses it, since filled() joins this
        // list in its blank test.
        if (std::find(referenced_.begin(), referenced_.end(), column) == referenced_.end()) {
            referenced_.push_back(column);
        }
        flush();
        pieces_.push_back({std::string(), column});
        return std::nullopt;
    }

    // A name is a function only when the next token is "(". Otherwise it must be a truth value, in
    // English or Spanish, and goes out in English.
    Error identifier() {
        const std::string written = take().value;
        if (current().kind != Kind::LParen) {
            const auto key = normalized_function_name(written);
            if (key == "TRUE" || key == "VERDADERO" || key == "FALSE" || key == "FALSO") {
                literal_ += key == "TRUE" || key == "VERDADERO" ? "TRUE" : "FALSE";
                return std::nullopt;
            }
            if (looks_like_cell(written)) {
                return "no uses referencias de celda como " + written +
                       ": usa la columna entre llaves, por ejemplo {cantidad}";
            }
            return "\"" + written + "\" no es una función ni una columna; las columnas van entre llaves: {" +
                   written + "}";
        }
        const std::string name = excel_function_name(written);
        const std::string shown_name = name.starts_with("_xlfn.") ? name.substr(6) : name;
        literal_ += name + take().value;
        // An empty argument list is accepted only directly after "(". Once a separator is read
        // another argument must follow, so "SUM({a};)" is refused.
        if (current().kind == Kind::RParen) {
            literal_ += take().value;
            return std::nullopt;
        }
        while (true) {
            if (auto error = expression()) {
                return error;
            }
            if (current().kind == Kind::Sep) {
                literal_ += take().value;
                continue;
            }
            if (current().kind == Kind::RParen) {
                literal_ += take().value;
                return std::nullopt;
            }
            if (current().kind == Kind::End) {
                return "falta cerrar el paréntesis de " + shown_name;
            }
            return "\"" + shown(current()) + "\" no se esperaba dentro de " + shown_name;
        }
    }

    std::vector<Token> tokens_;
    const std::vector<std::string>& columns_;
    int self_;
    std::map<std::string, int> keys_;
    std::size_t at_ = 0;
    std::string literal_;
    std::vector<CellFormula::Piece> pieces_;
    std::vector<int> referenced_;
};

}  // namespace

// Counts in base 26 without a zero digit, hence n - 1 in each step. Index 27 starts with n = 28:
// 27 % 26 = 1 gives B, n becomes 27 / 26 = 1, and that puts A in front, so AB. A negative index
// gives an empty text.
std::string column_letters(int index) {
    std::string letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters;
}

// Upper-casing comes first, so the switch needs only capitals: "día" becomes DÍA and then DIA.
// Without this, accented and plain spellings would miss each other in the function table.
std::string normalized_function_name(std::string_view name) {
    return mapped(trimmed(name), [](char32_t cp) -> char32_t {
        const char32_t up = upper(cp);
        switch (up) {
            case 0xC1:  // Á
                return 'A';
            case 0xC9:  // É
                return 'E';
            case 0xCD:  // Í
                return 'I';
            case 0xD3:  // Ó
                return 'O';
            case 0xDA:  // Ú
            case 0xDC:  // Ü
                return 'U';
            default:
                return up;
        }
    });
}

// Accents are kept, unlike in function names: "Año" and "AÑO" share a key, "dia" and "día" do not.
std::string column_key(std::string_view name) {
    return mapped(trimmed(name), lower);
}

// Pieces for column 2, the text "*2+" and column 0 give "C5*2+A5" for row 5. A negative column
// marks a literal piece.
std::string CellFormula::expression(int row) const {
    const std::string number = std::to_string(row);
    std::string out;
    for (const auto& piece : pieces_) {
        if (piece.column < 0) {
            out += piece.text;
        } else {
            out += column_letters(piece.column);
            out += number;
        }
    }
    return out;
}

// The blank test joins referenced_, while the expression may repeat a column: for {a}*{a} in
// column A, row 2 tests A2 once and then computes A2*A2. An empty referenced_ would leave nothing
// before the "="; translate_formula does not produce one.
std::string CellFormula::filled(int row) const {
    const std::string number = std::to_string(row);
    std::string out = "=IF(";
    for (std::size_t i = 0; i < referenced_.size(); ++i) {
        if (i > 0) {
            out += '&';
        }
        out += column_letters(referenced_[i]) + number;
    }
    out += "=\"\",\"\",";
    out += expression(row);
    out += ')';
    return out;
}

// The "=" is optional and only one is removed, so "=={a}" fails in the grammar. Trimming again
// afterwards makes "= " count as empty. body is a view of the caller's text; the tokens copy what
// they need.
std::variant<CellFormula, std::string> translate_formula(std::string_view text,
                                                         const std::vector<std::string>& columns, int self) {
    auto body = trimmed(text);
    if (!body.empty() && body.front() == '=') {
        body = trimmed(body.substr(1));
    }
    if (body.empty()) {
        return std::string("la fórmula está vacía");
    }
    auto tokens = Tokenizer(body).run();
    if (auto* error = std::get_if<std::string>(&tokens)) {
        return *error;
    }
    return Translator(std::move(std::get<std::vector<Token>>(tokens)), columns, self).run();
}

}  // namespace devserver
