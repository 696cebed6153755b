// Dashboards over small tables of known shape: which field fills each role (and what a
// template says it lacks), which period a key figure and its trend cover, where money
// comes from, that axes read names rather than codes, that titles are unique and say
// what each chart shows, and the periods of date axes. Expected values are worked out
// here from the same rows, not read back from the code under test.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devserver/analysis/field_roles.h"
#include "devserver/dashboards/dashboard_catalog.h"
#include "devserver/dashboards/dashboard_matching.h"
#include "devserver/dashboards/dashboard_render.h"
#include "devserver/datasets/datasets.h"
#include "devserver/storage/store.h"
#include "devserver/workbooks/excel_dates.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// Each test writes a small table for one tenant, then matches or renders a template over it and
// checks the outcome. Tests that loop over cases call SetUp() again themselves, so it has to work
// on a fixture already in use as well as on a new one.
class DashboardFit : public ::testing::Test {
protected:
    // gtest runs this once before each test; the calls inside the tests swap in an empty database,
    // so that a table loaded for one case can't fill roles in the next.
    void SetUp() override {
        // The old Datasets was built on a reference to the old store, so it goes before `store` is
        // assigned; the other way round it would for a moment refer to a destroyed object.
        datasets.reset();
        auto opened = Store::open(":memory:");
        ASSERT_TRUE(opened) << opened.error();
        store = std::move(*opened);
        // Rows, profiles and dashboards below all belong to the tenant id 't1'; load(), match()
        // and render() repeat that id, so it must change in all of them together.
        ASSERT_TRUE(store->exec("INSERT INTO tenants (id, name, created_ms) VALUES ('t1', 'Uno', 0)"));
        datasets = std::make_unique<Datasets>(*store);
    }

    // A failed ASSERT returns from this helper only: the failure is recorded, but the calling test
    // runs on with whatever was loaded.
    void load(const std::vector<Table>& tables) { ASSERT_TRUE(datasets->load("t1", "job", tables)); }

    // The slug must exist in the catalogue, as the found template is dereferenced unchecked. The
    // match hands out its fields as pointers, so the profiles are kept in the fixture rather than
    // in a local; use a match before the next call replaces them.
    dashboards::Match match(const std::string& slug) {
        entities = analysis::profile_entities(*datasets, "t1");
        return dashboards::match_template(*dashboards::find_template(slug), entities);
    }

    // The rendered widgets by id; `open_month` as month_index() counts it.
    std::map<std::string, json> render(const std::string& slug,
                                       int open_month = dashboards::month_index(2026, 1)) {
        // The clock is passed in rather than read from the system, so the figures don't depend on
        // the day the tests run. By default January 2026 is the open month, which makes December
        // 2025 the last complete one.
        const auto drawn =
            dashboards::render_dashboard(*dashboards::find_template(slug), *datasets, "t1", open_month);
        std::map<std::string, json> out;
        // Keyed by id so that a test can pick a widget with at(), which throws and so fails the
        // test when the template has no such widget. Two widgets with one id would collapse into
        // the later one.
        for (const auto& widget : drawn.widgets) {
            out[widget["id"].get<std::string>()] = widget;
        }
        return out;
    }

    std::unique_ptr<Store> store;
    // Declared after `store` and therefore destroyed before it, which the reference it was built
    // on requires.
    std::unique_ptr<Datasets> datasets;
    std::vector<analysis::EntityProfile> entities;
};

