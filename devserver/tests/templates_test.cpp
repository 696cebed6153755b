// Excel templates of the designer's schemas: formulas written as Excel's own, the
// workbook read back part by part, and the job as the client sees it (request, live
// event, status, presigned download, tenant scope, failures).
#include "devserver/templates/templates.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unzip.h>
#include <zip.h>

#include "devserver/formula/formula_nesting.h"
#include "devserver/templates/template_formula.h"
#include "devserver/templates/template_workbook.h"
#include "devserver/workbooks/workbook.h"
#include "stream_reader.h"
#include "test_server.h"

namespace devserver::testing {
namespace {

// --- Formulas ----------------------------------------------------------------------

// Sheet columns A..F of the cases below.
const std::vector<std::string> kColumns = {"id", "cantidad", "precio_unitario", "total", "nombre", "a"};
// Position of "total" in kColumns, the column the formulas are written for. It lets the translator
// refuse a formula that reads its own column.
constexpr int kTotal = 3;

// `ok` defaults to true, so the cases that translate leave it out and those that end with false
// expect an error text in `excel`.
struct FormulaCase {
    const char* formula;
    // Sheet row, counted from 1 with the header in row 1, so the data starts at 2.
    int row;
    const char* excel;  // the expression for that row, or the error
    bool ok = true;
};

// A reference becomes the letter of its position in kColumns plus the row: {cantidad} is at index
// 1, so row 501 gives B501.
TEST(TemplateFormula, TranslatesReferencesNamesSeparatorsAndLiterals) {
    // With ";" between arguments a comma is a decimal mark, so "2,5" becomes 2.5; without ";" the
    // comma separates arguments, as in ROUND({precio_unitario}, 2). CONCAT and IFNA carry the
    // _xlfn. prefix that the file format asks for with functions added after its first version;
    // CONCATENATE does not need it.
    const FormulaCase cases[] = {
        {"{cantidad}*{precio_unitario}", 2, "B2*C2"},
        {"{cantidad}*{precio_unitario}", 501, "B501*C501"},
        {"= {Cantidad} * { precio_unitario }", 7, "B7*C7"},
        // Spanish names, ";" between arguments, "," as the decimal mark in that mode.
        {"=SI({a}>0;{a}*2;0)", 2, "IF(F2>0,F2*2,0)"},
        {"si({Cantidad}>100;\"caro\";\"barato\")", 3, "IF(B3>100,\"caro\",\"barato\")"},
        {"REDONDEAR({precio_unitario};2,5)", 2, "ROUND(C2,2.5)"},
        {"ROUND({precio_unitario}, 2)", 2, "ROUND(C2,2)"},
        {"SI.ERROR({cantidad}/{precio_unitario}; 0)", 4, "IFERROR(B4/C4,0)"},
        {"año(hoy())-{cantidad}", 2, "YEAR(TODAY())-B2"},
        {"Y({a}>0;{cantidad}<>1)", 2, "AND(F2>0,B2<>1)"},
        {"{a}>=verdadero", 2, "F2>=TRUE"},
        {"-{a}%+1.5e3", 2, "-F2%+1.5e3"},
        // Text stays text: braces and ";" inside quotes are not references or separators.
        {"{nombre}&\" {cantidad}; \"", 2, "E2&\" {cantidad}; \""},
        {"CONCATENAR({nombre};\"a\"\"b\")", 2, "CONCATENATE(E2,\"a\"\"b\")"},
        {"CONCAT({nombre},\";\")", 2, "_xlfn.CONCAT(E2,\";\")"},
        {"SI.ND({a};0)", 2, "_xlfn.IFNA(F2,0)"},
        // Errors, worded as the designer words them.
        {"{x}+1", 2, "la columna {x} no existe en esta tabla", false},
        {"{total}*2", 2, "la columna \"total\" no puede usarse a sí misma", false},
        {"SUM({a}", 2, "falta cerrar el paréntesis de SUM", false},
        {"({a}", 2, "falta cerrar un paréntesis )", false},
        {"Hoja1!A1", 2,
         "no se permiten rangos, celdas ni otras hojas: usa las columnas de la tabla como {columna}", false},
        {"1+2", 2, "la fórmula debe usar al menos una columna de la tabla, por ejemplo {cantidad}", false},
        {"A1*{a}", 2,
         "no uses referencias de celda como A1: usa la columna entre llaves, por ejemplo {cantidad}", false},
        {"{a}}", 2, "el carácter \"}\" no está permitido", false},
        {" = ", 2, "la fórmula está vacía", false},
        {"{a};{cantidad}", 2, "sobra \",\" al final de la fórmula", false},
        {"{a}*", 2, "la fórmula está incompleta", false},
        {"\"abc", 2, "falta cerrar unas comillas \"", false},
        // An over-long "2" or "(" is a bad byte, not the character it spells.
        {"{a}+\xc0\xb2", 2, "el byte 0xB2 no forma un carácter válido", false},
        {"\xc0\xa8{a})", 2, "el byte 0xA8 no forma un carácter válido", false},
    };
    for (const auto& c : cases) {
        // The result is a variant, either a CellFormula or the error text, and each branch below
        // first asserts which one it holds.
        const auto result = translate_formula(c.formula, kColumns, kTotal);
        if (c.ok) {
            const auto* formula = std::get_if<CellFormula>(&result);
            // The streamed message is evaluated only when the assertion fails, that is, when the
            // variant holds the error. On success std::get<std::string> would throw.
            ASSERT_NE(formula, nullptr) << c.formula << ": " << std::get<std::string>(result);
            // The row is supplied here and not at translation, so one translated formula serves
            // any row.
            EXPECT_EQ(formula->expression(c.row), c.excel) << c.formula;
        } else {
            const auto* error = std::get_if<std::string>(&result);
            ASSERT_NE(error, nullptr) << c.formula << " was accepted";
            EXPECT_EQ(*error, c.excel) << c.formula;
        }
    }
}

// Repeats `open` and closes it as many times, so `open` must leave exactly one parenthesis
// unclosed: nested_in("SUMA(", "{a}", 2) gives "SUMA(SUMA({a}))".
std::string nested_in(const std::string& open, const std::string& inside, int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    return text + inside + std::string(static_cast<std::size_t>(levels), ')');
}

TEST(TemplateFormula, NestingPastTheLimitIsRefusedBeforeTheDescentGoesDeeper) {
    // Taken from the code under test, so the wording can change without touching the cases.
    const auto refused = formula_nesting_message();
    // The pairs sit on both sides of the boundary: kFormulaNestingLimit levels pass and one more
    // is refused. HOY() adds its own level, so limit - 1 parentheses around it are still accepted
    // and limit are not.
    const struct {
        std::string formula;
        bool ok;
    } cases[] = {
        {nested_in("(", "{a}", kFormulaNestingLimit), true},
        {nested_in("SUMA(", "{a}", kFormulaNestingLimit), true},
        {nested_in("(", "{a}", kFormulaNestingLimit + 1), false},
        {nested_in("SI(", "{a}", kFormulaNestingLimit + 1), false},
        // A call without arguments opens a level as well.
        {nested_in("(", "HOY()+{a}", kFormulaNestingLimit - 1), true},
        {nested_in("(", "HOY()+{a}", kFormulaNestingLimit), false},
        // 12,000 parentheses (24 KB), closed or not: refused at the first level too many.
        {nested_in("(", "{a}", 12000), false},
        {std::string(12000, '(') + "{a}", false},
    };
    for (const auto& c : cases) {
        const auto result = translate_formula(c.formula, kColumns, kTotal);
        if (c.ok) {
            const auto* formula = std::get_if<CellFormula>(&result);
            ASSERT_NE(formula, nullptr) << c.formula << ": " << std::get<std::string>(result);
            // The single column read is {a}, at index 5 of kColumns, however deep it lies.
            EXPECT_EQ(formula->referenced(), std::vector<int>{5});
        } else {
            const auto* error = std::get_if<std::string>(&result);
            // Failure messages print the size or the first 80 characters, since some of these
            // formulas run to 24 KB.
            ASSERT_NE(error, nullptr) << c.formula.size() << " characters accepted";
            EXPECT_EQ(*error, refused) << c.formula.substr(0, 80);
        }
    }
    // The first fault of the text is the one reported.
    EXPECT_EQ(
        std::get<std::string>(translate_formula("{x}+" + nested_in("(", "{a}", 12000), kColumns, kTotal)),
        "la columna {x} no existe en esta tabla");
}

// The formula reads one column twice, to show how repeated references are handled in the list of
// columns and in the blank check.
TEST(TemplateFormula, FilledFormulaIsBlankUntilAReadCellHasAValue) {
    const auto result = translate_formula("{precio_unitario}*{cantidad}+{precio_unitario}", kColumns, kTotal);
    const auto& formula = std::get<CellFormula>(result);
    // Column indexes in order of first use and without repeats: precio_unitario is 2 and cantidad
    // is 1.
    EXPECT_EQ(formula.referenced(), (std::vector<int>{2, 1}));
    // The wrapper joins the cells read and gives a blank while the joined text is empty. C12
    // appears once in that check but twice in the calculation, which is kept whole.
    EXPECT_EQ(formula.filled(12), "=IF(C12&B12=\"\",\"\",C12*B12+C12)");
}

TEST(TemplateFormula, ColumnLettersCarryOverAfterZ) {
    // Letters count without a zero digit, so the width grows at 26 and again at 26 + 26*26 = 702:
    // index 701 is ZZ and 702 is AAA.
    const std::pair<int, const char*> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},  {51, "AZ"},
                                                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [index, letters] : cases) {
        EXPECT_EQ(column_letters(index), letters) << index;
    }
}

