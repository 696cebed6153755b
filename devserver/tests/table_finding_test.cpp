// Finding a sheet's table among the titles and notes around it, and reading its cells
// as Excel does, from both file formats.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "devserver/workbooks/workbook.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;
using Rows = std::vector<std::vector<json>>;

// Turns workbook bytes into tables in two steps, read_workbook and then tables_of_sheets. An
// ASSERT macro cannot be used in a function that returns a value, so a reading problem is recorded
// with ADD_FAILURE and an empty result is returned. Callers therefore assert the number of tables
// before they index into them.
SheetTables read_tables(const std::string& bytes) {
    auto read = read_workbook(bytes);
    if (const auto* problem = std::get_if<WorkbookProblem>(&read)) {
        ADD_FAILURE() << problem->kind << ": " << problem->detail;
        return {};
    }
    // The problem alternative has returned above, so std::get finds the grids and does not throw.
    return tables_of_sheets(std::get<std::vector<SheetGrid>>(read));
}

// One sheet and what reading it must give. The layouts below fill this struct by position, so a
// new or moved field has to be matched in each of them.
struct Layout {
    const char* name;
    Rows sheet;
    std::vector<std::string> fields;
    Rows rows;
    // Zero-based row of the sheet, blank rows counted: in the first layout the header follows
    // three texts and one blank row, which gives 4.
    std::size_t header_row;
    // Zero-based like header_row, and empty when no row under the header holds units.
    std::optional<std::size_t> units_row;
    // Rows with content that stay out of the table, above or below it. Blank rows do not count, so
    // the first layout has 3 above and 1 below, 4 in total; a closing totals row counts as one
    // too.
    std::size_t notes;
    std::vector<std::size_t> choices;  // header rows the user is asked to choose among
};

