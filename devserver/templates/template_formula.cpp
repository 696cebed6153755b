/*
 * Turns a formula typed with columns in braces into one that can be written out for a chosen row.
 * translate_formula strips and tokenizes the text, and the parser calls back into Translator for
 * the pieces it recognises. Translator keeps fixed text and column indexes apart, in order of
 * appearance; an error message takes the place of the result. CellFormula then renders the pieces
 * with a row number, bare through expression() or guarded against empty input through filled().
 */
#include "devserver/templates/template_formula.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "devserver/common/text.h"
#include "devserver/formula/formula_functions.h"
#include "devserver/formula/formula_parser.h"

namespace devserver {

namespace {

// Functions newer than Excel 2010 are stored with the "_xlfn." prefix; without it
// Excel reads the name as unknown (#NAME?) even though it knows the function.
const std::set<std::string>& future_functions() {
    static const std::set<std::string> names = {"IFNA", "IFS", "SWITCH", "XOR", "CONCAT", "TEXTJOIN", "DAYS"};
    return names;
}

std::string excel_function_name(const std::string& written) {
    const auto* found = find_formula_function(written);
    // A name the catalogue does not know goes out upper-cased: the designer only lets
    // catalogue names through, and Excel shows #NAME? for anything else.
    std::string name = found == nullptr ? text::upper(text::fold(text::trim(written))) : found->name;
    if (future_functions().contains(name)) {
        name = "_xlfn." + name;
    }
    return name;
}

// "AB12" passes; "ABC" has no digits, "ABCD1" has four letters where Excel's columns stop at
// three, and "A1B" has a letter after the digits.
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

// --- Translation -------------------------------------------------------------------

// Writes the Excel text as the parse meets each piece. Checking the structure here
// keeps a malformed formula out of the file: Excel refuses to open a workbook with one.
class Translator : public FormulaVisitor {
public:
    // columns_ is a reference, so the list must outlive the translator. When two headings share a
    // key, the later column wins.
    Translator(const std::vector<std::string>& columns, int self) : columns_(columns), self_(self) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            keys_[column_key(columns[i])] = static_cast<int>(i);
        }
    }

    std::variant<CellFormula, std::string> run(const std::vector<FormulaToken>& tokens) {
        if (auto error = parse_formula(tokens, *this)) {
            return *error;
        }
        // filled() tests the referenced columns for emptiness and would write a broken condition
        // with none.
        if (referenced_.empty()) {
            return std::string(
                "la fórmula debe usar al menos una columna de la tabla, por ejemplo {cantidad}");
        }
        // Text after the last column is still in the buffer. The moves below empty the members, so
        // a Translator serves one run.
        flush();
        return CellFormula(std::move(pieces_), std::move(referenced_));
    }

    void literal(std::string_view text) override { literal_ += text; }

    void text(const std::string& value) override {
        // Excel escapes a quote inside a string by doubling it: a"b is written as "a""b".
        std::string quoted = "\"";
        for (const char c : value) {
            quoted += c;
            if (c == '"') {
                quoted += '"';
            }
        }
        literal_ += quoted + "\"";
    }

    FormulaError reference(const std::string& name) override {
        const auto found = keys_.find(column_key(name));
        if (found == keys_.end()) {
            return "la columna {" + name + "} no existe en esta tabla";
        }
        const int column = found->second;
        if (column == self_) {
            return "la columna \"" + std::string(text::trim(columns_[static_cast<std::size_t>(column)])) +
                   "\" no puede usarse a sí misma";
        }
        if (std::find(referenced_.begin(), referenced_.end(), column) == referenced_.end()) {
            referenced_.push_back(column);
        }
        // The text gathered so far belongs before this column, so it has to become a piece first.
        flush();
        pieces_.push_back({std::string(), column});
        return std::nullopt;
    }

    FormulaError name(const std::string& written) override {
        const auto key = text::fold(text::trim(written));
        if (key == "true" || key == "verdadero" || key == "false" || key == "falso") {
            literal_ += key == "true" || key == "verdadero" ? "TRUE" : "FALSE";
            return std::nullopt;
        }
        if (looks_like_cell(written)) {
            return "no uses referencias de celda como " + written +
                   ": usa la columna entre llaves, por ejemplo {cantidad}";
        }
        return "\"" + written + "\" no es una función ni una columna; las columnas van entre llaves: {" +
               written + "}";
    }

    std::string function(const std::string& written) override {
        const std::string name = excel_function_name(written);
        literal_ += name;
        // The caller gets the plain name; the 6-character prefix stays in the written text.
        return name.starts_with("_xlfn.") ? name.substr(6) : name;
    }

private:
    void flush() {
        if (!literal_.empty()) {
            // Column -1 marks a text piece. The clear() below is needed because a moved-from
            // string has no guaranteed content.
            pieces_.push_back({std::move(literal_), -1});
            literal_.clear();
        }
    }

    const std::vector<std::string>& columns_;
    int self_;
    std::map<std::string, int> keys_;
    std::string literal_;
    std::vector<CellFormula::Piece> pieces_;
    std::vector<int> referenced_;
};

}  // namespace

std::string column_letters(int index) {
    std::string letters;
    // Letters have no zero, hence the n - 1 in both places. Index 27 starts with n = 28: 27 % 26 =
    // 1 gives B, then n = 27 / 26 = 1 puts A in front, "AB".
    for (int n = index + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters;
}

// Table headings and names in braces both pass through here, so case and outer spaces make no
// difference to a match.
std::string column_key(std::string_view name) {
    return text::lower(text::trim(name));
}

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

std::string CellFormula::filled(int row) const {
    const std::string number = std::to_string(row);
    std::string out = "=IF(";
    // With columns 1 and 3 referenced, row 2 is tested as B2&D2="". The joined text is empty only
    // when both cells are, so one filled cell is enough to calculate.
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

std::variant<CellFormula, std::string> translate_formula(std::string_view text,
                                                         const std::vector<std::string>& columns, int self) {
    auto body = text::trim(text);
    if (!body.empty() && body.front() == '=') {
        // Only one equals sign is dropped, and "=" alone counts as empty.
        body = text::trim(body.substr(1));
    }
    if (body.empty()) {
        return std::string("la fórmula está vacía");
    }
    auto tokens = tokenize_formula(body);
    if (!tokens) {
        return tokens.error();
    }
    return Translator(columns, self).run(*tokens);
}

}  // namespace devserver