// --- Sheet names, keys and file names ------------------------------------------------

TEST(TemplateSheets, NamesAreValidDistinctAndShort) {
    // Longer than the 31 characters Excel allows in a sheet name.
    const std::string long_name(40, 'x');
    // Names that differ only in case count as equal, so later ones take a number. The number has
    // to fit within the limit as well: 27 characters plus " (2)" make 31. The last case is cut by
    // characters and not bytes, as its 31 characters take 35 bytes. An empty name becomes Hoja,
    // and History, which Excel reserves, gets an underscore.
    const struct {
        std::vector<std::string> tables;
        std::vector<std::string> sheets;
    } cases[] = {
        {{"ventas", "Ventas", "VENTAS"}, {"ventas", "Ventas (2)", "VENTAS (3)"}},
        {{"a/b:c*d?e[f]g\\h"}, {"a_b_c_d_e_f_g_h"}},
        {{"'citas'", "", "History"}, {"citas", "Hoja", "History_"}},
        {{long_name, long_name}, {std::string(31, 'x'), std::string(27, 'x') + " (2)"}},
        {{"año contable de la compañía ñandú"}, {"año contable de la compañía ñan"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sheet_names(c.tables), c.sheets);
    }
}

TEST(TemplateSheets, KeyColumnIsTheFirstIntegerCandidateInOrder) {
    // Builds the json of one table from (column, type) pairs; their order fixes the indexes that
    // key_column returns.
    auto table = [](const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& columns) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [column, type] : columns) {
            list.push_back({{"name", column}, {"type", type}});
        }
        return nlohmann::json{{"name", name}, {"columns", list}};
    };
    // Column names are matched without regard to case: ID at index 1 is accepted as id.
    EXPECT_EQ(key_column(table("ventas", {{"fecha", "string"}, {"ID", "integer"}})), 1);
    // A column with the right name but a text type is passed over, and the search goes on to
    // id_ventas.
    EXPECT_EQ(key_column(table("ventas", {{"id", "string"}, {"id_ventas", "bigint"}})), 1);
    // Both columns are integers with candidate names, so the order of the candidates decides and
    // not that of the table: ventas_id wins although it comes second.
    EXPECT_EQ(key_column(table("Ventas", {{"id_ventas", "int"}, {"ventas_id", "long"}})), 1);
    // Returns -1 when nothing fits. id is a decimal, and codigo is an integer but its name is not
    // a candidate.
    EXPECT_EQ(key_column(table("ventas", {{"id", "decimal"}, {"codigo", "integer"}})), -1);
}

TEST(TemplateSheets, FileNameKeepsTheSchemaNameWithoutWhatFileSystemsRefuse) {
    // Refused characters become underscores, while spaces and dots at the ends are cut away. " . "
    // loses everything that way and falls back to the name plantilla.
    const std::pair<const char*, const char*> cases[] = {
        {"Ventas 2025", "Ventas 2025.xlsx"}, {"Ventas/Compras: 2025?", "Ventas_Compras_ 2025_.xlsx"},
        {"  ..informe.. ", "informe.xlsx"},  {"<>", "__.xlsx"},
        {" . ", "plantilla.xlsx"},
    };
    for (const auto& [schema, file] : cases) {
        EXPECT_EQ(template_file_name(schema), file) << schema;
    }
    // The order of keys in the text must not change the hash: the json type keeps the keys of an
    // object sorted, so both texts parse to equal values. A changed value must change it.
    EXPECT_EQ(definition_hash(nlohmann::json::parse(R"({"a":1,"b":[2]})")),
              definition_hash(nlohmann::json::parse(R"({"b":[2],"a":1})")));
    EXPECT_NE(definition_hash(nlohmann::json::parse(R"({"a":1})")),
              definition_hash(nlohmann::json::parse(R"({"a":2})")));
}

// --- The workbook --------------------------------------------------------------------

nlohmann::json sales_definition() {
    // Several tests depend on these positions: total is column 3 of table 0, which some of them
    // overwrite with a formula that cannot be written, and the key of clientes is its second
    // column, so a relation that assumed column A would show up.
    return {
        {"tables",
         {{{"name", "ventas"},
           {"columns",
            {{{"name", "id"}, {"type", "integer"}},
             {{"name", "cantidad"}, {"type", "integer"}},
             {{"name", "precio_unitario"}, {"type", "decimal"}},
             {{"name", "total"},
              {"type", "decimal"},
              {"formula", "=SI({cantidad}>0;{cantidad}*{precio_unitario};0)"}},
             {{"name", "cliente_id"}, {"type", "integer"}},
             {{"name", "nota"}, {"type", "string"}}}}},
          {{"name", "clientes"},
           {"columns", {{{"name", "codigo"}, {"type", "string"}}, {{"name", "id"}, {"type", "integer"}}}}}}},
        {"relations",
         {{{"from_table", "ventas"},
           {"from_column", "cliente_id"},
           {"to_table", "clientes"},
           {"to_column", "id"}}}}};
}