// Day numbers count from 1970-01-01. The zero padding matters: text order is then date order, so
// the first key of a set or map is the earliest period, and the first seven characters are the
// month.
std::string iso(long long days) {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civil_from_days(days, year, month, day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    return text;
}

// Adds up the values a chart draws for each group, so a group split over several rows still gives
// one total, and two groups wrongly given the same label show up as one sum that is too large. The
// widget must have a spec; callers check for that first where it may be null.
std::map<std::string, double> drawn(const json& widget) {
    std::map<std::string, double> out;
    for (const auto& row : widget["spec"]["data"]["values"]) {
        out[row["grupo"].get<std::string>()] += row["valor"].get<double>();
    }
    return out;
}

// 9 regions, 10 categories, one sale each day from 2025-01-01: the shape of a retailer's sales.
Table retail(int rows, const std::vector<std::string>& fields) {
    // Cells follow the order of `fields`, and a name not handled below adds no cell, which would
    // shift the rest of the row. A test that needs other columns appends both names and cells
    // afterwards.
    Table table{"Ventas", fields, {}, {}};
    const long long first = days_from_civil(2025, 1, 1);
    for (int i = 0; i < rows; ++i) {
        std::vector<json> row;
        for (const auto& field : fields) {
            if (field == "Fecha") {
                row.emplace_back(iso(first + i));
            } else if (field == "Región") {
                // Regions repeat every 9 rows and categories every 10, so a count of distinct
                // values tells which of the two a widget was grouped by.
                row.emplace_back("R" + std::to_string(i % 9));
            } else if (field == "Categoría") {
                row.emplace_back("K" + std::to_string(i % 10));
            } else if (field == "Cantidad") {
                row.emplace_back(1 + i % 4);
            } else if (field == "Precio unitario") {
                row.emplace_back(2.5 * (1 + i % 3));
            } else if (field == "Importe") {
                // Amounts run from 10 to 16 and are not units times price: row 0 has amount 10 but
                // 1 × 2.5 = 2.5. A figure taken from the wrong source therefore gives another
                // total.
                row.emplace_back(10.0 + i % 7);
            }
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Each case names the fields of a table, in order, and the field expected in each role of one
// template. Order is part of the test: the fitting name should win even when another candidate
// comes earlier.
TEST_F(DashboardFit, RolesTakeTheFieldWhoseNameFitsOrTheTemplateSaysWhatItLacks) {
    const struct {
        const char* label;
        std::vector<std::string> fields;
        const char* slug;
        dashboards::Readiness readiness;
        std::vector<std::string> filled;  // per role, "" when empty
    } cases[] = {
        // A category named so, though a region comes first among the fields.
        {"kinds before places",
         {"Fecha", "Región", "Categoría", "Importe"},
         "distribucion-categorias",
         dashboards::Readiness::kReady,
         {"Categoría"}},
        {"kinds before places, with money and dates",
         {"Fecha", "Región", "Categoría", "Importe"},
         "evolucion-categorias",
         dashboards::Readiness::kReady,
         {"Importe", "Fecha", "Categoría"}},
        {"a place when there is no kind",
         {"Fecha", "Región", "Importe"},
         "distribucion-categorias",
         dashboards::Readiness::kReady,
         {"Región"}},
        {"money before units and prices",
         {"Fecha", "Cantidad", "Precio unitario", "Importe", "Categoría"},
         "resumen-ventas",
         dashboards::Readiness::kReady,
         {"Importe", "Fecha", "Categoría"}},
        {"units times their price when there is no amount",
         {"Fecha", "Cantidad", "Precio unitario", "Categoría"},
         "resumen-ventas",
         dashboards::Readiness::kReady,
         {"Cantidad", "Fecha", "Categoría"}},
        {"units alone are no money",
         {"Fecha", "Cantidad", "Categoría"},
         "resumen-ventas",
         dashboards::Readiness::kPartial,
         {"", "Fecha", "Categoría"}},
        {"any number for the plain figures",
         {"Cantidad", "Categoría"},
         "indicadores-clave",
         dashboards::Readiness::kReady,
         {"Cantidad"}},
    };
    for (const auto& c : cases) {
        SetUp();
        load({retail(40, c.fields)});
        const auto m = match(c.slug);
        EXPECT_EQ(m.readiness, c.readiness) << c.label;
        // Stops the test on a mismatch, because the loop below indexes the matched fields by the
        // expected roles.
        ASSERT_EQ(m.fields.size(), c.filled.size()) << c.label;
        const auto* dashboard = dashboards::find_template(c.slug);
        std::vector<std::string> missing;
        // Fields and template roles share one index. A role left empty should report the text its
        // own template gives for it, so the expected list is built from the empty entries in role
        // order; for "units alone" that is the text of role 0 alone.
        for (std::size_t i = 0; i < c.filled.size(); ++i) {
            EXPECT_EQ(m.fields[i] != nullptr ? m.fields[i]->name : "", c.filled[i])
                << c.label << " role " << i;
            if (c.filled[i].empty()) {
                missing.emplace_back(dashboard->roles[i].missing);
            }
        }
        EXPECT_EQ(m.missing, missing) << c.label;
    }
}

TEST_F(DashboardFit, CategoryCountsAndGroupsAreTheCategoriesNotTheRegions) {
    load({retail(40, {"Fecha", "Región", "Categoría", "Importe"})});
    // 40 rows over 10 categories give 4 rows each. Grouping by region would give 9 groups instead,
    // the first four with 5 rows, so both the count and the chart would differ.
    const auto widgets = render("distribucion-categorias");
    EXPECT_EQ(widgets.at("categorias")["title"], "Categorías");
    EXPECT_EQ(widgets.at("categorias")["value"], 10.0);
    std::map<std::string, double> per_category;
    for (int i = 0; i < 40; ++i) {
        per_category["K" + std::to_string(i % 10)] += 1;
    }
    EXPECT_EQ(drawn(widgets.at("registros-categoria")), per_category);

    // Grouped by a region for want of a kind, the count says what it counts.
    SetUp();
    load({retail(40, {"Fecha", "Región", "Importe"})});
    const auto by_region = render("distribucion-categorias");
    EXPECT_EQ(by_region.at("categorias")["title"], "Valores distintos de Región");
    EXPECT_EQ(by_region.at("categorias")["value"], 9.0);
}

TEST_F(DashboardFit, MoneyComesFromAnAmountOrUnitsTimesPriceAndUnitsAreNeverCurrency) {
    const int rows = 40;
    double worked_out = 0;
    double largest = 0;
    for (int i = 0; i < rows; ++i) {
        // Units cycle through 4 values and prices through 3, so every 12 rows add up to 10 × 15 =
        // 150. Three rounds make 450 and the last four rows 2.5 + 10 + 22.5 + 10 = 45: 495 in all,
        // 12.375 a sale, and at most 4 × 7.5 = 30.
        const double sale = (1 + i % 4) * 2.5 * (1 + i % 3);
        worked_out += sale;
        largest = std::max(largest, sale);
    }
    // No date field here, so the figures cover all 40 rows rather than one month, and the totals
    // above can be compared directly.
    load({retail(rows, {"Cantidad", "Precio unitario", "Categoría"})});
    auto widgets = render("resumen-ventas");
    EXPECT_EQ(widgets.at("total")["format"], "currency");
    EXPECT_EQ(widgets.at("total")["title"], "Ventas totales (cantidad × precio)");
    EXPECT_NEAR(widgets.at("total")["value"].get<double>(), worked_out, 1e-6);
    EXPECT_NEAR(widgets.at("ticket")["value"].get<double>(), worked_out / rows, 1e-4);
    EXPECT_NEAR(widgets.at("maximo")["value"].get<double>(), largest, 1e-9);
    // The charts say how the money was worked out.
    EXPECT_EQ(widgets.at("ventas-categoria")["title"], "Cantidad × precio unitario por Categoría");

    // Units without a price: no money figure at all, rather than units with a "$".
    SetUp();
    load({retail(rows, {"Cantidad", "Categoría"})});
    widgets = render("resumen-ventas");
    EXPECT_TRUE(widgets.at("total")["value"].is_null());
    EXPECT_TRUE(widgets.at("ventas-categoria")["spec"].is_null());
    // The same units do count in a template that accepts any number, but as a plain number without
    // a currency.
    const auto plain = render("indicadores-clave");
    EXPECT_EQ(plain.at("total")["format"], "number");
    EXPECT_EQ(plain.at("total")["value"], 100.0);  // 1+2+3+4, ten times
}

TEST_F(DashboardFit, AKeyFigureAndItsTrendCoverTheSameMonthOrTheFigureHasNoTrend) {
    // 2025-01-01 onwards, one sale a day: 400 days reach 2026-02-04.
    load({retail(400, {"Fecha", "Importe", "Categoría"})});
    std::map<std::string, double> sums;
    std::map<std::string, int> counts;
    double all = 0;
    const long long first = days_from_civil(2025, 1, 1);
    for (int i = 0; i < 400; ++i) {
        // The month as "2025-01", the form the cases below use to look up their sums.
        const auto month = iso(first + i).substr(0, 7);
        sums[month] += 10.0 + i % 7;
        counts[month] += 1;
        all += 10.0 + i % 7;
    }
    // Percent change rounded to one decimal. January 2026 sums to 400 and December 2025 to 405: -5
    // / 405 × 1000 is about -12.3, rounded to -12, so the trend is -1.2. The earlier month must
    // not be zero, which holds here as each day sells at least 10.
    const auto change = [](double last, double before) {
        return std::round((last - before) / before * 1000) / 10;
    };
    // The second case shows that the period follows the clock and not the newest row: the data
    // runs to February 2026, yet with July 2025 open the figure is June's.
    const struct {
        const char* label;
        int open_month;
        const char* month;
        const char* before;
        const char* title;
        const char* trend_label;
    } cases[] = {
        // February 2026 is still open: January is the last complete month.
        {"the month before the open one", dashboards::month_index(2026, 2), "2026-01", "2025-12",
         "Ventas totales · enero 2026", "vs. diciembre 2025"},
        {"an earlier clock", dashboards::month_index(2025, 7), "2025-06", "2025-05",
         "Ventas totales · junio 2025", "vs. mayo 2025"},
    };
    for (const auto& c : cases) {
        const auto widgets = render("resumen-ventas", c.open_month);
        const auto& total = widgets.at("total");
        EXPECT_EQ(total["title"], c.title) << c.label;
        EXPECT_NEAR(total["value"].get<double>(), sums[c.month], 1e-6) << c.label;
        EXPECT_NEAR(total["trend"].get<double>(), change(sums[c.month], sums[c.before]), 1e-9) << c.label;
        EXPECT_EQ(total["trendLabel"], c.trend_label) << c.label;
        // The number of sales covers the same month as the money, for instance 31 for January
        // 2026, and not all 400 rows.
        EXPECT_EQ(widgets.at("operaciones")["value"], static_cast<double>(counts[c.month])) << c.label;
    }
    // A figure of the whole data has no month to compare: no trend.
    const auto trends = render("tendencia-mensual", dashboards::month_index(2026, 2));
    EXPECT_EQ(trends.at("total")["title"], "Total acumulado");
    EXPECT_NEAR(trends.at("total")["value"].get<double>(), all, 1e-6);
    EXPECT_FALSE(trends.at("total").contains("trend"));
    EXPECT_TRUE(trends.at("operaciones").contains("trend"));
    // Only the first month is complete: nothing to compare it with, so the whole data's figure.
    const auto early = render("resumen-ventas", dashboards::month_index(2025, 2));
    EXPECT_EQ(early.at("total")["title"], "Ventas totales");
    EXPECT_NEAR(early.at("total")["value"].get<double>(), all, 1e-6);
    EXPECT_FALSE(early.at("total").contains("trend"));
    // A template without dates never shows a trend.
    const auto plain = render("indicadores-clave", dashboards::month_index(2026, 2));
    EXPECT_FALSE(plain.at("total").contains("trend"));
}

// The chart should label groups by name while still grouping by code. In the first case C-01 sells
// 10 + 7 = 17 under "Ana Quispe"; where C-01 and C-02 share that name, the code is added to the
// label, since names alone would merge them into 15.
TEST_F(DashboardFit, AxesShowNamesWhereTheEntityHasThem) {
    const struct {
        const char* label;
        std::vector<std::string> fields;
        std::vector<std::vector<json>> rows;
        const char* slug;
        const char* widget;
        std::map<std::string, double> expected;
    } cases[] = {
        {"a name beside its code",
         {"Código cliente", "Cliente", "Importe"},
         {{"C-01", "Ana Quispe", 10}, {"C-02", "Bodega Sol", 5}, {"C-01", "Ana Quispe", 7}},
         "clientes",
         "mejores",
         {{"Ana Quispe", 17}, {"Bodega Sol", 5}}},
        {"a table keyed by code with one name field",
         {"Cliente", "Nombre", "Importe"},
         {{"C-01", "Ana Quispe", 10}, {"C-02", "Bodega Sol", 5}, {"C-01", "Ana Quispe", 7}},
         "clientes",
         "mejores",
         {{"Ana Quispe", 17}, {"Bodega Sol", 5}}},
        {"two codes of one name keep both apart",
         {"Código cliente", "Cliente", "Importe"},
         {{"C-01", "Ana Quispe", 10}, {"C-02", "Ana Quispe", 5}, {"C-03", "Bodega Sol", 2}},
         "clientes",
         "mejores",
         {{"Ana Quispe (C-01)", 10}, {"Ana Quispe (C-02)", 5}, {"Bodega Sol", 2}}},
        {"products by name, not code",
         {"Código producto", "Producto", "Importe"},
         {{"P-1", "Café", 10}, {"P-2", "Té", 5}, {"P-1", "Café", 1}},
         "productos-top",
         "ranking",
         {{"Café", 11}, {"Té", 5}}},
        {"codes stay when there is no name",
         {"Código cliente", "Importe"},
         {{"C-01", 10}, {"C-02", 5}},
         "clientes",
         "mejores",
         {{"C-01", 10}, {"C-02", 5}}},
    };
    for (const auto& c : cases) {
        SetUp();
        load({Table{"Ventas", c.fields, c.rows, {}}});
        const auto widgets = render(c.slug);
        // A chart that could not be drawn has a null spec, and drawn() reads inside it, so the
        // test stops here instead.
        ASSERT_TRUE(widgets.at(c.widget)["spec"].is_object()) << c.label;
        EXPECT_EQ(drawn(widgets.at(c.widget)), c.expected) << c.label;
    }
}

TEST_F(DashboardFit, TitlesAreUniqueWithinADashboardAndSayWhatEachChartShows) {
    // One table wide enough to fill many roles at once, so that most charts are drawn and their
    // titles can clash.
    Table sales = retail(400, {"Fecha", "Región", "Categoría", "Cantidad", "Precio unitario", "Importe"});
    sales.fields.insert(sales.fields.end(),
                        {"Código producto", "Producto", "Código cliente", "Cliente", "Stock"});
    // The five cells must keep the order of the names just appended. Twelve products and thirty
    // customers are both more than ten, so a chart of the ten largest has something to leave out.
    for (std::size_t i = 0; i < sales.rows.size(); ++i) {
        sales.rows[i].insert(sales.rows[i].end(),
                             {"P-" + std::to_string(i % 12), "Producto " + std::to_string(i % 12),
                              "C-" + std::to_string(i % 30), "Cliente " + std::to_string(i % 30),
                              static_cast<double>(i % 50)});
    }
    load({sales});
    // Goes through the whole catalogue, so a new template is checked without a change here. Titles
    // need only differ within one dashboard, hence a fresh set for each.
    for (const auto& dashboard : dashboards::catalog()) {
        std::set<std::string> titles;
        for (const auto& [id, widget] : render(dashboard.slug)) {
            // Charts without a spec are skipped, as nothing is drawn under their title; key
            // figures count even without a value.
            if (widget["type"] == "kpi" || !widget["spec"].is_null()) {
                EXPECT_TRUE(titles.insert(widget["title"].get<std::string>()).second)
                    << dashboard.slug << ": " << widget["title"];
            }
        }
    }
    // The titles name the matched field, so the expected texts depend on "Importe" and "Categoría"
    // being chosen from the eleven fields.
    const auto summary = render("resumen-ventas");
    const std::map<std::string, std::string> expected{
        {"ventas-mes", "Importe por mes"},
        {"ventas-categoria", "Importe por Categoría"},
        {"participacion", "Participación de Importe por Categoría"},
        {"operaciones-mes", "Operaciones por mes"},
        {"promedio-categoria", "Importe promedio por Categoría"},
        {"categoria-mes", "Importe por mes y Categoría"},
        {"mapa-calor", "Mapa de calor de Importe por mes y Categoría"},
        {"operaciones-categoria", "Operaciones por Categoría"},
    };
    for (const auto& [id, title] : expected) {
        EXPECT_EQ(summary.at(id)["title"], title) << id;
    }
    // Thirty customers, the ten largest drawn: the title says so, and the axis names them.
    const auto customers = render("clientes");
    EXPECT_EQ(customers.at("mejores")["title"], "Importe por Cliente (los 10 mayores)");
    EXPECT_EQ(customers.at("mejores")["spec"]["encoding"]["x"]["title"], "Cliente");
    // A pie holds the whole: what its slices leave out is "Otros", adding up to the total.
    const auto& pie = customers.at("participacion");
    double whole = 0;
    for (const auto& row : sales.rows) {
        // Cell 5 is "Importe", the sixth field given to retail(); moving fields there would make
        // this add up another column. The whole is 5197 over the 400 rows.
        whole += row[5].get<double>();
    }
    const auto slices = drawn(pie);
    // Checked apart from the sum, which a pie with a slice for each of the thirty customers would
    // also meet.
    EXPECT_TRUE(slices.contains("Otros"));
    double sum = 0;
    for (const auto& [slice, value] : slices) {
        sum += value;
    }
    EXPECT_NEAR(sum, whole, 1e-4);
}

// Each case gives a number of days and the coarse and fine periods expected for that span. The
// longer the data, the larger both periods, so the number of points stays readable.
TEST_F(DashboardFit, DateAxesTakeTheirPeriodsFromTheSpanAndThinTheirLabels) {
    const struct {
        const char* label;
        int days;
        const char* coarse_title;
        const char* fine_title;
        const char* fine_axis;
        std::size_t fine_periods;  // worked out below from the days
    } cases[] = {
        {"two months", 60, "Registros por mes", "Registros por día", "Día", 60},
        {"two years", 730, "Registros por mes", "Registros por semana", "Semana", 0},
        {"seven years", 7 * 365, "Registros por año", "Registros por mes", "Mes", 0},
    };
    for (const auto& c : cases) {
        SetUp();
        load({retail(c.days, {"Fecha", "Importe"})});
        // The clock is set well past the last row, 2031-12-30 in the longest case, so that no
        // period in the data is still open.
        const auto widgets = render("actividad", dashboards::month_index(2040, 1));
        const auto& coarse = widgets.at("registros-mes");
        const auto& fine = widgets.at("registros-dia");
        EXPECT_EQ(coarse["title"], c.coarse_title) << c.label;
        EXPECT_EQ(fine["title"], c.fine_title) << c.label;
        const auto& axis = fine["spec"]["encoding"]["x"];
        EXPECT_EQ(axis["title"], c.fine_axis) << c.label;

        // The periods the rows fall in, counted here: weeks from Monday, months by text.
        std::set<std::string> periods;
        // The expected periods are built from the days alone. A week is named by its Monday:
        // 2025-01-01 is a Wednesday, day 20089, and (20089 - 4) % 7 = 2, so it belongs to
        // 2024-12-30. The first week's label thus lies before the first row.
        const long long first = days_from_civil(2025, 1, 1);
        for (int i = 0; i < c.days; ++i) {
            const long long day = first + i;
            const std::string text = iso(day);
            if (std::string(c.fine_axis) == "Día") {
                periods.insert(text);
            } else if (std::string(c.fine_axis) == "Semana") {
                // 1970-01-05 was a Monday.
                periods.insert(iso(day - ((day - 4) % 7 + 7) % 7));
            } else {
                periods.insert(text.substr(0, 7));
            }
        }
        const auto counted = drawn(fine);
        // Comparing sizes catches missing or extra periods: 60 days, 105 weeks or 84 months. The
        // first key is compared as text, so the chart must also write its periods in the same form
        // as here.
        EXPECT_EQ(counted.size(), periods.size()) << c.label;
        EXPECT_EQ(counted.begin()->first, *periods.begin()) << c.label;
        double rows = 0;
        for (const auto& [period, count] : counted) {
            rows += count;
        }
        // Each row must fall in exactly one drawn period; thinning the labels must not drop any
        // data.
        EXPECT_EQ(rows, c.days) << c.label;

        // Labels: at most twelve, the first period among them, each a period drawn.
        const auto& values = axis["axis"]["values"];
        EXPECT_LE(values.size(), 12U) << c.label;
        EXPECT_EQ(values[0], *periods.begin()) << c.label;
        // A label that matches no drawn period, such as a Wednesday on a weekly axis, would point
        // at nothing.
        for (const auto& value : values) {
            EXPECT_TRUE(periods.contains(value.get<std::string>())) << c.label << " " << value;
        }
    }
}

}  // namespace
}  // namespace devserver::testing