TEST(TableFinding, EachLayoutGivesItsTableCellByCellInBothFormats) {
    // Each layout holds one decision of the table finder. Units join the field names, with
    // parentheses added where the sheet has none: "soles" turns Precio into "Precio (soles)",
    // while "(en kg)" is joined as it is. In the last layout rows 0 and 1 could both be the
    // header, so row 0 is used for the time being and both are offered as choices.
    const Layout layouts[] = {
        {"a title and notes above the table and a note under it",
         {{"Ventas de marzo de 2024"},
          {"Fuente: sistema de caja"},
          {},
          {"Montos en soles, sin IGV"},
          {"Fecha", "Producto", "Cantidad", "Monto"},
          {"2024-03-01", "Lápiz", 3, 4.5},
          {"2024-03-02", "Cuaderno", 1, 12},
          {},
          {"Elaborado por Ana"}},
         {"Fecha", "Producto", "Cantidad", "Monto"},
         {{"2024-03-01", "Lápiz", 3, 4.5}, {"2024-03-02", "Cuaderno", 1, 12}},
         4,
         std::nullopt,
         4,
         {}},
        {"a units row under the header",
         {{"Producto", "Peso", "Precio"}, {nullptr, "(en kg)", "soles"}, {"Arroz", 1, 4.2}, {"Azúcar", 2, 5}},
         {"Producto", "Peso (en kg)", "Precio (soles)"},
         {{"Arroz", 1, 4.2}, {"Azúcar", 2, 5}},
         0,
         1,
         0,
         {}},
        {"a table away from A1",
         {{},
          {},
          {nullptr, nullptr, "Código", "Nombre"},
          {nullptr, nullptr, "C1", "Ana"},
          {nullptr, nullptr, "C2", "Luis"}},
         {"Código", "Nombre"},
         {{"C1", "Ana"}, {"C2", "Luis"}},
         2,
         std::nullopt,
         0,
         {}},
        {"a title sharing its row with a year",
         {{"Reporte", 2024}, {"Tienda", "Monto", "Unidades"}, {"A", 1, 2}, {"B", 2, 3}},
         {"Tienda", "Monto", "Unidades"},
         {{"A", 1, 2}, {"B", 2, 3}},
         1,
         std::nullopt,
         1,
         {}},
        {"a record of texts whose numbers are missing stays a record",
         {{"Cliente", "Ciudad", "Deuda"}, {"Ana", "Lima", nullptr}, {"Luis", "Cusco", 20}},
         {"Cliente", "Ciudad", "Deuda"},
         {{"Ana", "Lima", nullptr}, {"Luis", "Cusco", 20}},
         0,
         std::nullopt,
         0,
         {}},
        {"a record with one value between records, and a totals row closing the table",
         {{"Tienda", "Unidades", "Monto"},
          {"Norte", 2, 10},
          {nullptr, nullptr, 7},
          {"Sur", 1, 4},
          {"Total general", 3, 21}},
         {"Tienda", "Unidades", "Monto"},
         {{"Norte", 2, 10}, {nullptr, nullptr, 7}, {"Sur", 1, 4}},
         0,
         std::nullopt,
         1,
         {}},
        {"two full rows of texts over numbers: the header is unclear",
         {{"Región", "Enero", "Febrero"}, {"Zona", "Mes 1", "Mes 2"}, {"Norte", 10, 20}, {"Sur", 5, 7}},
         {"Región", "Enero", "Febrero"},
         {{"Zona", "Mes 1", "Mes 2"}, {"Norte", 10, 20}, {"Sur", 5, 7}},
         0,
         std::nullopt,
         0,
         {0, 1}},
    };
    // Seven layouts in two formats make 14 reads through the same assertions, so the trace has to
    // say which layout and which format failed.
    for (const auto& layout : layouts) {
        for (const bool legacy : {false, true}) {
            SCOPED_TRACE(std::string(layout.name) + (legacy ? " (.xls)" : " (.xlsx)"));
            const std::vector<SheetSpec> sheets{{"Datos", layout.sheet}};
            const auto read = read_tables(legacy ? make_xls(sheets) : make_xlsx(sheets));
            // Fatal, because tables[0] is read next.
            ASSERT_EQ(read.tables.size(), 1u);
            EXPECT_TRUE(read.left_out.empty());
            const auto& table = read.tables[0];
            EXPECT_EQ(table.fields, layout.fields);
            // The json type compares numbers by value, so 12 in the layout also matches a cell
            // read as 12.0.
            EXPECT_EQ(table.rows, layout.rows);
            EXPECT_EQ(table.header_row, layout.header_row);
            EXPECT_EQ(table.units_row, layout.units_row);
            EXPECT_EQ(table.notes_skipped, layout.notes);
            // Just the row of each choice is compared here; the preview lines have their own test
            // below.
            std::vector<std::size_t> choices;
            for (const auto& choice : table.header_choices) {
                choices.push_back(choice.row);
            }
            EXPECT_EQ(choices, layout.choices);
        }
    }
}