// An .xlsx opened as the zip of XML parts it is.
class Xlsx {
public:
    // minizip needs a path, so the bytes are stored in the object's own folder. A file it cannot
    // open leaves zip_ null, which opened() reports.
    explicit Xlsx(const std::string& bytes) {
        dir_.write("template.xlsx", bytes);
        zip_ = unzOpen64((dir_.path() / "template.xlsx").c_str());
    }
    // Runs before the members are destroyed, so the handle is closed while its folder member still
    // exists.
    ~Xlsx() {
        if (zip_ != nullptr) {
            unzClose(zip_);
        }
    }
    // A copy would hold the same handle and close it a second time.
    Xlsx(const Xlsx&) = delete;
    Xlsx& operator=(const Xlsx&) = delete;

    bool opened() const { return zip_ != nullptr; }

    // Gives null when the zip did not open, the part is missing or cannot be opened, or its XML
    // does not parse. The 1 makes the name case-sensitive. The result is a pointer because a
    // pugixml document cannot be copied.
    std::unique_ptr<pugi::xml_document> part(const std::string& name) {
        if (zip_ == nullptr || unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK ||
            unzOpenCurrentFile(zip_) != UNZ_OK) {
            return nullptr;
        }
        std::string text;
        char buffer[65536];
        int read = 0;
        while ((read = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(read));
        }
        // minizip reads one entry at a time, so this one is closed before another part can be
        // asked for.
        unzCloseCurrentFile(zip_);
        auto doc = std::make_unique<pugi::xml_document>();
        if (!doc->load_string(text.c_str())) {
            return nullptr;
        }
        return doc;
    }

    // Names in the order of the workbook's sheet list, or none if that part cannot be read. Within
    // the class it hides the free function sheet_names, which cleans table names.
    std::vector<std::string> sheet_names() {
        std::vector<std::string> names;
        if (auto workbook = part("xl/workbook.xml")) {
            for (const auto& sheet : workbook->select_nodes("//sheet")) {
                names.emplace_back(sheet.node().attribute("name").value());
            }
        }
        return names;
    }

private:
    virelant::testing::TempDir dir_;
    unzFile zip_ = nullptr;
};

// The two bases differ on purpose of use: columns count like the indexes of a definition and like
// column_letters, rows like the number in "B2".
struct CellAddress {
    int column = 0;  // 0-based
    int row = 0;     // 1-based
};

// Expects capital letters followed by digits, with no $ signs; std::stoi throws if no digits
// follow.
CellAddress address_of(std::string_view text) {
    CellAddress address;
    std::size_t i = 0;
    for (; i < text.size() && std::isupper(static_cast<unsigned char>(text[i])) != 0; ++i) {
        // Letters are digits from 1 to 26. For "AB12", A gives 1 and B gives 1 * 26 + 2 = 28; the
        // subtraction after the loop makes it 27, counted from 0.
        address.column = address.column * 26 + (text[i] - 'A' + 1);
    }
    address.column -= 1;
    address.row = std::stoi(std::string(text.substr(i)));
    return address;
}

// The cell at `address`, found as a spreadsheet places cells: by their "r" or, without
// one, right after the cell (or row) before.
pugi::xml_node cell_at(const pugi::xml_document& sheet, const std::string& address) {
    const auto wanted = address_of(address);
    int row_number = 0;
    for (auto row = sheet.document_element().child("sheetData").child("row"); row;
         row = row.next_sibling("row")) {
        // Done for each row before the test below, because a later row without "r" counts on from
        // this number: after r="2", an unnumbered row is 3.
        row_number = row.attribute("r") ? row.attribute("r").as_int() : row_number + 1;
        if (row_number != wanted.row) {
            continue;
        }
        // One before the first column, so a first cell without "r" lands on column 0.
        int column = -1;
        for (auto cell = row.child("c"); cell; cell = cell.next_sibling("c")) {
            column = cell.attribute("r") ? address_of(cell.attribute("r").value()).column : column + 1;
            if (column == wanted.column) {
                return cell;
            }
        }
    }
    // An empty pugixml node. Its children and text are empty as well, so callers can chain
    // .child("f").text() without checking.
    return {};
}

// `formula` as written in row `from`, moved to row `to` (every reference is relative).
std::string moved_formula(const std::string& formula, int from, int to) {
    // Walks the text in three kinds of step: letters followed by digits are a reference, letters
    // alone are a function name, and anything else is copied one character at a time.
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < formula.size();) {
        std::size_t letters = i;
        // Inside quotes no letters are gathered, so a text such as "B2" is not taken for a
        // reference.
        while (!quoted && letters < formula.size() &&
               std::isupper(static_cast<unsigned char>(formula[letters])) != 0) {
            ++letters;
        }
        std::size_t digits = letters;
        // Digits are looked for only after letters, so a plain number such as 100 is copied
        // unchanged.
        while (letters > i && digits < formula.size() &&
               std::isdigit(static_cast<unsigned char>(formula[digits])) != 0) {
            ++digits;
        }
        if (digits > letters) {
            // The row keeps its distance from the formula's own row: C2 moved from row 2 to row
            // 501 gives 2 - 2 + 501, so C501.
            out += formula.substr(i, letters - i) +
                   std::to_string(std::stoi(formula.substr(letters, digits - letters)) - from + to);
            i = digits;
        } else if (letters > i) {
            out += formula.substr(i, letters - i);
            i = letters;
        } else {
            // A doubled quote inside a text flips the state twice and so leaves it as it was.
            quoted = formula[i] == '"' ? !quoted : quoted;
            out += formula[i++];
        }
    }
    return out;
}

// The formula a spreadsheet computes in `address`: its own, or the shared formula it
// names, moved from its first cell, when that formula's range holds the cell.
std::string formula_at(const pugi::xml_document& sheet, const std::string& address) {
    const auto formula = cell_at(sheet, address).child("f");
    // Three cases end here: no formula, which gives an empty text, a formula of the cell's own,
    // and the first cell of a shared formula, which carries both the text and the range. The other
    // cells of a shared formula hold just its "si" number.
    if (!formula || std::string_view(formula.attribute("t").value()) != "shared" ||
        formula.attribute("ref")) {
        return formula.text().get();
    }
    // The cell that holds the text is the one with the same "si" and a "ref".
    const auto first = sheet
                           .select_node(("//f[@t='shared' and @ref and @si='" +
                                         std::string(formula.attribute("si").value()) + "']")
                                            .c_str())
                           .node();
    const std::string range = first.attribute("ref").value();
    const auto from = address_of(range.substr(0, range.find(':')));
    const auto to = address_of(range.substr(range.find(':') + 1));
    const auto cell = address_of(address);
    if (cell.column < from.column || cell.column > to.column || cell.row < from.row || cell.row > to.row) {
        // Returned as text and not asserted, so the caller's comparison fails and shows the range.
        return "outside " + range;
    }
    // Only the row is moved and the columns stay, which suits a formula shared down a single
    // column.
    return moved_formula(first.text().get(), from.row, cell.row);
}

