// Reading uploaded workbooks into tables: cell types, headers, and files that are not
// workbooks at all.
#include "devserver/workbooks/workbook.h"

#include <gtest/gtest.h>

#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// Reads the bytes and turns the grids into tables. A read problem is recorded as a non-fatal
// failure, because the fatal assertions work only in functions returning void. The caller then
// gets an empty list, so it must assert the table count before indexing.
std::vector<Table> tables_of(const std::string& bytes) {
    auto read = read_workbook(bytes);
    if (const auto* problem = std::get_if<WorkbookProblem>(&read)) {
        ADD_FAILURE() << problem->kind << ": " << problem->detail;
        return {};
    }
    return tables_from_grids(std::get<std::vector<SheetGrid>>(read));
}

TEST(Workbook, SheetsBecomeTablesWithTypedValuesWhicheverWayStringsAreStored) {
    const std::vector<SheetSpec> sheets{
        {"Ventas",
         {{nullptr, nullptr, nullptr},  // blank rows above the header are not the header
          {"Fecha", " Cliente ", "Total", nullptr, "Activo", "total"},
          {45000, "Ana María", 12.5, "sin título", true, 1},
          {},
          {45001, "  ", 3, nullptr, false, 2}}},
        {"Vacía", {}},
        {"Clientes", {{"id", "nombre"}, {"C1", "Norte"}}},
    };
    // Both storage forms must give the same tables, so one set of expectations runs against each.
    for (const bool inline_strings : {false, true}) {
        SCOPED_TRACE(inline_strings ? "inline strings" : "shared strings");
        const auto tables = tables_of(make_xlsx(sheets, inline_strings));
        ASSERT_EQ(tables.size(), 2u);  // the empty sheet is no table

        const auto& ventas = tables[0];
        EXPECT_EQ(ventas.name, "Ventas");
        EXPECT_EQ(ventas.fields, (std::vector<std::string>{"Fecha", "Cliente", "Total", "Activo"}));
        ASSERT_EQ(ventas.rows.size(), 2u);  // the empty row is dropped
        EXPECT_EQ(ventas.rows[0], (std::vector<json>{45000, "Ana María", 12.5, true}));
        // JSON equality treats 45000 and 45000.0 as equal, so the comparison above would not
        // notice a floating-point value; the type needs its own check.
        EXPECT_TRUE(ventas.rows[0][0].is_number_integer());
        // The client cell held only spaces, and such a text is expected to come back as null.
        EXPECT_EQ(ventas.rows[1], (std::vector<json>{45001, nullptr, 3, false}));
        ASSERT_EQ(ventas.skipped.size(), 2u);
        EXPECT_EQ(ventas.skipped[0].field, "Columna D");  // data under no header
        EXPECT_EQ(ventas.skipped[1].field, "total");      // the same name twice
        // Lookup is expected to ignore case and surrounding spaces, finding "Total" at index 2.
        EXPECT_EQ(ventas.field_index("  TOTAL "), 2u);

        EXPECT_EQ(tables[1].name, "Clientes");
        EXPECT_EQ(tables[1].rows, (std::vector<std::vector<json>>{{"C1", "Norte"}}));
    }
}

// The name "Ñandú" takes the fixture through its two-byte UTF-8 decoding, so a wrong text length
// or encoding would show up in the row comparison.
TEST(Workbook, LegacyXlsFilesAreReadToo) {
    const auto tables = tables_of(make_xls({
        {"Ventas", {{"Fecha", "Cliente", "Total"}, {"2024-01-05", "Ñandú", 12.5}, {"2024-01-06", "Sur", 3}}},
        {"Clientes", {{"id"}, {"C1"}}},
    }));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, "Ventas");
    EXPECT_EQ(tables[0].fields, (std::vector<std::string>{"Fecha", "Cliente", "Total"}));
    EXPECT_EQ(tables[0].rows,
              (std::vector<std::vector<json>>{{"2024-01-05", "Ñandú", 12.5}, {"2024-01-06", "Sur", 3}}));
    // The fixture stores 3 as an eight-byte double, so the reader has to turn whole numbers back
    // into integers.
    EXPECT_TRUE(tables[0].rows[1][2].is_number_integer());
    EXPECT_EQ(tables[1].name, "Clientes");
    EXPECT_EQ(tables[1].rows, (std::vector<std::vector<json>>{{"C1"}}));
}

TEST(Workbook, FilesThatAreNotWorkbooksAreReportedNotRead) {
    // A zip keeps its central directory at the end, so the first half of this file, used below,
    // still begins like a workbook but has lost its index.
    const auto valid = make_xlsx({{"Hoja", {{"a"}, {1}}}});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain text", "fecha,total\n2024-01-01,3\n"},
        {"empty", ""},
        {"a zip of something else", make_zip({{"README.txt", "hola"}})},
        {"a cut workbook", valid.substr(0, valid.size() / 2)},
        {"a compound file that is no workbook",
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_workbook(c.bytes);
        const auto* problem = std::get_if<WorkbookProblem>(&read);
        // The assertion is fatal because problem is dereferenced next; the trace names the case
        // that failed.
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->kind, "invalid_file");
        EXPECT_FALSE(problem->detail.empty());
    }
}

}  // namespace
}  // namespace devserver::testing