// Reads the same sheet twice: first with no header given, to see what is offered, then with the
// user's answer passed in, to see that the table follows it.
TEST(TableFinding, AnUnclearHeaderOffersEachCandidateWithTheLinesItGives) {
    const auto read = read_tables(make_xlsx(
        {{"Datos",
          {{"Región", "Enero", "Febrero"}, {"Zona", "Mes 1", "Mes 2"}, {"Norte", 10, 20}, {"Sur", 5, 7}}}}));
    ASSERT_EQ(read.tables.size(), 1u);
    const auto& choices = read.tables[0].header_choices;
    ASSERT_EQ(choices.size(), 2u);
    // A preview starts at its candidate row and joins the cells of each row with " · ". Candidate
    // 0 gives four lines, and candidate 1 gives three because the row above it drops out.
    EXPECT_EQ(choices[0].preview,
              (std::vector<std::string>{"Región · Enero · Febrero", "Zona · Mes 1 · Mes 2", "Norte · 10 · 20",
                                        "Sur · 5 · 7"}));
    EXPECT_EQ(choices[1].preview,
              (std::vector<std::string>{"Zona · Mes 1 · Mes 2", "Norte · 10 · 20", "Sur · 5 · 7"}));

    // The row the user chose heads the table; the rows above it are left out.
    const auto grids = std::get<std::vector<SheetGrid>>(read_workbook(make_xlsx(
        {{"Datos",
          {{"Región", "Enero", "Febrero"}, {"Zona", "Mes 1", "Mes 2"}, {"Norte", 10, 20}, {"Sur", 5, 7}}}})));
    // The second argument maps a sheet name to a zero-based header row, so 1 picks the row that
    // starts with Zona.
    const auto chosen = tables_of_sheets(grids, {{"Datos", 1}});
    ASSERT_EQ(chosen.tables.size(), 1u);
    EXPECT_EQ(chosen.tables[0].fields, (std::vector<std::string>{"Zona", "Mes 1", "Mes 2"}));
    EXPECT_EQ(chosen.tables[0].rows, (Rows{{"Norte", 10, 20}, {"Sur", 5, 7}}));
    // The Región row, which was the header before the choice, now lies above the table and counts
    // as a skipped note.
    EXPECT_EQ(chosen.tables[0].notes_skipped, 1u);
    // With the row given there is nothing left to ask, so no choices come back.
    EXPECT_TRUE(chosen.tables[0].header_choices.empty());
}

// Puts a long sentence, a lone title and an empty sheet beside one real table. The table must come
// through although it is the last sheet, and the others must not turn into tables of their own.
TEST(TableFinding, SheetsWithNothingTableLikeAreLeftOutByName) {
    const auto read = read_tables(make_xlsx({
        {"Notas",
         {{"Este libro se generó automáticamente a partir del sistema de caja; el detalle está en la hoja "
           "siguiente."}}},
        {"Portada", {{"Ventas 2024"}}},
        {"Vacía", {}},
        {"Ventas", {{"Tienda", "Monto"}, {"A", 1}}},
    }));
    ASSERT_EQ(read.tables.size(), 1u);
    EXPECT_EQ(read.tables[0].name, "Ventas");
    // An empty sheet is no news; sheets with only words on them are named.
    EXPECT_EQ(read.left_out, (std::vector<std::string>{"Notas", "Portada"}));
}

TEST(TableFinding, NumberCellsAreNumbersWhateverSpacesSurroundTheirValue) {
    // The rows are written as raw XML so that spaces can stand inside the v elements. B2 and B3
    // have no t attribute, which makes them number cells, while t="str" marks C2 and C3 as text: "
    // 41" must give the number 41 and " 7 " the text "7".
    const auto read = read_tables(xlsx_with_sheet(
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Cliente</t></is></c><c r="B1" t="inlineStr"><is><t>Edad</t></is></c>)"
        R"(<c r="C1" t="inlineStr"><is><t>Código</t></is></c></row>)"
        R"(<row r="2"><c r="A2" t="inlineStr"><is><t>Ana</t></is></c><c r="B2"><v> 41</v></c>)"
        R"(<c r="C2" t="str"><v> 7 </v></c></row>)"
        R"(<row r="3"><c r="A3" t="inlineStr"><is><t>Luis</t></is></c><c r="B3"><v>38 </v></c>)"
        R"(<c r="C3" t="str"><v>8</v></c></row>)"));
    ASSERT_EQ(read.tables.size(), 1u);
    // A number cell is a number; a text cell keeps being text, digits or not.
    EXPECT_EQ(read.tables[0].rows, (Rows{{"Ana", 41, "7"}, {"Luis", 38, "8"}}));
    // Equality alone would also accept 41.0, so the integer type is checked separately.
    EXPECT_TRUE(read.tables[0].rows[0][1].is_number_integer());
}