// Finds the cell by its written "r", unlike cell_at, so it suits cells that carry their address,
// such as the headers. A cell without text gives an empty string.
std::string cell_text(const pugi::xml_document& sheet, const std::string& cell) {
    return sheet.select_node(("//c[@r='" + cell + "']//t").c_str()).node().text().get();
}

struct Validation {
    std::string type;
    std::string formula1;
    std::string error_title;
};

// Keyed by the range exactly as the sheet writes it, so a lookup must name the whole range, such
// as "B2:B100001", and not one cell within it.
std::map<std::string, Validation> validations(const pugi::xml_document& sheet) {
    std::map<std::string, Validation> found;
    for (const auto& node : sheet.select_nodes("//dataValidation")) {
        const auto v = node.node();
        found[v.attribute("sqref").value()] = {v.attribute("type").value(), v.child("formula1").text().get(),
                                               v.attribute("errorTitle").value()};
    }
    return found;
}

// Builds the sales workbook and reads it back in three ways: the XML of its sheets, the
// validations, and at the end the same reader that uploads go through.
TEST(TemplateWorkbook, OneSheetPerTableWithHeaderKeyFormulasAndValidations) {
    const auto bytes = build_template_workbook(sales_definition());
    ASSERT_TRUE(bytes) << bytes.error();
    Xlsx xlsx(*bytes);
    ASSERT_TRUE(xlsx.opened());
    EXPECT_EQ(xlsx.sheet_names(), (std::vector<std::string>{"ventas", "clientes"}));

    const auto ventas = xlsx.part("xl/worksheets/sheet1.xml");
    ASSERT_NE(ventas, nullptr);
    const char* headers[] = {"id", "cantidad", "precio_unitario", "total", "cliente_id", "nota"};
    for (int c = 0; c < 6; ++c) {
        // The header cells are row 1, in the order of the definition: index 3 is D1, which holds
        // total.
        EXPECT_EQ(cell_text(*ventas, column_letters(c) + "1"), headers[c]);
    }
    // A frozen split of one row keeps the header in view while the user scrolls.
    EXPECT_EQ(std::string(ventas->select_node("//pane").node().attribute("state").value()), "frozen");
    EXPECT_EQ(std::string(ventas->select_node("//pane").node().attribute("ySplit").value()), "1");

    // The key counts only the columns people type in (B, C, E, F; D computes itself).
    // Every row the loader reads computes, down to the last one.
    EXPECT_EQ(formula_at(*ventas, "A2"), "IF(COUNTA(B2:C2,E2:F2)=0,\"\",ROW()-1)");
    // ROW()-1 numbers the rows from 1 under the header, so row 501 gets key 500, and only once
    // something has been typed in that row.
    EXPECT_EQ(formula_at(*ventas, "A501"), "IF(COUNTA(B501:C501,E501:F501)=0,\"\",ROW()-1)");
    // 100,000 data rows after the header end at row 100001.
    EXPECT_EQ(formula_at(*ventas, "A100001"), "IF(COUNTA(B100001:C100001,E100001:F100001)=0,\"\",ROW()-1)");
    // The translated formula inside its blank check: SI has become IF and ";" a comma, and the
    // cell stays empty while B2 and C2 both are.
    EXPECT_EQ(formula_at(*ventas, "D2"), "IF(B2&C2=\"\",\"\",IF(B2>0,B2*C2,0))");
    EXPECT_EQ(formula_at(*ventas, "D501"), "IF(B501&C501=\"\",\"\",IF(B501>0,B501*C501,0))");
    EXPECT_EQ(formula_at(*ventas, "D100001"),
              "IF(B100001&C100001=\"\",\"\",IF(B100001>0,B100001*C100001,0))");
    // One row past the end, where no formula may reach.
    EXPECT_EQ(formula_at(*ventas, "D100002"), "");
    // Columns the user types into carry no formula, near the top or far down.
    EXPECT_EQ(formula_at(*ventas, "B2"), "");
    EXPECT_EQ(formula_at(*ventas, "B5000"), "");
    EXPECT_EQ(std::string(ventas->select_node("//dimension").node().attribute("ref").value()), "A1:F100001");
    // The rows below row 2 store no results: the workbook asks to be computed on opening.
    const auto workbook = xlsx.part("xl/workbook.xml");
    ASSERT_NE(workbook, nullptr);
    EXPECT_EQ(std::string(workbook->select_node("//calcPr").node().attribute("fullCalcOnLoad").value()), "1");

    // Each lookup with at() comes after an assertion that the range exists, since at() throws on a
    // missing key.
    const auto checks = validations(*ventas);
    ASSERT_TRUE(checks.contains("B2:B100001"));
    EXPECT_EQ(checks.at("B2:B100001").type, "whole");
    EXPECT_EQ(checks.at("B2:B100001").error_title, "Número entero");
    ASSERT_TRUE(checks.contains("C2:C100001"));
    EXPECT_EQ(checks.at("C2:C100001").type, "decimal");
    // The relation's column lists the key of the related sheet (column B there).
    ASSERT_TRUE(checks.contains("E2:E100001"));
    EXPECT_EQ(checks.at("E2:E100001").type, "list");
    // The $ signs hold the list in place; with relative references it would slide down with each
    // row that uses it.
    EXPECT_EQ(checks.at("E2:E100001").formula1, "'clientes'!$B$2:$B$100001");
    // Computed and text columns take anything.
    EXPECT_FALSE(checks.contains("A2:A100001"));
    EXPECT_FALSE(checks.contains("D2:D100001"));
    EXPECT_FALSE(checks.contains("F2:F100001"));

    const auto clientes = xlsx.part("xl/worksheets/sheet2.xml");
    ASSERT_NE(clientes, nullptr);
    // codigo is the only typed column in clientes, so the count covers the single cell A2, and the
    // key sits in B because id is the second column.
    EXPECT_EQ(formula_at(*clientes, "B2"), "IF(COUNTA(A2)=0,\"\",ROW()-1)");
    EXPECT_EQ(formula_at(*clientes, "B100001"), "IF(COUNTA(A100001)=0,\"\",ROW()-1)");

    // Uploaded untouched, the template is its headers: its blank computed rows hold nothing,
    // so neither sheet holds a table to load.
    const auto read = read_workbook(*bytes);
    const auto* grids = std::get_if<std::vector<SheetGrid>>(&read);
    // Evaluated only if no grids were read, when the variant holds the problem.
    ASSERT_NE(grids, nullptr) << std::get<WorkbookProblem>(read).detail;
    ASSERT_EQ(grids->size(), 2U);
    for (const auto& grid : *grids) {
        // Counts rows with at least one cell that is not null; any_of gives a bool, which adds 0
        // or 1.
        std::size_t filled_rows = 0;
        for (const auto& row : grid.rows) {
            filled_rows +=
                std::any_of(row.begin(), row.end(), [](const auto& cell) { return !cell.is_null(); });
        }
        // The header is the one filled row, so the computed cells below must read as null and not
        // as empty texts.
        EXPECT_EQ(filled_rows, 1U) << grid.name;
    }
    const auto sheets = tables_of_sheets(*grids);
    EXPECT_TRUE(sheets.tables.empty());
    EXPECT_EQ(sheets.left_out.size(), 2U);
}

