/*
 * Holds the default reading limits and counts what a read takes against them. Readers call the
 * take_ methods as they go and admit_sheet before allocating a sheet. The first limit passed is
 * stored as the problem through refuse, after which each of these calls answers false without
 * counting further.
 */
#include "devserver/workbooks/workbook_limits.h"

namespace devserver {

namespace {

// "1.048.576": Spanish digit grouping.
std::string grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so the positions still to come do not shift: 1048576 becomes
    // "1048.576" and then "1.048.576".
    for (auto at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ".");
    }
    return digits;
}

std::string megabytes(std::uint64_t bytes) {
    return grouped(bytes / (1024 * 1024)) + " MB";
}

}  // namespace

const WorkbookLimits& default_workbook_limits() {
    // Built on first use, so it is ready even for the reader child, which runs before main().
    static const WorkbookLimits limits;
    return limits;
}

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // Continuation bytes have 10 as their top two bits: "año" takes 4 bytes and counts as 3.
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

bool WorkbookBudget::refuse(std::string detail) {
    // Later refusals do not replace the first. The result is always false, so callers can return
    // it directly.
    if (!problem_) {
        problem_ = WorkbookProblem{"workbook_too_large", std::move(detail)};
    }
    return false;
}

bool WorkbookBudget::take_unpacked(std::uint64_t bytes) {
    if (problem_) {
        return false;
    }
    if (bytes > limits_.max_part_bytes) {
        return refuse("El archivo es demasiado grande para leerlo: una de sus partes ocupa más de " +
                      megabytes(limits_.max_part_bytes) + " descomprimida.");
    }
    // With the default limits, three parts of 100 MB each pass the check on a single part, but the
    // third brings the total to 300 MB, over 256.
    unpacked_ += bytes;
    if (unpacked_ > limits_.max_unpacked_bytes) {
        return refuse("El archivo es demasiado grande para leerlo: descomprimido ocupa más de " +
                      megabytes(limits_.max_unpacked_bytes) + ".");
    }
    return true;
}

bool WorkbookBudget::take_cells(std::uint64_t count) {
    if (problem_) {
        return false;
    }
    cells_ += count;
    if (cells_ > limits_.max_cells) {
        return refuse("El libro tiene más de " + grouped(limits_.max_cells) +
                      " celdas; el máximo que se puede leer es ese.");
    }
    return true;
}

bool WorkbookBudget::take_text(std::string_view text) {
    if (problem_) {
        return false;
    }
    // Characters never outnumber bytes, so the count runs only for texts whose byte size is over
    // the limit: 20000 "ñ" are 40000 bytes and still pass.
    if (text.size() > limits_.max_cell_chars && utf8_length(text) > limits_.max_cell_chars) {
        return refuse("Una celda tiene más de " + grouped(limits_.max_cell_chars) +
                      " caracteres, el máximo de Excel.");
    }
    text_ += text.size();
    if (text_ > limits_.max_text_bytes) {
        return refuse("Los textos del libro ocupan más de " + megabytes(limits_.max_text_bytes) +
                      "; el máximo que se puede leer es ese.");
    }
    return true;
}

bool WorkbookBudget::admit_sheet(std::string_view sheet, std::uint64_t rows, std::uint64_t columns) {
    if (problem_) {
        return false;
    }
    if (rows > limits_.max_rows || columns > limits_.max_columns) {
        return refuse("La hoja \"" + std::string(sheet) + "\" dice tener " + grouped(rows) + " filas y " +
                      grouped(columns) + " columnas; el máximo es " + grouped(limits_.max_rows) +
                      " filas y " + grouped(limits_.max_columns) + " columnas.");
    }
    // Multiplied only after both sides are bounded, so the default limits cannot overflow it. A
    // sheet of 1048576 rows passes with 9 columns and is refused with 10. Nothing is added to
    // cells_ here; take_cells does that.
    if (rows * columns > limits_.max_cells) {
        return refuse("La hoja \"" + std::string(sheet) + "\" dice tener " + grouped(rows * columns) +
                      " celdas; el máximo que se puede leer es " + grouped(limits_.max_cells) + ".");
    }
    return true;
}

}  // namespace devserver
