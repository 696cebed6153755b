// Dates however the workbook holds them: date-formatted numbers become ISO text when
// read, and a chart over them groups by day, month or year.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "devserver/analysis/chart_answers.h"
#include "devserver/datasets/datasets.h"
#include "devserver/storage/store.h"
#include "devserver/workbooks/excel_dates.h"
#include "devserver/workbooks/workbook.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// A non-void function cannot use the ASSERT macros, so an unreadable workbook records a failure
// and yields no sheets. Callers must check the size before indexing.
std::vector<SheetGrid> grids_of(const std::string& bytes) {
    auto read = read_workbook(bytes);
    if (const auto* problem = std::get_if<WorkbookProblem>(&read)) {
        ADD_FAILURE() << problem->kind << ": " << problem->detail;
        return {};
    }
    return std::get<std::vector<SheetGrid>>(read);
}

// The built-in formats come with an empty code, so the id alone must decide; from 164 on the code
// does. Letters inside quotes, after a backslash or in a colour name are not date parts: "días",
// \d and [Red] leave a number plain, while [h] counts elapsed hours and is a time.
TEST(ExcelDates, NumberFormatsTellDatesAndTimesFromPlainNumbers) {
    const struct {
        int id;
        const char* code;
        NumberFormatKind kind;
    } cases[] = {
        {14, "", NumberFormatKind::kDate},
        {22, "", NumberFormatKind::kDate},
        {20, "", NumberFormatKind::kTime},
        {46, "", NumberFormatKind::kTime},
        {0, "", NumberFormatKind::kPlain},
        {4, "", NumberFormatKind::kPlain},
        {164, "General", NumberFormatKind::kPlain},
        {165, "yyyy\\-mm\\-dd", NumberFormatKind::kDate},
        {166, "dd/mm/yyyy hh:mm", NumberFormatKind::kDate},
        {167, "[$-409]mmmm yyyy;@", NumberFormatKind::kDate},
        {168, "mmm", NumberFormatKind::kDate},
        {169, "hh:mm:ss", NumberFormatKind::kTime},
        {170, "[h]:mm", NumberFormatKind::kTime},
        {171, "0 \"días\"", NumberFormatKind::kPlain},
        {172, "[Red]#,##0.00", NumberFormatKind::kPlain},
        {173, "#,##0\\ \\d", NumberFormatKind::kPlain},
        {174, "0.00_);[Red]\\(0.00\\);\"dd\"", NumberFormatKind::kPlain},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_format_kind(c.id, c.code), c.kind) << c.id << " " << c.code;
    }
    // Serials around the 29 February 1900 that the 1900 system counts but never was.
    EXPECT_EQ(iso_from_serial(59), "1900-02-28");
    // Serial 60 stands for the day that never existed, which is why 59 and 61 fall on consecutive
    // real dates.
    EXPECT_EQ(iso_from_serial(61), "1900-03-01");
    EXPECT_EQ(iso_from_serial(45353), "2024-03-02");
    // The fraction is the part of the day gone by: 0.75 of 24 hours is 18:00.
    EXPECT_EQ(iso_from_serial(45353.75), "2024-03-02T18:00:00");
    // The flag selects the system that counts from 1904, whose serials are 1462 lower for the same
    // day: 45353 - 43891 = 1462.
    EXPECT_EQ(iso_from_serial(43891, true), "2024-03-02");
}

// A workbook with the same day written under several number formats.
std::string dated_workbook() {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    const auto path =
        std::filesystem::temp_directory_path() / ("virelant-dates-" + std::to_string(getpid()) + ".xlsx");
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Fechas");
    lxw_format* custom = workbook_add_format(workbook);
    format_set_num_format(custom, "dd/mm/yyyy");
    lxw_format* builtin = workbook_add_format(workbook);
    // Set by index and without a code, so the reader has to recognise the built-in id itself.
    format_set_num_format_index(builtin, 14);
    lxw_format* stamp = workbook_add_format(workbook);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm");
    lxw_format* clock = workbook_add_format(workbook);
    format_set_num_format(clock, "hh:mm");
    lxw_format* days = workbook_add_format(workbook);
    // The quoted unit contains a "d" and an "s", which must not turn a term of 30 days into a
    // date.
    format_set_num_format(days, "0 \"días\"");
    const char* headers[] = {"Propia", "Corta", "Con hora", "Hora", "Plazo", "Número"};
    for (lxw_col_t c = 0; c < 6; ++c) {
        worksheet_write_string(sheet, 0, c, headers[c], nullptr);
    }
    worksheet_write_number(sheet, 1, 0, 45353, custom);
    worksheet_write_number(sheet, 1, 1, 45353, builtin);
    worksheet_write_number(sheet, 1, 2, 45353.5, stamp);
    worksheet_write_number(sheet, 1, 3, 0.75, clock);
    worksheet_write_number(sheet, 1, 4, 30, days);
    // The same number as the dates in this row but without a format: only the format makes a
    // number a date, so this one must stay 45353.
    worksheet_write_number(sheet, 1, 5, 45353, nullptr);
    lxw_datetime moment{2026, 1, 31, 0, 0, 0};
    worksheet_write_datetime(sheet, 2, 0, &moment, custom);
    // The library writes the file when the workbook is closed and frees the sheet and formats with
    // it, so the bytes can be read only after this and the pointers above must not be used again.
    EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

TEST(ExcelDates, DateFormattedCellsAreReadAsIsoText) {
    const auto grids = grids_of(dated_workbook());
    ASSERT_EQ(grids.size(), 1u);
    ASSERT_GE(grids[0].rows.size(), 3u);
    // Row 0 holds the headers. A value with only a time format becomes a bare time without a date,
    // and the last two cells remain numbers.
    EXPECT_EQ(grids[0].rows[1],
              (std::vector<json>{"2024-03-02", "2024-03-02", "2024-03-02T12:00:00", "18:00:00", 30, 45353}));
    EXPECT_EQ(grids[0].rows[2][0], "2026-01-31");
}

// Found relative to this source file, so the source tree must be present where the test runs.
std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(__FILE__).parent_path() / "../../tests/e2e/fixtures" / name;
}