// A small schema computes on every row an upload may hold; a large one within the budget
// that keeps a template saved by an office suite uploadable, and never under 5,000 rows.
TEST(TemplateWorkbook, ComputedRowsFollowTheSchemasComputedColumns) {
    const struct {
        long computed_columns;
        int rows;
    } cases[] = {{0, 100000}, {1, 100000}, {3, 100000}, {10, 100000}, {20, 50000}, {64, 15625}, {350, 5000}};
    // The figures fit a budget of 1,000,000 computed cells: 20 columns get 50,000 rows and 64 get
    // 15,625. Up to 10 columns the cap of 100,000 rows applies, and 350 columns, which would get
    // 2,857, are raised to the floor of 5,000.
    for (const auto& c : cases) {
        EXPECT_EQ(template_formula_rows(c.computed_columns), c.rows) << c.computed_columns;
    }
}

TEST(TemplateWorkbook, ListSourceQuotesTheRelatedSheetsCleanedName) {
    // The relation writes Pedidos and Cliente with capitals that the tables do not have, so it
    // must be matched without regard to case. The related table's name holds an apostrophe and a
    // colon, each of which needs its own treatment in a sheet reference.
    nlohmann::json definition = {
        {"tables",
         {{{"name", "pedidos"}, {"columns", {{{"name", "cliente"}, {"type", "string"}}}}},
          {{"name", "l'agenda: clientes"},
           {"columns",
            {{{"name", "nombre"}, {"type", "string"}}, {{"name", "codigo"}, {"type", "string"}}}}}}},
        {"relations",
         {{{"from_table", "Pedidos"},
           {"from_column", "Cliente"},
           {"to_table", "l'agenda: clientes"},
           {"to_column", "codigo"}}}}};
    const auto bytes = build_template_workbook(definition);
    ASSERT_TRUE(bytes) << bytes.error();
    Xlsx xlsx(*bytes);
    // The colon is replaced, while the apostrophe may stay because it is not at either end.
    EXPECT_EQ(xlsx.sheet_names(), (std::vector<std::string>{"pedidos", "l'agenda_ clientes"}));
    const auto pedidos = xlsx.part("xl/worksheets/sheet1.xml");
    ASSERT_NE(pedidos, nullptr);
    const auto checks = validations(*pedidos);
    ASSERT_TRUE(checks.contains("A2:A100001"));
    // The reference uses the cleaned sheet name, with its apostrophe doubled as Excel asks inside
    // a quoted name. A text column gets this list as well, because the relation decides it and not
    // the type.
    EXPECT_EQ(checks.at("A2:A100001").formula1, "'l''agenda_ clientes'!$B$2:$B$100001");
}

// --- Recalculated by LibreOffice ------------------------------------------------------

// The parts of an .xlsx file, in their order.
std::vector<std::pair<std::string, std::string>> zip_parts(const std::filesystem::path& file) {
    std::vector<std::pair<std::string, std::string>> parts;
    unzFile zip = unzOpen64(file.c_str());
    // A file that did not open starts the loop at the end-of-list status, so the result is an
    // empty list.
    for (int at = zip != nullptr ? unzGoToFirstFile(zip) : UNZ_END_OF_LIST_OF_FILE; at == UNZ_OK;
         at = unzGoToNextFile(zip)) {
        char name[512];
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        std::string text;
        char buffer[65536];
        int read = 0;
        unzOpenCurrentFile(zip);
        // Zero ends the part and a negative number is an error; either way the loop stops.
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(read));
        }
        unzCloseCurrentFile(zip);
        parts.emplace_back(name, std::move(text));
    }
    if (zip != nullptr) {
        unzClose(zip);
    }
    return parts;
}

void write_zip(const std::filesystem::path& file,
               const std::vector<std::pair<std::string, std::string>>& parts) {
    // Creates the archive anew. The function returns void so that the ASSERT macros can be used;
    // they leave this function only, and the caller goes on with the failure recorded.
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, text] : parts) {
        // Names and order come from `parts`, so a list from zip_parts gives a package laid out
        // like the one it was read from.
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_BEST_SPEED),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
        zipCloseFileInZip(zip);
    }
    // Closing writes the zip's directory of entries; without it the file could not be opened as a
    // zip.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Types `values` (column -> number) into row `row` of the sheet, as a user would: the
// cells take their value and address, the rest of the row stays as it was.
void type_row(pugi::xml_document& sheet, int row, const std::map<int, std::string>& values) {
    // `values` uses 0-based columns and `row` is the sheet's own number: column 1 in row 5000 is
    // B5000. The cell has to exist already, and one with a formula is refused.
    for (const auto& [column, value] : values) {
        const auto address = column_letters(column) + std::to_string(row);
        auto cell = cell_at(sheet, address);
        ASSERT_TRUE(cell) << address;
        ASSERT_FALSE(cell.child("f")) << address << " computes itself";
        // The cell may have been placed by its position alone. The address written here is that
        // same position, so cells after it without an "r" still count on to the same columns.
        cell.append_attribute("r") = address.c_str();
        cell.append_child("v").text() = value.c_str();
    }
}

// pugixml may hand over a document in several pieces, so each call appends.
struct StringSink : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Whether the space-separated ranges of a validation's sqref hold `address`.
bool covers(const std::string& sqref, const std::string& address) {
    const auto cell = address_of(address);
    std::istringstream ranges(sqref);
    for (std::string range; ranges >> range;) {
        const auto colon = range.find(':');
        const auto from = address_of(range.substr(0, colon));
        // A range without a colon is a single cell: substr up to npos takes the whole text, and
        // the end is set equal to the start.
        const auto to = colon == std::string::npos ? from : address_of(range.substr(colon + 1));
        if (cell.column >= from.column && cell.column <= to.column && cell.row >= from.row &&
            cell.row <= to.row) {
            return true;
        }
    }
    return false;
}

