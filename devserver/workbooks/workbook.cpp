#include "devserver/workbooks/workbook.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <set>

#include "devserver/workbooks/workbook_limits.h"
#include "devserver/workbooks/xls_reader.h"
#include "devserver/workbooks/xlsx_reader.h"

namespace devserver {

namespace {

constexpr std::string_view kZipSignature{"PK\x03\x04", 4};
constexpr std::string_view kCompoundSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

std::string column_letters(std::size_t index) {
    std::string letters;
    ++index;
    while (index > 0) {
        const auto rest = (index - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + rest));
        index = (index - 1) / 26;
    }
    return letters;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Surrounding spaces off and inner runs of spaces made one.
std::string tidy(std::string_view text) {
    std::string out;
    bool pending_space = false;
    for (const char c : text) {
        if (is_space(c)) {
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) {
            out.push_back(' ');
            pending_space = false;
        }
        out.push_back(c);
    }
    return out;
}

const nlohmann::json& at(const std::vector<nlohmann::json>& row, std::size_t column) {
    static const nlohmann::json empty;
    return column < row.size() ? row[column] : empty;
}

// Texts made only of spaces are empty cells for the data model.
nlohmann::json clean_value(const nlohmann::json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        std::size_t start = 0;
        std::size_t end = text.size();
        while (start < end && is_space(text[start])) {
            ++start;
        }
        while (end > start && is_space(text[end - 1])) {
            --end;
        }
        if (start == end) {
            return nullptr;
        }
        return text.substr(start, end - start);
    }
    return value;
}

Table table_from_grid(const SheetGrid& grid) {
    Table table;
    table.name = tidy(grid.name);
    std::size_t header_row = grid.rows.size();
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        for (const auto& value : grid.rows[r]) {
            if (!clean_value(value).is_null()) {
                header_row = r;
                break;
            }
        }
        if (header_row != grid.rows.size()) {
            break;
        }
    }
    if (header_row == grid.rows.size()) {
        return table;
    }
    std::size_t width = 0;
    for (std::size_t r = header_row; r < grid.rows.size(); ++r) {
        width = std::max(width, grid.rows[r].size());
    }
    const auto has_data_below = [&](std::size_t column) {
        for (std::size_t r = header_row + 1; r < grid.rows.size(); ++r) {
            if (!clean_value(at(grid.rows[r], column)).is_null()) {
                return true;
            }
        }
        return false;
    };

    std::vector<std::size_t> kept;
    std::set<std::string> seen;
    for (std::size_t column = 0; column < width; ++column) {
        const std::string name = tidy(value_text(at(grid.rows[header_row], column)));
        if (name.empty()) {
            if (has_data_below(column)) {
                table.skipped.push_back({"Columna " + column_letters(column),
                                         "La columna no tiene encabezado; sus valores no se cargarán."});
            }
            continue;
        }
        if (!seen.insert(field_key(name)).second) {
            table.skipped.push_back({name, "La columna está repetida; solo se carga la primera."});
            continue;
        }
        table.fields.push_back(name);
        kept.push_back(column);
    }
    for (std::size_t r = header_row + 1; r < grid.rows.size(); ++r) {
        std::vector<nlohmann::json> row;
        row.reserve(kept.size());
        bool any = false;
        for (const auto column : kept) {
            row.push_back(clean_value(at(grid.rows[r], column)));
            any = any || !row.back().is_null();
        }
        if (any) {
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

}  // namespace

std::size_t Table::field_index(std::string_view field) const {
    const auto key = field_key(field);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (field_key(fields[i]) == key) {
            return i;
        }
    }
    return std::string::npos;
}

std::vector<Table> tables_from_grids(const std::vector<SheetGrid>& grids) {
    std::vector<Table> tables;
    for (const auto& grid : grids) {
        auto table = table_from_grid(grid);
        if (!table.fields.empty()) {
            tables.push_back(std::move(table));
        }
    }
    return tables;
}

GridsOrProblem read_workbook(std::string_view bytes) {
    return read_workbook(bytes, default_workbook_limits());
}

GridsOrProblem read_workbook(std::string_view bytes, const WorkbookLimits& limits) {
    try {
        if (bytes.substr(0, kZipSignature.size()) == kZipSignature) {
            return read_xlsx(bytes, limits);
        }
        if (bytes.substr(0, kCompoundSignature.size()) == kCompoundSignature) {
            return read_xls(bytes, limits);
        }
    } catch (const std::bad_alloc&) {
        return WorkbookProblem{"workbook_too_large", std::string(kOutOfMemoryDetail)};
    }
    return WorkbookProblem{"invalid_file", "El archivo no es un libro de Excel (.xlsx o .xls)."};
}

std::string value_text(const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "true" : "false";
    }
    if (value.is_number_integer()) {
        return std::to_string(value.get<std::int64_t>());
    }
    if (value.is_number_unsigned()) {
        return std::to_string(value.get<std::uint64_t>());
    }
    if (value.is_number_float()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", value.get<double>());
        return text;
    }
    return {};
}

nlohmann::json number_value(double number) {
    constexpr double kExact = 9007199254740992.0;  // 2^53: every integer below is exact
    if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < kExact) {
        return static_cast<std::int64_t>(number);
    }
    if (!std::isfinite(number)) {
        return nullptr;
    }
    return number;
}

std::string field_key(std::string_view name) {
    std::string key = tidy(name);
    for (auto& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

}  // namespace devserver
