#include "devserver/workbooks/table_layout.h"

#include <algorithm>

namespace devserver {

namespace {

// A lone text longer than this is a sentence, not the name of a list.
constexpr std::size_t kLongestListName = 60;
// At most this many text rows opening a table are weighed as its header.
constexpr std::size_t kHeaderRowsWeighed = 4;

struct RowShape {
    std::size_t row = 0;
    std::size_t fill = 0;  // cells with a value
    bool all_text = true;
    std::vector<std::size_t> columns;  // of the cells with a value
    std::vector<bool> parenthesised;   // per cell with a value: "(en kg)", "[soles]"
    bool opens_with_total = false;     // its first value is "Total", "Totales", "TOTAL GENERAL"...
};

// Numbers, booleans, and dates or times (ISO text in the grid) are typed; other texts are not.
bool is_typed(const nlohmann::json& value) {
    if (!value.is_string()) {
        return !value.is_null();
    }
    const auto& text = value.get_ref<const std::string&>();
    const auto digits = [&](std::size_t from, std::size_t count) {
        return text.size() >= from + count &&
               std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                           text.begin() + static_cast<std::ptrdiff_t>(from + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    const bool date =
        digits(0, 4) && text.size() >= 10 && text[4] == '-' && digits(5, 2) && text[7] == '-' && digits(8, 2);
    const bool time = text.size() == 8 && digits(0, 2) && text[2] == ':' && digits(3, 2) && text[5] == ':';
    return date || time;
}

// Columns whose values in the rows from `first` on are mostly typed.
std::vector<bool> typed_columns(const SheetGrid& grid, const std::vector<RowShape>& shapes, std::size_t first,
                                std::size_t end) {
    std::vector<std::size_t> typed;
    std::vector<std::size_t> filled;
    for (std::size_t i = first; i < end; ++i) {
        const auto& row = grid.rows[shapes[i].row];
        for (const auto c : shapes[i].columns) {
            if (filled.size() <= c) {
                filled.resize(c + 1, 0);
                typed.resize(c + 1, 0);
            }
            ++filled[c];
            typed[c] += is_typed(table_value(row[c])) ? 1U : 0U;
        }
    }
    std::vector<bool> out(filled.size(), false);
    for (std::size_t c = 0; c < filled.size(); ++c) {
        out[c] = filled[c] > 0 && typed[c] * 2 > filled[c];
    }
    return out;
}

// "Total", "Totales", "TOTAL GENERAL", "Total:": the label of a row that sums the rows above.
bool is_total_label(std::string_view text) {
    std::string folded(text.substr(0, std::min<std::size_t>(text.size(), 8)));
    for (auto& c : folded) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (folded.rfind("total", 0) != 0) {
        return false;
    }
    const std::string_view rest = std::string_view(folded).substr(5);
    return rest.empty() || rest == "es" || rest.front() == ' ' || rest.front() == ':';
}

std::vector<RowShape> shapes_of(const SheetGrid& grid) {
    std::vector<RowShape> shapes;
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        RowShape shape;
        shape.row = r;
        for (std::size_t c = 0; c < grid.rows[r].size(); ++c) {
            const auto value = table_value(grid.rows[r][c]);
            if (value.is_null()) {
                continue;
            }
            ++shape.fill;
            shape.columns.push_back(c);
            const bool text = value.is_string();
            shape.all_text = shape.all_text && !is_typed(value);
            const auto& s = text ? value.get_ref<const std::string&>() : std::string();
            if (shape.fill == 1 && text) {
                shape.opens_with_total = is_total_label(s);
            }
            shape.parenthesised.push_back(
                text && ((s.front() == '(' && s.back() == ')') || (s.front() == '[' && s.back() == ']')));
        }
        if (shape.fill > 0) {
            shapes.push_back(std::move(shape));
        }
    }
    return shapes;
}

std::size_t notes_between(const std::vector<RowShape>& shapes, std::size_t from_row, std::size_t to_row) {
    return static_cast<std::size_t>(std::count_if(shapes.begin(), shapes.end(), [&](const RowShape& shape) {
        return shape.row >= from_row && shape.row < to_row;
    }));
}

SheetLayout layout_of(const SheetGrid& grid, const std::vector<RowShape>& shapes, std::size_t header,
                      std::optional<std::size_t> units, std::size_t end_row) {
    SheetLayout layout;
    layout.header_row = header;
    layout.units_row = units;
    layout.first_data_row = (units ? *units : header) + 1;
    layout.end_row = end_row;
    layout.notes_above = notes_between(shapes, 0, header);
    layout.notes_below = notes_between(shapes, end_row, grid.rows.size());
    return layout;
}

// A row with one value between two records is a record with its other values missing.
bool within_records(const std::vector<RowShape>& shapes, std::size_t i) {
    const auto record = [&](std::size_t at) { return shapes[at].fill >= 2 && !shapes[at].all_text; };
    return i > 0 && i + 1 < shapes.size() && record(i - 1) && record(i + 1);
}

// The longest run of rows with two values or more, as indexes into `shapes`: [first, end).
std::pair<std::size_t, std::size_t> widest_run(const std::vector<RowShape>& shapes) {
    std::pair<std::size_t, std::size_t> best{0, 0};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= shapes.size(); ++i) {
        if (i < shapes.size() && (shapes[i].fill >= 2 || within_records(shapes, i))) {
            continue;
        }
        if (i - start > best.second - best.first) {
            best = {start, i};
        }
        start = i + 1;
    }
    return best;
}

bool is_units_row(const RowShape& row, const RowShape& header, const std::vector<bool>& typed) {
    if (!row.all_text || row.fill > header.fill) {
        return false;
    }
    const bool labels_numbers = std::all_of(row.columns.begin(), row.columns.end(),
                                            [&](std::size_t c) { return c < typed.size() && typed[c]; });
    const bool all_parenthesised =
        std::all_of(row.parenthesised.begin(), row.parenthesised.end(), [](bool p) { return p; });
    return labels_numbers || all_parenthesised;
}

}  // namespace

std::optional<SheetLayout> find_table(const SheetGrid& grid) {
    const auto shapes = shapes_of(grid);
    if (shapes.empty()) {
        return std::nullopt;
    }
    auto [first, end] = widest_run(shapes);
    if (end - first < 2) {
        // A list: its first value names it, the values under it are its rows.
        const auto& name = table_value(grid.rows[shapes[0].row][shapes[0].columns[0]]);
        if (shapes.size() < 2 ||
            (name.is_string() && name.get_ref<const std::string&>().size() > kLongestListName)) {
            return std::nullopt;
        }
        return layout_of(grid, shapes, shapes[0].row, std::nullopt, grid.rows.size());
    }
    // A totals row closing the table sums its records: it is no record of its own.
    while (end - first > 2 && shapes[end - 1].opens_with_total) {
        --end;
    }
    const std::size_t end_row = shapes[end - 1].row + 1;
    std::size_t width = 0;
    for (std::size_t i = first; i < end; ++i) {
        width = std::max(width, shapes[i].fill);
    }
    // Titles that share a row with a date or a second word ("Reporte", "2024"): narrower
    // than half the table, or than the row of texts under them.
    while (end - first > 2 && (shapes[first].fill * 2 < width ||
                               (shapes[first].fill < shapes[first + 1].fill && shapes[first + 1].all_text))) {
        ++first;
    }
    std::size_t texts = 0;
    while (first + texts < end && shapes[first + texts].all_text) {
        ++texts;
    }
    // Notes of two cells over the header: a text row narrower than the one under it.
    while (texts >= 2 && shapes[first].fill < shapes[first + 1].fill) {
        ++first;
        --texts;
    }
    const auto headed_by_first = layout_of(grid, shapes, shapes[first].row, std::nullopt, end_row);
    if (texts < 2 || first + texts == end || texts > kHeaderRowsWeighed) {
        // One header row over its data, or a table of texts, headed by its first row.
        return headed_by_first;
    }
    const auto typed = typed_columns(grid, shapes, first + texts, end);
    if (std::none_of(typed.begin(), typed.end(), [](bool t) { return t; })) {
        return headed_by_first;
    }
    if (texts == 2 && is_units_row(shapes[first + 1], shapes[first], typed)) {
        return layout_of(grid, shapes, shapes[first].row, shapes[first + 1].row, end_row);
    }
    // A narrower text row under the header is a record with its numbers missing; rows as
    // full as the header could each be it.
    auto layout = headed_by_first;
    for (std::size_t i = first; i < first + texts; ++i) {
        if (shapes[i].fill >= shapes[first].fill) {
            layout.header_choices.push_back(shapes[i].row);
        }
    }
    if (layout.header_choices.size() < 2) {
        layout.header_choices.clear();
    }
    return layout;
}

std::optional<SheetLayout> layout_with_header(const SheetGrid& grid, std::size_t header_row) {
    const auto shapes = shapes_of(grid);
    const auto found = std::find_if(shapes.begin(), shapes.end(),
                                    [&](const RowShape& shape) { return shape.row == header_row; });
    if (found == shapes.end()) {
        return std::nullopt;
    }
    const auto table = find_table(grid);
    const std::size_t end_row = table && table->end_row > header_row ? table->end_row : grid.rows.size();
    return layout_of(grid, shapes, header_row, std::nullopt, end_row);
}

}  // namespace devserver