// The template, typed into far below the first rows and opened, recalculated and saved
// again by LibreOffice: the row computes and keeps its checks there.
TEST(TemplateWorkbook, RowFiveThousandComputesAndIsCheckedWhenLibreOfficeRecalculates) {
    // Columns A to E are id, cantidad, precio, total and cliente, so total is D and the relation's
    // list belongs to E.
    const nlohmann::json definition = {
        {"tables",
         {{{"name", "pedidos"},
           {"columns",
            {{{"name", "id"}, {"type", "integer"}},
             {{"name", "cantidad"}, {"type", "integer"}},
             {{"name", "precio"}, {"type", "decimal"}},
             {{"name", "total"}, {"type", "decimal"}, {"formula", "{cantidad}*{precio}"}},
             {{"name", "cliente"}, {"type", "integer"}}}}},
          {{"name", "clientes"}, {"columns", {{{"name", "id"}, {"type", "integer"}}}}}}},
        {"relations",
         {{{"from_table", "pedidos"},
           {"from_column", "cliente"},
           {"to_table", "clientes"},
           {"to_column", "id"}}}}};
    const auto bytes = build_template_workbook(definition);
    ASSERT_TRUE(bytes) << bytes.error();
    virelant::testing::TempDir dir;
    dir.write("template.xlsx", *bytes);

    // The whole package is kept in memory and only the first sheet is changed, so LibreOffice gets
    // the other parts as the template has them.
    auto parts = zip_parts(dir.path() / "template.xlsx");
    auto sheet = std::find_if(parts.begin(), parts.end(),
                              [](const auto& p) { return p.first == "xl/worksheets/sheet1.xml"; });
    ASSERT_NE(sheet, parts.end());
    pugi::xml_document pedidos;
    ASSERT_TRUE(pedidos.load_string(sheet->second.c_str()));
    // Types 3 into B5000 and 2.5 into C5000, so D5000 should compute 7.5.
    type_row(pedidos, 5000, {{1, "3"}, {2, "2.5"}});
    StringSink typed;
    // Raw format adds no line breaks or indentation, so the typed values are the only change meant
    // in the sheet.
    pedidos.save(typed, "", pugi::format_raw);
    // Written through the iterator into `parts`, which the archive below is made from.
    sheet->second = typed.text;
    const auto filled = dir.path() / "filled.xlsx";
    write_zip(filled, parts);

    // LibreOffice keeps its profile in the test's folder and writes next to it.
    const auto command = "soffice --headless --norestore -env:UserInstallation=file://" +
                         (dir.path() / "profile").string() + " --convert-to xlsx --outdir " +
                         (dir.path() / "out").string() + " " + filled.string() + " >" +
                         (dir.path() / "soffice.log").string() + " 2>&1";
    // The output of soffice goes to a log in the same folder, and the failure messages here and
    // below print it.
    ASSERT_EQ(std::system(command.c_str()), 0)
        << "LibreOffice (soffice, a test dependency) did not convert: " << dir.read("soffice.log");
    const auto saved = zip_parts(dir.path() / "out" / "filled.xlsx");
    const auto part = std::find_if(saved.begin(), saved.end(),
                                   [](const auto& p) { return p.first == "xl/worksheets/sheet1.xml"; });
    // Also catches a conversion that reported success but left no file, since zip_parts then
    // returns an empty list.
    ASSERT_NE(part, saved.end()) << dir.read("soffice.log");
    pugi::xml_document recalculated;
    ASSERT_TRUE(recalculated.load_string(part->second.c_str()));

    // Reads the result stored in the cell and not its formula; a cell that is missing or holds no
    // value gives an empty text.
    const auto value = [&](const std::string& address) {
        return std::string(cell_at(recalculated, address).child("v").text().get());
    };
    EXPECT_EQ(value("D5000"), "7.5");
    // The key is ROW()-1, and typing in B and C is enough to make it appear.
    EXPECT_EQ(value("A5000"), "4999");
    // The formula must survive the saving too, not just its result.
    EXPECT_EQ(formula_at(recalculated, "D5000"), "IF(B5000&C5000=\"\",\"\",B5000*C5000)");
    // The untouched rows around it stay blank, their formulas waiting.
    EXPECT_EQ(value("D4999"), "");
    EXPECT_EQ(value("A5001"), "");
    EXPECT_EQ(formula_at(recalculated, "D100001"), "IF(B100001&C100001=\"\",\"\",B100001*C100001)");

    std::map<std::string, std::string> checked;  // type -> sqref
    // LibreOffice may write the ranges in another form, so they are gathered by type, joined with
    // the spaces that covers() splits on, and asked about single cells and not compared as text.
    for (const auto& node : recalculated.select_nodes("//dataValidation")) {
        checked[node.node().attribute("type").value()] +=
            std::string(" ") + node.node().attribute("sqref").value();
    }
    EXPECT_TRUE(covers(checked["whole"], "B5000")) << checked["whole"];
    EXPECT_TRUE(covers(checked["decimal"], "C5000")) << checked["decimal"];
    EXPECT_TRUE(covers(checked["list"], "E5000")) << checked["list"];
    // The last row of the template still has its list after the round trip.
    EXPECT_TRUE(covers(checked["list"], "E100001")) << checked["list"];

    // Read back as an upload: the one typed row, the blank computed rows left out.
    const auto read = read_workbook(dir.read("out/filled.xlsx"));
    const auto* grids = std::get_if<std::vector<SheetGrid>>(&read);
    ASSERT_NE(grids, nullptr) << std::get<WorkbookProblem>(read).detail;
    const auto tables = tables_from_grids(*grids);
    ASSERT_FALSE(tables.empty());
    // Row 5000 is the only one with values, although 100,000 rows hold formulas.
    ASSERT_EQ(tables[0].rows.size(), 1U);
    // Both are computed cells, so the reader takes the results that LibreOffice stored: the key at
    // index 0 and the total at index 3.
    EXPECT_EQ(tables[0].rows[0][0], 4999);
    EXPECT_EQ(tables[0].rows[0][3], 7.5);
}

TEST(TemplateWorkbook, FormulaThatCannotBeWrittenFailsNamingTheColumn) {
    auto definition = sales_definition();
    // The column is called precio_unitario, so {precio} names nothing in the table.
    definition["tables"][0]["columns"][3]["formula"] = "{cantidad}*{precio}";
    const auto bytes = build_template_workbook(definition);
    // One formula that cannot be written fails the whole build; no workbook comes back without it.
    // The error names the column and its table and ends with the translator's own reason.
    ASSERT_FALSE(bytes);
    EXPECT_EQ(
        bytes.error(),
        "La fórmula de la columna \"total\" de la tabla \"ventas\" no se puede escribir en Excel: la columna "
        "{precio} no existe en esta tabla");
}

// --- The job -------------------------------------------------------------------------

Options fast_options() {
    // A 5 ms delay lets jobs run apart from the request without making the waits long.
    auto options = test_options();
    options.job_delay = std::chrono::milliseconds(5);
    return options;
}

// The members are built in order: the server first, then the HTTP client and the token, which both
// come from it. The :: in front of testing is needed because the name alone means
// devserver::testing here.
class TemplateJobs : public ::testing::Test {
protected:
    TestServer server{fast_options()};
    httplib::Client http = server.client();
    std::string luis = server.token_for("@luis");

    Answer send(const std::string& method, const std::string& path, const std::string& token,
                const nlohmann::json& body = nullptr) {
        // Qualified, because the member function hides the free one of the same name; a plain send
        // would look for this method and not fit its arguments.
        return testing::send(http, method, path, token, body);
    }

    // Saves a schema and returns its id. The check does not stop the test, as a function with a
    // return value cannot use ASSERT, and a refused schema without an id gives an empty one.
    std::string schema(const std::string& token, const nlohmann::json& definition = sales_definition(),
                       const std::string& name = "Ventas 2025") {
        const auto made =
            send("POST", "/dataloader/schemas", token, {{"name", name}, {"definition", definition}});
        EXPECT_EQ(made.status, 201) << made.body.dump();
        return made.body.value("id", "");
    }

    nlohmann::json status_of(const std::string& token, const std::string& id) {
        return send("GET", "/dataloader/templates/" + id, token).body;
    }

