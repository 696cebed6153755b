/*
 * Builds the upload workbook of a schema definition and returns its bytes. build_template_workbook
 * first turns the JSON into Sheet and Column values with their final sheet names and key columns,
 * then a Writer puts down headers, row 2's formulas and the validations. libxlsxwriter needs a
 * real file, so the result goes to one scratch file; fill_shared_formula_rows then reads that file
 * and writes a second one with the formulas carried down, and that second file is read back. The
 * order is fixed: names are settled before relations are resolved, and the workbook is closed
 * before its formulas are filled down. A column's index in Sheet::columns is also its column in
 * the sheet, and the key, the formulas and the drop-downs rely on that.
 */
#include "devserver/templates/template_workbook.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include <xlsxwriter.h>

#include "devserver/common/crypto.h"
#include "devserver/common/text.h"
#include "devserver/schemas/definition_text.h"
#include "devserver/templates/shared_formula_rows.h"
#include "devserver/templates/template_formula.h"
#include "devserver/templates/xml_text.h"

namespace devserver {

namespace {

// Room for the whole name, including the " (2)" that sheet_names may append.
constexpr std::size_t kMaxSheetName = 31;
// Whole numbers as the stand-in's integer fields hold them; decimals up to Excel's 15
// significant digits.
constexpr double kMinWhole = -2147483648.0;
constexpr double kMaxWhole = 2147483647.0;
constexpr double kDecimalBound = 999999999999999.0;

const std::set<std::string>& integer_types() {
    static const std::set<std::string> types = {"integer", "int", "bigint", "long"};
    return types;
}

const std::set<std::string>& decimal_types() {
    static const std::set<std::string> types = {"decimal", "numeric", "float", "double", "number"};
    return types;
}

// The member `key` of an object as written (untrimmed), when it is a text.
std::string string_of(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    const auto found = object.find(key);
    // A missing member and one that is not a text both come back empty, so callers cannot tell
    // them from a declared empty text.
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Makes one name acceptable to Excel without looking at the others; sheet_names resolves clashes
// afterwards. With xml_text leaving it as it is, "'Ventas/Norte'" becomes "'Ventas_Norte'" and,
// trimmed, "Ventas_Norte".
std::string valid_sheet_name(const std::string& table_name) {
    std::string name;
    for (const char c : xml_text(table_name)) {
        const bool refused = c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' ||
                             c == '\\' || static_cast<unsigned char>(c) < 0x20;
        // One character replaces one, so different tables can meet in the same name: "a/b" and
        // "a:b" both give "a_b".
        name += refused ? '_' : c;
    }
    // Trimmed before the cut, so leading spaces and apostrophes do not use up the 31 characters.
    const auto first = name.find_first_not_of(" '");
    const auto last = name.find_last_not_of(" '");
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    name = std::string(text::prefix(name, kMaxSheetName));
    // Cutting may leave an apostrophe or a space at the end again.
    while (!name.empty() && (name.back() == '\'' || name.back() == ' ')) {
        name.pop_back();
    }
    // Reached by an empty table name and by one made up of spaces and apostrophes.
    if (name.empty()) {
        name = "Hoja";
    }
    // Compared through column_key, so "HISTORY" is caught too. The added "_" cannot pass the
    // limit, as the name is just seven letters long here.
    if (column_key(name) == "history") {
        name += "_";
    }
    return name;
}

// A sheet name inside a formula: always quoted, an apostrophe doubled.
std::string quoted_sheet(const std::string& sheet) {
    // The sheet name "L'Hospitalet" comes out as 'L''Hospitalet'; a single apostrophe inside would
    // end the quoted name early.
    std::string out = "'";
    for (const char c : sheet) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out + "'";
}

struct Column {
    std::string name;
    std::string type;  // trimmed, lower case
    // Empty when none is declared; unless it is the key, the column is then left for people to
    // fill in.
    std::string formula;
};

struct Sheet {
    std::string table;  // as declared
    std::string name;   // as written into the workbook
    std::vector<Column> columns;
    // Index into columns of the self-numbering key, or -1 when the table has none.
    int key = -1;
};

// The column of `name` in `sheet`, compared as the designer compares names.
int column_index(const Sheet& sheet, const std::string& name) {
    // With two columns of the same name the first one wins. An unknown name gives -1, which
    // list_sources takes as a reason to skip the relation.
    const auto key = column_key(name);
    for (std::size_t i = 0; i < sheet.columns.size(); ++i) {
        if (column_key(sheet.columns[i].name) == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// "=IF(COUNTA(B2:D2,F2)=0,"",ROW()-1)": the row's number once anything is typed in
// it, counting only the columns people fill in (formula cells always count as filled).
std::string key_formula(const Sheet& sheet, const std::vector<bool>& computed, int row) {
    // Needs one entry in `computed` per column, with the key's own entry set; otherwise the
    // formula would count its own cell and refer to itself.
    const std::string number = std::to_string(row);
    std::string cells;
    const int count = static_cast<int>(sheet.columns.size());
    for (int i = 0; i < count;) {
        if (computed[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        // Stretches the run over neighbouring input columns. With six columns of which 0 and 4 are
        // computed, i = 1 runs to end = 3 and gives B2:D2, then i = 5 stands alone as F2.
        int end = i;
        while (end + 1 < count && !computed[static_cast<std::size_t>(end + 1)]) {
            ++end;
        }
        if (!cells.empty()) {
            cells += ',';
        }
        cells += column_letters(i) + number;
        if (end > i) {
            cells += ':' + column_letters(end) + number;
        }
        i = end + 1;
    }
    // With nothing to type in there is no cell to count, and COUNTA needs an argument, so the
    // number shows unconditionally. ROW()-1 leaves out the header: row 2 is number 1.
    if (cells.empty()) {
        return "=ROW()-1";
    }
    return "=IF(COUNTA(" + cells + ")=0,\"\",ROW()-1)";
}

// The temporary file libxlsxwriter writes to (it cannot write to memory), removed
// whatever happens.
class ScratchFile {
public:
    // Just picks a path; the file appears when someone writes to it. The fresh UUID keeps two
    // workbooks built at the same time apart.
    ScratchFile()
        : path_(std::filesystem::temp_directory_path() / ("virelant-template-" + crypto::uuid4() + ".xlsx")) {
    }
    ~ScratchFile() {
        // The error_code overload reports instead of throwing, as a destructor must not throw. A
        // file that was never written is no error either.
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    // A copy would remove the same path a second time, possibly while the other object still uses
    // it.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Closes (and so writes) the workbook unless it was closed already.
struct WorkbookCloser {
    // The result of closing is lost here, so the successful path closes by hand to see it; this
    // covers the early returns.
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// Fills one workbook from sheets that are already complete. It borrows both the workbook and the
// sheets, so they must outlive it.
class Writer {
public:
    Writer(lxw_workbook* workbook, std::vector<Sheet>& sheets) : workbook_(workbook), sheets_(sheets) {
        // The format belongs to the workbook, which frees it on closing.
        header_ = workbook_add_format(workbook_);
        format_set_bold(header_);
        format_set_bg_color(header_, 0xDDEBF7);
        format_set_bottom(header_, LXW_BORDER_THIN);
    }

    Status write(const nlohmann::json& relations) {
        // Resolved before the first sheet is written because a relation may point at a later one;
        // its final name is already in sheets_.
        std::map<std::pair<std::size_t, int>, std::string> lists = list_sources(relations);
        for (std::size_t s = 0; s < sheets_.size(); ++s) {
            if (auto written = write_sheet(s, lists); !written) {
                return written;
            }
        }
        return success();
    }

    // The computed columns of each sheet written so far, in order.
    const std::vector<SheetFormulaColumns>& formula_columns() const { return formula_columns_; }

private:
    // (sheet, column) of each relation's source -> the list source in the target sheet.
    std::map<std::pair<std::size_t, int>, std::string> list_sources(const nlohmann::json& relations) const {
        // A relation naming an unknown table or column is passed over rather than failing the
        // workbook. When two relations start from the same column, the later one wins.
        std::map<std::pair<std::size_t, int>, std::string> lists;
        for (const auto& relation : relations) {
            const auto from = sheet_of(string_of(relation, "from_table"));
            const auto to = sheet_of(string_of(relation, "to_table"));
            if (!from || !to) {
                continue;
            }
            const int from_column = column_index(sheets_[*from], string_of(relation, "from_column"));
            const int to_column = column_index(sheets_[*to], string_of(relation, "to_column"));
            if (from_column < 0 || to_column < 0) {
                continue;
            }
            const auto letters = column_letters(to_column);
            // For column 0 of the sheet "Clientes" this gives ='Clientes'!$A$2:$A$100001. The "$"
            // signs keep the range still; without them Excel would shift it down for each row that
            // the validation covers.
            lists[{*from, from_column}] = "=" + quoted_sheet(sheets_[*to].name) + "!$" + letters + "$2:$" +
                                          letters + "$" + std::to_string(kTemplateDataRows + 1);
        }
        return lists;
    }

    // Looks at the declared table name, not at the sheet name, which may have been cut or
    // numbered.
    std::optional<std::size_t> sheet_of(const std::string& table) const {
        const auto key = column_key(table);
        for (std::size_t i = 0; i < sheets_.size(); ++i) {
            if (column_key(sheets_[i].table) == key) {
                return i;
            }
        }
        return std::nullopt;
    }

    Status write_sheet(std::size_t index, const std::map<std::pair<std::size_t, int>, std::string>& lists) {
        const Sheet& sheet = sheets_[index];
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook_, sheet.name.c_str());
        if (worksheet == nullptr) {
            return Failure{"No se pudo crear la hoja " + sheet.name + "."};
        }
        // In sheet order, so the column numbers translate_formula works out are this sheet's
        // columns.
        std::vector<std::string> names;
        for (const auto& column : sheet.columns) {
            names.push_back(column.name);
        }
        // Which columns compute themselves, and how.
        std::vector<bool> computed(sheet.columns.size(), false);
        // For the key column `computed` is true while its entry here stays empty; the loop that
        // writes row 2 tells the two kinds apart that way.
        std::vector<std::optional<CellFormula>> formulas(sheet.columns.size());
        for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
            const int column = static_cast<int>(c);
            // The row number takes precedence over a formula declared on the key column, which is
            // not translated at all.
            if (column == sheet.key) {
                computed[c] = true;
                continue;
            }
            // A relation's column is chosen from its list; the designer allows no formula there.
            if (sheet.columns[c].formula.empty() || lists.contains({index, column})) {
                continue;
            }
            // The first formula that cannot be translated fails the whole workbook, with the
            // column and table named in the message.
            auto translated = translate_formula(sheet.columns[c].formula, names, column);
            if (auto* error = std::get_if<std::string>(&translated)) {
                return Failure{"La fórmula de la columna \"" + sheet.columns[c].name + "\" de la tabla \"" +
                               sheet.table + "\" no se puede escribir en Excel: " + *error};
            }
            formulas[c] = std::move(std::get<CellFormula>(translated));
            computed[c] = true;
        }

        // The header row must be finished before row 2 begins: in constant_memory mode
        // libxlsxwriter flushes a row once a later one is started, and cells added to it
        // afterwards are lost.
        for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            worksheet_write_string(worksheet, 0, col, xml_text(sheet.columns[c].name).c_str(), header_);
            // The name's length plus 4, held between 12 and 40: 6 characters give 12, 20 give 24
            // and 50 give 40.
            const double width =
                static_cast<double>(std::clamp<std::size_t>(text::length(sheet.columns[c].name) + 4, 12, 40));
            worksheet_set_column(worksheet, col, col, width, nullptr);
        }
        worksheet_freeze_panes(worksheet, 1, 0);

        // Row 2's formulas; fill_shared_formula_rows carries them down to the last row.
        // Every computed cell starts blank, so its stored result is the empty text: a
        // program that shows stored results without recalculating shows the same as one
        // that recalculates.
        SheetFormulaColumns& filled = formula_columns_.emplace_back();
        // The entry was added before knowing whether the sheet computes anything, so
        // formula_columns_ has one per sheet, possibly empty, in sheet order.
        for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
            std::string text;
            if (static_cast<int>(c) == sheet.key) {
                text = key_formula(sheet, computed, 2);
            } else if (formulas[c]) {
                text = formulas[c]->filled(2);
            } else {
                continue;
            }
            // libxlsxwriter counts rows from 0 and the formula text from 1, so row 1 here is the
            // row 2 used in the formulas.
            worksheet_write_formula_str(worksheet, 1, static_cast<lxw_col_t>(c), text.c_str(), nullptr, "");
            filled.columns.push_back(static_cast<int>(c));
        }

        // Validations go on the columns people type in. A drop-down comes before the type check,
        // so an integer column with a relation gets the list; a column of another type without a
        // relation gets neither.
        for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
            if (computed[c]) {
                continue;
            }
            const auto list = lists.find({index, static_cast<int>(c)});
            if (list != lists.end()) {
                add_list(worksheet, c, list->second);
            } else if (integer_types().contains(sheet.columns[c].type)) {
                add_number(worksheet, c, LXW_VALIDATION_TYPE_INTEGER, kMinWhole, kMaxWhole, "Número entero",
                           "Escribe un número entero, sin decimales.");
            } else if (decimal_types().contains(sheet.columns[c].type)) {
                add_number(worksheet, c, LXW_VALIDATION_TYPE_DECIMAL, -kDecimalBound, kDecimalBound, "Número",
                           "Escribe un número; los decimales van con la coma o el punto de tu Excel.");
            }
        }
        return success();
    }

    static void add_number(lxw_worksheet* worksheet, std::size_t column, std::uint8_t type, double minimum,
                           double maximum, std::string title, std::string message) {
        lxw_data_validation validation{};
        validation.validate = type;
        validation.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
        validation.minimum_number = minimum;
        validation.maximum_number = maximum;
        // The validation holds bare pointers into title and message, which are parameters and so
        // live until the call below returns.
        validation.error_title = title.data();
        validation.error_message = message.data();
        const auto col = static_cast<lxw_col_t>(column);
        // Zero-based rows 1 to 100,000 are Excel's rows 2 to 100,001: the full data range without
        // the header.
        worksheet_data_validation_range(worksheet, 1, col, kTemplateDataRows, col, &validation);
    }

    static void add_list(lxw_worksheet* worksheet, std::size_t column, std::string source) {
        std::string title = "Valor de la lista";
        std::string message = "Elige un valor de la lista: sale de la hoja relacionada.";
        lxw_data_validation validation{};
        // The list is a range of cells, not fixed values, so it offers whatever has been typed
        // into the related sheet.
        validation.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
        validation.value_formula = source.data();
        validation.error_title = title.data();
        validation.error_message = message.data();
        const auto col = static_cast<lxw_col_t>(column);
        worksheet_data_validation_range(worksheet, 1, col, kTemplateDataRows, col, &validation);
    }

    lxw_workbook* workbook_;
    std::vector<Sheet>& sheets_;
    std::vector<SheetFormulaColumns> formula_columns_;
    lxw_format* header_ = nullptr;
};

}  // namespace

std::vector<std::string> sheet_names(const std::vector<std::string>& table_names) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const auto& table : table_names) {
        const std::string base = valid_sheet_name(table);
        std::string name = base;
        // The number is put on the original base each time round, so suffixes do not pile up.
        // Names handed out are taken as well: after "Ventas" and "ventas (2)", a table really
        // called "Ventas (2)" becomes "Ventas (2) (2)".
        for (int n = 2; taken.contains(column_key(name)); ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            // The base gives way to the suffix: " (2)" has 4 characters and leaves 27 of the base,
            // " (10)" has 5 and leaves 26.
            name = std::string(text::prefix(base, kMaxSheetName - suffix.size())) + suffix;
        }
        taken.insert(column_key(name));
        names.push_back(name);
    }
    return names;
}

int key_column(const nlohmann::json& table) {
    const std::string table_key = column_key(string_of(table, "name"));
    const auto& columns = list_of(table, "columns");
    // The candidates are the outer loop, so their order decides and not that of the columns: in a
    // table "cliente" with integer columns "cliente_id" and "id", "id" wins. An "id" of another
    // type is passed over and the search goes on.
    for (const auto& candidate : {std::string("id"), table_key + "_id", "id_" + table_key}) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (column_key(string_of(columns[i], "name")) == candidate &&
                integer_types().contains(column_key(string_of(columns[i], "type")))) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

int template_formula_rows(long computed_columns) {
    // Guards the division below; with no computed columns there is nothing to fill down.
    if (computed_columns <= 0) {
        return kTemplateDataRows;
    }
    const long rows = kTemplateComputedCells / computed_columns;
    // 25 columns get 1,000,000 / 25 = 40,000 rows. 350 would get 2,857 and are raised to 5,000; 4
    // would get 250,000 and are held to 100,000.
    return static_cast<int>(std::clamp<long>(rows, kTemplateMinFormulaRows, kTemplateDataRows));
}

Result<std::string> build_template_workbook(const nlohmann::json& definition) {
    const auto& tables = list_of(definition, "tables");
    if (tables.empty()) {
        return Failure{"El schema no tiene tablas."};
    }
    std::vector<std::string> table_names;
    for (const auto& table : tables) {
        table_names.push_back(string_of(table, "name"));
    }
    const auto names = sheet_names(table_names);
    std::vector<Sheet> sheets;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // Tables, names and sheets go by the same position. key_column counts along the same
        // "columns" list that is copied below, so its index fits sheet.columns.
        Sheet sheet{table_names[t], names[t], {}, key_column(tables[t])};
        for (const auto& column : list_of(tables[t], "columns")) {
            // The type goes through column_key because the type sets hold lower-case names: "
            // Integer" has to match "integer".
            sheet.columns.push_back({string_of(column, "name"), column_key(string_of(column, "type")),
                                     string_of(column, "formula")});
        }
        sheets.push_back(std::move(sheet));
    }

    // Declared outside the block so that they outlive the workbook handle: on an early return the
    // handle closes, and so writes, the file before it is removed.
    ScratchFile file;
    ScratchFile filled;
    {
        lxw_workbook_options options{};
        // Rows go to disk as they are finished instead of piling up in memory.
        options.constant_memory = LXW_TRUE;
        WorkbookHandle workbook(workbook_new_opt(file.path().c_str(), &options));
        if (!workbook) {
            return Failure{"No se pudo crear el libro de Excel."};
        }
        Writer writer(workbook.get(), sheets);
        if (auto written = writer.write(list_of(definition, "relations")); !written) {
            return Failure{written.error()};
        }
        // Released first, since workbook_close frees the workbook and the handle would otherwise
        // close it again.
        const lxw_error closed = workbook_close(workbook.release());
        if (closed != LXW_NO_ERROR) {
            return Failure{std::string("No se pudo escribir el libro de Excel: ") + lxw_strerror(closed)};
        }
        // Added up over the whole workbook, because the budget of computed cells is shared by its
        // sheets.
        long computed = 0;
        for (const auto& sheet : writer.formula_columns()) {
            computed += static_cast<long>(sheet.columns.size());
        }
        // Needs the closed file, as the workbook is not complete on disk before that. The + 1
        // counts the header: 40,000 data rows end at row 40,001.
        if (auto carried = fill_shared_formula_rows(file.path(), filled.path(), writer.formula_columns(),
                                                    template_formula_rows(computed) + 1);
            !carried) {
            return Failure{carried.error()};
        }
    }
    std::ifstream in(filled.path(), std::ios::binary);
    if (!in) {
        return Failure{"No se pudo leer el libro de Excel generado."};
    }
    // The text is complete before the stream closes and the scratch files are removed.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace devserver
