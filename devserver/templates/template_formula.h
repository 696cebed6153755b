#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace devserver {

// "A" for column 0, "Z" for 25, "AA" for 26: Excel's column letters.
std::string column_letters(int index);

// A column formula of the designer's language turned into Excel's own, ready to be
// written into every data row of its sheet. The designer's language names columns in
// braces ({cantidad}), accepts the Spanish function names of the catalogue and ";"
// between arguments (with "," as a decimal mark then); Excel wants cell addresses,
// canonical English names and ",". The text is split once into literal runs and
// column references, so writing a thousand rows is a concatenation per row.
class CellFormula {
public:
    struct Piece {
        std::string text;  // literal Excel text, or empty for a reference
        int column = -1;   // sheet column of a reference
    };

    CellFormula(std::vector<Piece> pieces, std::vector<int> referenced)
        : pieces_(std::move(pieces)), referenced_(std::move(referenced)) {}

    // The Excel expression for one row (1-based, as Excel numbers them), without "=".
    std::string expression(int row) const;
    // "=IF(C2&D2="","",<expression>)": blank while every cell the formula reads is blank
    // (their texts joined are empty), so an untouched row shows nothing instead of 0 or
    // an error. "&" binds tighter than "=" in Excel.
    std::string filled(int row) const;

    // The sheet columns the formula reads, each once, in order of first use.
    const std::vector<int>& referenced() const { return referenced_; }

private:
    std::vector<Piece> pieces_;
    std::vector<int> referenced_;
};

// Translates `text` for a sheet whose columns are `columns` (declared names, in sheet
// order); `self` is the column the formula belongs to (it may not read itself). An
// error is a Spanish sentence naming what is wrong, as the designer words it.
std::variant<CellFormula, std::string> translate_formula(std::string_view text,
                                                         const std::vector<std::string>& columns, int self);

// Trimmed, in lower case (text::lower, accents kept): how column names are compared.
std::string column_key(std::string_view name);

}  // namespace devserver