    // Asks for the status until it matches or the shared wait runs out; a body without a status
    // counts as no match.
    bool reaches(const std::string& token, const std::string& id, const std::string& status) {
        return eventually([&] { return status_of(token, id).value("status", "") == status; });
    }

    // The download as the desktop host makes it: the URL alone, no token.
    httplib::Result fetch(const std::string& url) {
        // The client is already bound to the server's address, so only the path and the query are
        // sent.
        const auto prefix = server.base_url();
        EXPECT_EQ(url.substr(0, prefix.size()), prefix);
        return http.Get(url.substr(prefix.size()).c_str());
    }
};

// Follows one job through each place that reports it, namely the request, the event stream, the
// status, the notification and the download, and checks that they agree on the same id, hash and
// file key.
TEST_F(TemplateJobs, RequestCompletesWithEventNotificationAndDownloadableWorkbook) {
    const auto schema_id = schema(luis);
    StreamReader stream(server.port(), luis);
    // The stream must be connected before the template is asked for, or the job could finish
    // before anyone listens.
    ASSERT_TRUE(stream.wait_for_status());

    const auto requested = send("POST", "/dataloader/schemas/" + schema_id + "/template", luis);
    ASSERT_EQ(requested.status, 200) << requested.body.dump();
    const std::string id = requested.body["templateId"];
    EXPECT_EQ(requested.body["fileName"], "Ventas 2025.xlsx");
    EXPECT_EQ(requested.body["definitionHash"], definition_hash(sales_definition()));

    // Waiting for the event means the text taken below already contains it.
    ASSERT_TRUE(stream.wait_for_text("\"status\":\"COMPLETED\""));
    ASSERT_TRUE(reaches(luis, id, "COMPLETED"));
    const auto status = status_of(luis, id);
    EXPECT_EQ(status["id"], id);
    EXPECT_EQ(status["fileName"], "Ventas 2025.xlsx");
    EXPECT_EQ(status["definitionHash"], requested.body["definitionHash"]);
    EXPECT_FALSE(status.contains("message"));
    // Kept for the end, where the file is asked for by its key alone.
    const std::string key = status["fileKey"];

    // The live event: Status, an empty Message and the status as Data.
    const auto text = stream.text();
    const std::string marker = "event: loader-template\ndata: ";
    // The last event is taken, because earlier ones of the same kind may report the job before it
    // completed.
    const auto last = text.rfind(marker);
    ASSERT_NE(last, std::string::npos) << text;
    const auto start = last + marker.size();
    // An event's data is a single line, so the json runs from the marker to the next line break.
    const auto event = nlohmann::json::parse(text.substr(start, text.find('\n', start) - start));
    EXPECT_EQ(event["Status"], "COMPLETED");
    EXPECT_EQ(event["Message"], "");
    EXPECT_EQ(event["Data"]["id"], id);
    EXPECT_EQ(event["Data"]["status"], "COMPLETED");
    EXPECT_EQ(event["Data"]["fileKey"], key);
    EXPECT_TRUE(event["Data"]["downloadUrl"].is_string());

    const auto feed = send("GET", "/notifications?limit=50", luis).body["items"];
    const auto luis_id = server.control("POST", "/token", {{"userName", "@luis"}})["userId"];
    // One job leaves one notification, not one for each status it goes through.
    ASSERT_EQ(feed.size(), 1u) << feed.dump();
    EXPECT_EQ(feed[0]["type"], "loader_template");
    EXPECT_EQ(feed[0]["status"], "COMPLETED");
    EXPECT_EQ(feed[0]["resourceId"], id);
    EXPECT_EQ(feed[0]["actorUserId"], luis_id);
    EXPECT_TRUE(feed[0].contains("finishedAt"));

    const auto download = fetch(status["downloadUrl"].get<std::string>());
    ASSERT_TRUE(download);
    ASSERT_EQ(download->status, 200);
    Xlsx xlsx(download->body);
    EXPECT_EQ(xlsx.sheet_names(), (std::vector<std::string>{"ventas", "clientes"}));

    // The link is the credential: altered or unsigned, it opens nothing.
    auto altered = status["downloadUrl"].get<std::string>();
    // The last character is swapped for a digit it is not, so the link differs whatever it ended
    // in.
    altered.back() = altered.back() == '0' ? '1' : '0';
    EXPECT_EQ(fetch(altered)->status, 403);
    EXPECT_EQ(http.Get(("/objects/" + key).c_str())->status, 403);
}

TEST_F(TemplateJobs, LapsedDownloadLinkIsRefusedAndAFreshStatusGivesANewOne) {
    const std::string id =
        send("POST", "/dataloader/schemas/" + schema(luis) + "/template", luis).body["templateId"];
    ASSERT_TRUE(reaches(luis, id, "COMPLETED"));
    // With a lifetime of 0 the link has lapsed by the time it is used.
    server.control("POST", "/templates", {{"urlLifetimeSeconds", 0}});
    EXPECT_EQ(fetch(status_of(luis, id)["downloadUrl"].get<std::string>())->status, 403);
    server.control("POST", "/templates", {{"urlLifetimeSeconds", 600}});
    // The link is made when the status is asked for, so the same finished template opens again
    // without a new job.
    EXPECT_EQ(fetch(status_of(luis, id)["downloadUrl"].get<std::string>())->status, 200);
}

TEST_F(TemplateJobs, TemplatesBelongToTheTenantAndNeedATable) {
    server.control("POST", "/tenants",
                   {{"name", "Otra"}, {"users", {{{"userName", "@otra"}, {"role", "ADMIN"}}}}});
    const auto otra = server.token_for("@otra");
    const auto ours = schema(luis);
    // Another tenant's schema answers 404, the same as an id that does not exist, so the answer
    // does not tell the two apart.
    EXPECT_EQ(send("POST", "/dataloader/schemas/" + ours + "/template", otra).status, 404);
    EXPECT_EQ(send("POST", "/dataloader/schemas/no-such-id/template", luis).status, 404);

    const std::string id = send("POST", "/dataloader/schemas/" + ours + "/template", luis).body["templateId"];
    EXPECT_EQ(send("GET", "/dataloader/templates/" + id, otra).status, 404);
    EXPECT_EQ(send("GET", "/dataloader/templates/no-such-id", luis).status, 404);
    // Anyone of the tenant may follow it.
    EXPECT_EQ(send("GET", "/dataloader/templates/" + id, server.token_for("@ana")).status, 200);

    const auto empty =
        schema(luis, {{"tables", nlohmann::json::array()}, {"relations", nlohmann::json::array()}});
    const auto refused = send("POST", "/dataloader/schemas/" + empty + "/template", luis);
    // Refused at the request itself, before there is a job that could fail.
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body["message"], "Agrega al menos una tabla antes de generar el Excel");
}