// The same sheets saved as .xlsx and in the ways Excel writes .xls read alike, so a copy
// in the other format is recognised as the same data.
TEST(TableFinding, TheSameWorkbookReadsAlikeFromXlsxAndFromEachXlsEncoding) {
    // The values cover what the formats store differently: accented text, booleans, a fraction, a
    // zero, and one note that appears in two rows.
    const std::vector<SheetSpec> sheets{
        {"Clientes",
         {{"Nombre", "Activo", "Deuda", "Nota"},
          {"María José Ñahui", true, 12.5, "Pagó en cuotas durante el verano"},
          {"Luis", false, 0, "Sin observaciones"},
          {"Ana", true, 3, "Pagó en cuotas durante el verano"}}},
    };
    const auto expected = read_tables(make_xlsx(sheets));
    ASSERT_EQ(expected.tables.size(), 1u);
    // The .xlsx reading is the reference for the .xls ones, so it is checked against literal
    // values first; otherwise two equally wrong readings would agree.
    ASSERT_EQ(expected.tables[0].rows[0],
              (std::vector<json>{"María José Ñahui", true, 12.5, "Pagó en cuotas durante el verano"}));
    // The cases differ only in the writer's options. With 24 in place of 8224 the shared strings
    // are cut into small records, so a note of 32 characters has to be put together again from its
    // pieces.
    const struct {
        const char* name;
        XlsOptions options;
    } encodings[] = {
        {"texts in LABEL records", {}},
        {"texts in the shared string table", {true, 8224, false}},
        {"shared strings continued mid-text in small records", {true, 24, false}},
        {"an Excel 5 stream beside the Excel 97 one", {true, 8224, true}},
    };
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        const auto read = read_tables(make_xls(sheets, encoding.options));
        ASSERT_EQ(read.tables.size(), 1u);
        EXPECT_EQ(read.tables[0].fields, expected.tables[0].fields);
        EXPECT_EQ(read.tables[0].rows, expected.tables[0].rows);
    }
}

// A report as LibreOffice Calc writes it, in both formats (tests/e2e/fixtures/README.md):
// two title lines, the header, a units row, dates, booleans, accented texts and a note
// under the table. Our own fixture writer above cannot stand in for what an office suite
// really writes.
TEST(TableFinding, AnOfficeSuitesReportReadsAlikeInBothFormats) {
    // Dates are expected as ISO text and the Pagado column as real booleans, whichever of the two
    // files they come from.
    const Rows rows{{"2026-01-05", "Té verde", 3, 12.5, true},
                    {"2026-01-09", "Café molido", 5, 20, false},
                    {"2026-02-11", "Té verde", 2, 12.5, true},
                    {"2026-03-02", "Cacao", 7, 30, true}};
    for (const char* file : {"Reporte_ventas.xlsx", "Reporte_ventas.xls"}) {
        SCOPED_TRACE(file);
        // Binary mode keeps the bytes of the zip or .xls file as they are on platforms that
        // translate line ends.
        std::ifstream in(std::string(WORKBOOK_FIXTURES_DIR) + "/" + file, std::ios::binary);
        ASSERT_TRUE(in) << "missing fixture";
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const auto read = read_tables(bytes.str());
        ASSERT_EQ(read.tables.size(), 1u);
        const auto& table = read.tables[0];
        EXPECT_EQ(table.name, "Reporte");
        // The units row has been joined to the names, and Producto and Pagado, which have no unit,
        // keep theirs plain.
        EXPECT_EQ(table.fields,
                  (std::vector<std::string>{"Fecha (dd/mm/aaaa)", "Producto", "Cantidad (unidades)",
                                            "Precio unitario (soles)", "Pagado"}));
        EXPECT_EQ(table.rows, rows);
        // Index 3 is the fourth row: the two title lines and a blank row come before it.
        EXPECT_EQ(table.header_row, 3u);
        EXPECT_EQ(table.units_row, std::optional<std::size_t>{4});
        // Two titles above and one note below make 3; the blank row is not counted.
        EXPECT_EQ(table.notes_skipped, 3u);
    }
}

}  // namespace
}  // namespace devserver::testing