// A file that cannot be opened gives an empty string instead of an error; the checks on what was
// parsed from it have to catch that.
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture workbook, written by an office suite with date-formatted cells, read
// and charted end to end; the sums come from the CSV it was made from.
TEST(ExcelDates, AnOfficeSuiteWorkbookIsChartedByItsDates) {
    const auto grids = grids_of(file_bytes(fixture("Ventas_2024-03.xlsx")));
    const auto tables = tables_from_grids(grids);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].fields[0], "Fecha");
    EXPECT_EQ(tables[0].rows[0][0], "2024-03-02");

    std::map<std::string, double> by_day;
    std::map<std::string, double> by_product;
    std::istringstream csv(file_bytes(fixture("sources/Ventas_2024-03.csv")));
    std::string line;
    std::getline(csv, line);  // header: Fecha,Cliente,Producto,Cantidad,Precio,Total
    while (std::getline(csv, line)) {
        std::vector<std::string> cells;
        std::stringstream parts(line);
        // Splits at each comma and knows no quoting, so the source must not have commas inside its
        // values. The check for six cells stops the test if a line does.
        for (std::string cell; std::getline(parts, cell, ',');) {
            cells.push_back(cell);
        }
        ASSERT_EQ(cells.size(), 6u) << line;
        by_day[cells[0]] += std::stod(cells[5]);
        by_product[cells[2]] += std::stod(cells[5]);
    }

    auto opened = Store::open(":memory:");
    ASSERT_TRUE(opened) << opened.error();
    auto& store = **opened;
    ASSERT_TRUE(store.exec("INSERT INTO tenants (id, name, created_ms) VALUES ('t1', 'Uno', 0)"));
    Datasets datasets(store);
    ASSERT_TRUE(datasets.load("t1", "job-1", tables));

    // A month of data by "fecha" is drawn day by day, a day without sales as zero.
    const auto daily = answer_chart_request(datasets, "t1", "total por fecha");
    ASSERT_EQ(daily.charts.size(), 1u) << daily.reply;
    // ISO dates sort as text in time order, so the first and last entries of both maps are the
    // first and last days, and comparing them checks the range of the axis.
    std::map<std::string, double> drawn;
    for (const auto& row : daily.charts[0].spec["data"]["values"]) {
        drawn[row["grupo"].get<std::string>()] = row["valor"].get<double>();
    }
    ASSERT_FALSE(by_day.empty());
    EXPECT_EQ(drawn.begin()->first, by_day.begin()->first);
    EXPECT_EQ(drawn.rbegin()->first, by_day.rbegin()->first);
    // Goes through the drawn days, where one missing from the source must be zero. The loop after
    // it goes the other way and makes sure that no day with sales was left out.
    for (const auto& [day, total] : drawn) {
        const auto sold = by_day.find(day);
        EXPECT_NEAR(total, sold == by_day.end() ? 0 : sold->second, 1e-9) << day;
    }
    for (const auto& [day, total] : by_day) {
        EXPECT_EQ(drawn.count(day), 1u) << day;
    }

    const auto products = answer_chart_request(datasets, "t1", "Total por producto");
    ASSERT_EQ(products.charts.size(), 1u);
    const auto& values = products.charts[0].spec["data"]["values"];
    ASSERT_EQ(values.size(), by_product.size());
    for (const auto& row : values) {
        // A product the source does not have would look up as zero and fail against its drawn
        // total.
        EXPECT_NEAR(row["valor"].get<double>(), by_product[row["grupo"].get<std::string>()], 1e-9);
    }

    const auto topics = analysis_guide(datasets, "t1");
    ASSERT_EQ(topics.size(), 1u);
    // The dates reached the store as text, and the guide must still recognise them as a period.
    EXPECT_TRUE(topics[0].has_period);
    EXPECT_FALSE(topics[0].examples.empty());
}

}  // namespace
}  // namespace devserver::testing