TEST_F(TemplateJobs, ControlsFailAndHoldJobs) {
    const auto schema_id = schema(luis);
    // Makes the next jobs fail with this message until it is switched off again further down.
    server.control("POST", "/templates", {{"fail", true}, {"message", "Sin espacio en el almacenamiento."}});
    StreamReader stream(server.port(), luis);
    ASSERT_TRUE(stream.wait_for_status());
    const std::string failed =
        send("POST", "/dataloader/schemas/" + schema_id + "/template", luis).body["templateId"];
    ASSERT_TRUE(reaches(luis, failed, "FAILED"));
    const auto status = status_of(luis, failed);
    EXPECT_EQ(status["message"], "Sin espacio en el almacenamiento.");
    EXPECT_FALSE(status.contains("downloadUrl"));
    // The json type sorts its keys, so Message comes right before Status and both can be matched
    // as one piece of text.
    EXPECT_TRUE(
        stream.wait_for_text("\"Message\":\"Sin espacio en el almacenamiento.\",\"Status\":\"FAILED\""));

    // A definition whose formula cannot be written fails the job with the reason.
    server.control("POST", "/templates", {{"fail", false}});
    // sales_definition() returns a new value on each call, so this change does not reach the
    // schema saved above.
    auto broken = sales_definition();
    broken["tables"][0]["columns"][3]["formula"] = "{cantidad}*{precio}";
    const std::string bad =
        send("POST", "/dataloader/schemas/" + schema(luis, broken) + "/template", luis).body["templateId"];
    ASSERT_TRUE(reaches(luis, bad, "FAILED"));
    // Searches for a part of the message, which also names the column and the table.
    EXPECT_NE(status_of(luis, bad)["message"].get<std::string>().find("{precio} no existe"),
              std::string::npos);

    // Held: the job reports PROCESSING and keeps doing so while the hold lasts.
    server.control("POST", "/templates", {{"holdMs", 600000}});
    // The hold of 600,000 ms is ten minutes, far longer than the test, so the job cannot finish
    // while it is being watched.
    const std::string held =
        send("POST", "/dataloader/schemas/" + schema_id + "/template", luis).body["templateId"];
    ASSERT_TRUE(reaches(luis, held, "PROCESSING"));
    EXPECT_FALSE(status_of(luis, held).contains("downloadUrl"));
}

TEST(TemplatePersistence, TemplateLeftUnfinishedCompletesAfterARestart) {
    // Declared before both servers so that the folder outlives them; it is the one thing they
    // share.
    const virelant::testing::TempDir scratch;
    auto options = fast_options();
    // Kept on disk and not in memory, so the second server can find the schema and the unfinished
    // job.
    options.in_memory = false;
    options.data_dir = scratch.str();
    // Outside the block, because the id has to outlive the first server.
    std::string id;
    {
        TestServer first(options);
        auto http = first.client();
        const auto luis = first.token_for("@luis");
        const auto made =
            http.Post("/dataloader/schemas", bearer(luis),
                      nlohmann::json{{"name", "Ventas"}, {"definition", sales_definition()}}.dump(),
                      "application/json");
        ASSERT_TRUE(made);
        const std::string schema_id = body_of(made)["id"];
        first.control("POST", "/templates", {{"holdMs", 600000}});
        const auto requested = http.Post(("/dataloader/schemas/" + schema_id + "/template").c_str(),
                                         bearer(luis), "", "application/json");
        ASSERT_TRUE(requested);
        id = body_of(requested)["templateId"];
        // Waits until the job has really started, so the server stops in the middle of it and not
        // before.
        ASSERT_TRUE(eventually([&] {
            return body_of(http.Get(("/dataloader/templates/" + id).c_str(), bearer(luis)))["status"] ==
                   "PROCESSING";
        }));
    }
    // Built from the same options after the first server is gone, so the two do not use the folder
    // at the same time. The job completing shows that the hold did not carry over.
    TestServer second(options);
    auto http = second.client();
    const auto luis = second.token_for("@luis");
    nlohmann::json status;
    ASSERT_TRUE(eventually([&] {
        status = body_of(http.Get(("/dataloader/templates/" + id).c_str(), bearer(luis)));
        return status["status"] == "COMPLETED";
    }));
    const auto url = status["downloadUrl"].get<std::string>();
    // The link is cut by the second server's address, as it was issued by that one.
    const auto download = http.Get(url.substr(second.base_url().size()).c_str());
    ASSERT_TRUE(download);
    ASSERT_EQ(download->status, 200);
    Xlsx xlsx(download->body);
    EXPECT_EQ(xlsx.sheet_names(), (std::vector<std::string>{"ventas", "clientes"}));
}

TEST(TemplatePersistence, DeeplyNestedFormulaFailsItsJobAtEveryRunAndAfterARestart) {
    const virelant::testing::TempDir scratch;
    auto options = fast_options();
    options.in_memory = false;
    options.data_dir = scratch.str();
    auto definition = sales_definition();
    // 12,000 levels, the depth that translate_formula refuses in the nesting test above.
    definition["tables"][0]["columns"][3]["formula"] = nested_in("(", "{cantidad}", 12000);
    // The message is searched and not compared whole, since the failure also names the column and
    // the table.
    const auto failed_with_the_message = [](const nlohmann::json& status) {
        return status.value("status", "") == "FAILED" &&
               status.value("message", "").find(formula_nesting_message()) != std::string::npos;
    };
    std::string schema_id;
    std::string id;
    {
        // Saved as written; the job that would write it is left unfinished.
        TestServer first(options);
        auto http = first.client();
        const auto luis = first.token_for("@luis");
        const auto made = send(http, "POST", "/dataloader/schemas", luis,
                               {{"name", "Profunda"}, {"definition", definition}});
        // Saving accepts the formula as it is; the nesting is judged only when the job writes the
        // workbook.
        ASSERT_EQ(made.status, 201) << made.body.dump();
        schema_id = made.body["id"];
        first.control("POST", "/templates", {{"holdMs", 600000}});
        id = send(http, "POST", "/dataloader/schemas/" + schema_id + "/template", luis).body["templateId"];
        ASSERT_TRUE(eventually([&] {
            return send(http, "GET", "/dataloader/templates/" + id, luis).body["status"] == "PROCESSING";
        }));
    }
    TestServer second(options);
    auto http = second.client();
    const auto luis = second.token_for("@luis");
    nlohmann::json status;
    // Waits for the job to leave PROCESSING whatever the outcome, so a wrong one is shown by the
    // check below and not by a wait that runs out.
    ASSERT_TRUE(eventually([&] {
        status = send(http, "GET", "/dataloader/templates/" + id, luis).body;
        return status.value("status", "") != "PROCESSING";
    }));
    EXPECT_TRUE(failed_with_the_message(status)) << status.dump();
    // Asked again, the job fails the same way and the stand-in goes on answering.
    const std::string again =
        send(http, "POST", "/dataloader/schemas/" + schema_id + "/template", luis).body["templateId"];
    // A new job for the same schema, this time from a plain request and not from one resumed at
    // the start.
    ASSERT_TRUE(eventually([&] {
        status = send(http, "GET", "/dataloader/templates/" + again, luis).body;
        return status.value("status", "") == "FAILED";
    }));
    EXPECT_TRUE(failed_with_the_message(status)) << status.dump();
    // The server is still answering after two attempts, so the depth of the formula has not
    // brought the process down.
    EXPECT_EQ(send(http, "GET", "/dataloader/schemas", luis).status, 200);
}

}  // namespace
}  // namespace devserver::testing
