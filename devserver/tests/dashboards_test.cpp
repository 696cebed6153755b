// Dashboards: how ready each template is for the data loaded, what a rendered dashboard
// shows (checked against sums worked out here from the same rows), and who may see,
// make, delete and choose dashboards.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devserver/analysis/field_roles.h"
#include "devserver/dashboards/dashboard_catalog.h"
#include "devserver/dashboards/dashboard_matching.h"
#include "devserver/datasets/datasets.h"
#include "devserver/storage/store.h"
#include "ingestion_client.h"
#include "test_server.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// --- Readiness --------------------------------------------------------------------------

class Readiness : public ::testing::Test {
protected:
    // A fresh store for each case.
    void SetUp() override {
        // Datasets is built on the store, so the old one goes before the store under it is
        // replaced. This matters because one test calls SetUp again for each of its cases, when
        // both members are already filled.
        datasets.reset();
        auto opened = Store::open(":memory:");
        ASSERT_TRUE(opened) << opened.error();
        store = std::move(*opened);
        // The tests below load and profile under the tenant id t1, so its row goes in before any
        // table does.
        ASSERT_TRUE(store->exec("INSERT INTO tenants (id, name, created_ms) VALUES ('t1', 'Uno', 0)"));
        datasets = std::make_unique<Datasets>(*store);
    }

    // Declared before datasets: members are destroyed in reverse order, so datasets goes first and
    // does not outlive the store it was built on.
    std::unique_ptr<Store> store;
    std::unique_ptr<Datasets> datasets;
};

// `rows` rows cycling over a few regions, products and dates.
Table sales_table(const std::string& name, const std::vector<std::string>& fields, int rows) {
    // Rows start empty. The loop adds one cell per field in the order of `fields`, so cell n of a
    // row belongs to field n whichever fields the caller asks for.
    Table table{name, fields, {}, {}};
    const char* regions[] = {"Norte", "Sur", "Centro"};
    const char* products[] = {"Café", "Té", "Yerba", "Cacao"};
    for (int i = 0; i < rows; ++i) {
        std::vector<json> row;
        for (const auto& field : fields) {
            if (field == "Fecha") {
                // The remainders keep the month in 1 to 9 and the day in 10 to 19, so the fixed
                // "0" and "1" in the text give a valid date for any i. Row 0 is 2025-01-10 and row
                // 11 is 2025-03-11.
                row.emplace_back("2025-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10));
            } else if (field == "Fecha serial") {
                // One week per row: row 1 is 45665, which is 2025-01-08.
                row.emplace_back(45658 + i * 7);  // 2025-01-01 onwards, as serial days
            } else if (field == "Región") {
                // Few distinct values, often repeated: 12 rows hold each region four times, which
                // makes the column usable for grouping.
                row.emplace_back(regions[i % 3]);
            } else if (field == "Producto") {
                row.emplace_back(products[i % 4]);
            } else if (field == "Nota") {
                // Free text: long enough never to be a category.
                row.emplace_back("Observación libre número " + std::to_string(i) +
                                 ", escrita a mano por quien atendió la venta en la tienda");
            } else {
                // Any other field name gets the same amounts: 10.5, 21, 31.5 and so on. Importe,
                // Existencias and Cantidad therefore differ in name alone, and the stock cases
                // below turn on the name, not on the values.
                row.emplace_back(10.5 * (i + 1));
            }
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Each case loads its tables, profiles the tenant's entities and matches one template against
// them. It then pins how ready the template is, which entity won and how many roles stayed
// unfilled. In these cases ready goes with 0 missing, partial with 1, and unavailable with all 3
// roles of resumen-ventas.
TEST_F(Readiness, EachTemplateIsReadyPartialOrUnavailableForTheEntityFillingMostOfItsRoles) {
    const struct {
        const char* label;
        std::vector<Table> tables;
        const char* slug;
        dashboards::Readiness readiness;
        const char* entity;  // "" when none
        std::size_t missing;
    } cases[] = {
        {"every role",
         {sales_table("Ventas", {"Fecha", "Región", "Importe"}, 12)},
         "resumen-ventas",
         dashboards::Readiness::kReady,
         "Ventas",
         0},
        {"dates as serial days",
         {sales_table("Ventas", {"Fecha serial", "Región", "Importe"}, 12)},
         "resumen-ventas",
         dashboards::Readiness::kReady,
         "Ventas",
         0},
        {"no date",
         {sales_table("Ventas", {"Región", "Importe"}, 12)},
         "resumen-ventas",
         dashboards::Readiness::kPartial,
         "Ventas",
         1},
        {"free text only",
         {sales_table("Notas", {"Nota"}, 12)},
         "resumen-ventas",
         dashboards::Readiness::kUnavailable,
         "",
         3},
        {"no data at all", {}, "resumen-ventas", dashboards::Readiness::kUnavailable, "", 3},
        // The smaller table fills more roles: it wins over the larger one.
        {"most roles before most rows",
         {sales_table("Grande", {"Región", "Importe"}, 30),
          sales_table("Chica", {"Fecha", "Región", "Importe"}, 5)},
         "resumen-ventas",
         dashboards::Readiness::kReady,
         "Chica",
         0},
        // Both fill every role: the one with more rows.
        {"ties by rows",
         {sales_table("Chica", {"Producto", "Importe"}, 5),
          sales_table("Grande", {"Producto", "Importe"}, 30)},
         "productos-top",
         dashboards::Readiness::kReady,
         "Grande",
         0},
        {"a category that is not a product",
         {sales_table("Ventas", {"Región", "Importe"}, 12)},
         "productos-top",
         dashboards::Readiness::kPartial,
         "Ventas",
         1},
        {"stock named as such",
         {sales_table("Stock", {"Producto", "Existencias"}, 8)},
         "inventario",
         dashboards::Readiness::kReady,
         "Stock",
         0},
        {"an amount is not stock",
         {sales_table("Ventas", {"Producto", "Importe"}, 8)},
         "inventario",
         dashboards::Readiness::kPartial,
         "Ventas",
         1},
        {"units sold are not stock",
         {sales_table("Ventas", {"Producto", "Cantidad"}, 8)},
         "inventario",
         dashboards::Readiness::kPartial,
         "Ventas",
         1},
    };
    for (const auto& c : cases) {
        // The framework has already run SetUp once; running it again gives this case an empty
        // store. Without it, tables of earlier cases would still be loaded and could win the
        // match, such as the dated Ventas of the first case in "no date".
        SetUp();
        // The case with no tables skips the load, so the profile is taken of a tenant that has
        // nothing at all.
        if (!c.tables.empty()) {
            ASSERT_TRUE(datasets->load("t1", "job", c.tables)) << c.label;
        }
        const auto* dashboard = dashboards::find_template(c.slug);
        ASSERT_NE(dashboard, nullptr) << c.slug;
        const auto entities = analysis::profile_entities(*datasets, "t1");
        const auto match = dashboards::match_template(*dashboard, entities);
        EXPECT_EQ(match.readiness, c.readiness) << c.label;
        EXPECT_EQ(match.entity != nullptr ? match.entity->entity.name : "", c.entity) << c.label;
        EXPECT_EQ(match.missing.size(), c.missing) << c.label;
    }
}

// Two text columns compete for the grouping role here. Region has to win although the other one
// comes first in the table.
TEST_F(Readiness, SalesAreGroupedByRegionBeforeAGroupingNamedForNoRole) {
    Table ventas = sales_table("Ventas", {"Fecha", "Región", "Importe"}, 12);
    // Put in front of Fecha, so a match that took the first text column it met would pick Vendedor
    // and fail the last check.
    ventas.fields.insert(ventas.fields.begin(), "Vendedor");
    for (auto& row : ventas.rows) {
        // Each row gets its new cell at the front as well. Without it the cells would be one place
        // off from the fields, with dates read as Vendedor and regions as Fecha.
        row.insert(row.begin(), json("Eva"));
    }
    ASSERT_TRUE(datasets->load("t1", "job", {ventas}));
    const auto entities = analysis::profile_entities(*datasets, "t1");
    const auto match = dashboards::match_template(*dashboards::find_template("resumen-ventas"), entities);
    // One slot per role of the template, in role order, where a null slot is a role without a
    // field. Size and slot are asserted first because the last line dereferences slot 2, the
    // grouping.
    ASSERT_EQ(match.fields.size(), 3U);
    ASSERT_NE(match.fields[2], nullptr);
    EXPECT_EQ(match.fields[2]->name, "Región");
}

TEST(DashboardCatalog, TemplatesAreDistinctAndEveryWidgetFitsTheGrid) {
    const auto& all = dashboards::catalog();
    // A lower bound, so templates can be added without touching this test. The first place is
    // fixed, though: the suggestions test also expects resumen-ventas at the front.
    ASSERT_GE(all.size(), 8U);
    EXPECT_EQ(all.front().slug, "resumen-ventas");
    EXPECT_EQ(all.front().name, "Resumen de ventas");
    // The icon names a template may use. A template with a new icon fails below until its name is
    // added here.
    const std::set<std::string> icons{"trending-up",      "activity",    "line-chart",   "bar-chart",
                                      "bar-chart-2",      "bar-chart-3", "list-ordered", "layers",
                                      "layout-dashboard", "gauge"};
    std::set<std::string> slugs;
    for (const auto& dashboard : all) {
        // insert reports false in `second` when the value was there already, so a repeated slug
        // fails on its second appearance.
        EXPECT_TRUE(slugs.insert(dashboard.slug).second) << dashboard.slug;
        EXPECT_TRUE(icons.contains(dashboard.icon)) << dashboard.slug;
        // Made anew for each template: widget ids must be distinct within one dashboard, while two
        // dashboards may share an id. The render helper below relies on this, as it keys widgets
        // by id.
        std::set<std::string> ids;
        for (const auto& widget : dashboard.widgets) {
            EXPECT_TRUE(ids.insert(widget.id).second) << dashboard.slug << " " << widget.id;
            EXPECT_TRUE(widget.width >= 1 && widget.width <= 12) << widget.id;
            for (const auto role : widget.roles()) {
                // A role here is an index into the template's own role list. With three roles 0, 1
                // and 2 are valid, and 3 would already be past the end.
                EXPECT_LT(role, dashboard.roles.size()) << dashboard.slug << " " << widget.id;
            }
        }
    }
}

// --- The endpoints ----------------------------------------------------------------------

struct Sale {
    // ISO text, year first, so the first seven characters are the month: "2025-10-15" gives
    // "2025-10". The sums below cut it that way.
    const char* date;
    const char* region;
    double amount;
};

// Two complete months (September and October 2025) and one before them.
const std::vector<Sale> kSales{
    {"2025-08-14", "Norte", 100},   {"2025-09-03", "Sur", 250.5},  {"2025-09-20", "Norte", 149.5},
    {"2025-10-01", "Centro", 300},  {"2025-10-15", "Sur", 120.25}, {"2025-10-30", "Norte", 79.75},
    {"2025-10-31", "Centro", 12.5},
};

SheetSpec sales_sheet() {
    SheetSpec sheet{"Ventas", {{"Fecha", "Región", "Importe"}}};
    for (const auto& sale : kSales) {
        // The sheet starts with its header row, so the sales follow from row 1 on, with cells in
        // the header's order.
        sheet.rows.push_back({sale.date, sale.region, sale.amount});
    }
    return sheet;
}

Options quick_jobs() {
    auto options = test_options();
    // Uploads in these tests wait for their job to settle, so this delay is part of the running
    // time of each one.
    options.job_delay = std::chrono::milliseconds(5);
    return options;
}

class Dashboards : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and the client, the ingestion helper
    // and both tokens are taken from the server, so it has to come first. The framework builds a
    // new fixture for each test, which gives each its own server.
    TestServer server{quick_jobs()};
    httplib::Client http = server.client();
    IngestionClient ingestion{server};
    std::string luis = server.token_for("@luis");
    std::string ana = server.token_for("@ana");

    Answer send(const std::string& method, const std::string& path, const std::string& token,
                const json& body = nullptr) {
        // The qualified name is needed because this method hides the free function of the same
        // name. Inside this namespace `testing` means devserver::testing, which is also why the
        // framework's own classes are written with a leading `::`.
        return testing::send(http, method, path, token, body);
    }

    void load_sales() {
        // ASSERT macros return from the function they stand in, so they need one that returns
        // void. The helpers create and render return JSON and therefore check with EXPECT.
        ASSERT_EQ(ingestion.upload(luis, "ventas.xlsx", make_xlsx({sales_sheet()}))["status"], "COMPLETED");
    }

    json create(const std::string& token, const std::string& slug, const std::string& name = "") {
        // When the caller gives no name, the dashboard comes back with its template's own, as the
        // render test below checks.
        const auto made =
            send("POST", "/dashboard/instances", token, {{"templateSlug", slug}, {"name", name}});
        EXPECT_EQ(made.status, 201) << made.body.dump();
        return made.body;
    }

    // Draws the dashboard and turns the list of widgets into an object keyed by widget id, so a
    // test can ask for widgets["total"] wherever it stands in the list.
    json render(const std::string& token, const std::string& id) {
        const auto drawn = send("POST", "/dashboard/instances/" + id + "/render", token);
        EXPECT_EQ(drawn.status, 200) << drawn.body.dump();
        std::map<std::string, json> by_id;
        json out = json::object();
        for (const auto& widget : drawn.body["widgets"]) {
            // A repeated id would overwrite the earlier widget. The render test compares the
            // number of keys with the instance's widget count, which would show such a loss.
            out[widget["id"].get<std::string>()] = widget;
        }
        return out;
    }
};

std::map<std::string, double> sums_by(const std::function<std::string(const Sale&)>& key) {
    std::map<std::string, double> out;
    for (const auto& sale : kSales) {
        // Indexing a new key starts it at 0, so the first sale of a group needs no special case.
        // By region this gives Norte 329.25, Sur 370.75 and Centro 312.5.
        out[key(sale)] += sale.amount;
    }
    return out;
}

std::map<std::string, double> drawn_values(const json& widget) {
    std::map<std::string, double> out;
    for (const auto& row : widget["spec"]["data"]["values"]) {
        // Added up, not assigned, because a stacked chart has several rows per group. October
        // comes as Centro 312.5, Sur 120.25 and Norte 79.75, which make 512.5.
        out[row["grupo"].get<std::string>()] += row["valor"].get<double>();
    }
    return out;
}

TEST_F(Dashboards, SuggestionsPutReadyTemplatesFirstAndNameTheEntity) {
    load_sales();
    const auto answer = send("GET", "/dashboard/suggestions", luis);
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    const auto& suggestions = answer.body["suggestions"];
    // Templates that cannot be used are listed too, so the list is as long as the catalog.
    ASSERT_EQ(suggestions.size(), dashboards::catalog().size());
    // Turns each status into its place in the expected order; the list is right when the rank does
    // not fall from one suggestion to the next. A status unknown to the map makes `at` throw and
    // fails the test.
    const std::map<std::string, int> rank{{"READY", 0}, {"PARTIAL", 1}, {"UNAVAILABLE", 2}};
    int previous = 0;
    std::set<std::string> statuses;
    for (const auto& suggestion : suggestions) {
        const std::string status = suggestion["status"];
        statuses.insert(status);
        EXPECT_GE(rank.at(status), previous) << suggestion.dump();
        previous = rank.at(status);
        // Both checks work in both directions: missing roles are listed exactly when the template
        // is not ready, and an entity is named exactly when the template can be used at least in
        // part.
        EXPECT_EQ(suggestion["missing"].empty(), status == "READY") << suggestion.dump();
        EXPECT_EQ(suggestion.contains("matchedEntity"), status != "UNAVAILABLE") << suggestion.dump();
    }
    EXPECT_EQ(statuses.size(), 3U);  // the sales table fits some templates, part of others, none of a few
    EXPECT_EQ(suggestions[0]["template"]["slug"], "resumen-ventas");
    EXPECT_EQ(suggestions[0]["matchedEntity"], "Ventas");

    const auto templates = send("GET", "/dashboard/templates", luis);
    ASSERT_EQ(templates.status, 200);
    EXPECT_EQ(templates.body["templates"].size(), dashboards::catalog().size());
    EXPECT_EQ(templates.body["templates"][0]["name"], "Resumen de ventas");
}

// Works out each expected figure from kSales and compares it with the drawn widget. September adds
// up to 400 in 2 sales and October to 512.5 in 4, while August's 100 shows in the charts but not
// in the figures.
TEST_F(Dashboards, RenderComputesKeyFiguresTrendsAndChartsFromTheCurrentData) {
    load_sales();
    const auto instance = create(luis, "resumen-ventas");
    EXPECT_EQ(instance["name"], "Resumen de ventas");
    EXPECT_EQ(instance["matchedEntity"], "Ventas");
    const auto widgets = render(luis, instance["id"]);
    EXPECT_EQ(widgets.size(), instance["widgets"].size());

    // Key figures are October's, the last complete month, against September.
    std::map<std::string, double> month_sums;
    std::map<std::string, int> month_counts;
    std::map<std::string, double> month_max;
    for (const auto& sale : kSales) {
        const std::string month(sale.date, 7);
        month_sums[month] += sale.amount;
        month_counts[month] += 1;
        // Starts from the 0 that indexing puts in for a new month, which works because the amounts
        // are all positive.
        month_max[month] = std::max(month_max[month], sale.amount);
    }
    const auto change = [](double last, double before) {
        // Change in percent with one decimal: scaling by 1000 before rounding and dividing by 10
        // after keeps that decimal. From 400 to 512.5 is 0.28125, then 281.25, rounded to 281,
        // which gives 28.1.
        return std::round((last - before) / before * 1000) / 10;
    };
    const auto mean = [&](const std::string& month) { return month_sums[month] / month_counts[month]; };
    const struct {
        const char* id;
        const char* title;
        const char* format;
        // Expected values are 512.5, 4, 128.125 and 300, with trends of 28.1, 100, -35.9 and 19.8.
        // The average ticket falls although the total rises, so a trend with its sign lost would
        // show.
        double value;
        double trend;
    } figures[] = {
        {"total", "Ventas totales · octubre 2025", "currency", month_sums["2025-10"],
         change(month_sums["2025-10"], month_sums["2025-09"])},
        {"operaciones", "Operaciones · octubre 2025", "number", static_cast<double>(month_counts["2025-10"]),
         change(month_counts["2025-10"], month_counts["2025-09"])},
        {"ticket", "Ticket promedio · octubre 2025", "currency", mean("2025-10"),
         change(mean("2025-10"), mean("2025-09"))},
        {"maximo", "Venta más alta · octubre 2025", "currency", month_max["2025-10"],
         change(month_max["2025-10"], month_max["2025-09"])},
    };
    for (const auto& f : figures) {
        const auto& widget = widgets[f.id];
        EXPECT_EQ(widget["type"], "kpi") << f.id;
        EXPECT_EQ(widget["title"], f.title) << f.id;
        EXPECT_EQ(widget["format"], f.format) << f.id;
        EXPECT_NEAR(widget["value"].get<double>(), f.value, 1e-4) << f.id;
        // Much tighter than the tolerance for the value: the trend is already rounded to one
        // decimal, so a different rounding has to fail here.
        EXPECT_NEAR(widget["trend"].get<double>(), f.trend, 1e-9) << f.id;
        EXPECT_EQ(widget["trendLabel"], "vs. septiembre 2025") << f.id;
    }

    const auto by_region = sums_by([](const Sale& s) { return std::string(s.region); });
    const auto by_month = sums_by([](const Sale& s) { return std::string(s.date, 7); });
    std::map<std::string, double> mean_by_region;
    for (const auto& entry : by_region) {
        const auto& region = entry.first;
        const auto sales =
            std::count_if(kSales.begin(), kSales.end(), [&](const Sale& s) { return s.region == region; });
        // The count is at least 1, since the region itself came from kSales. Sur has 2 sales and
        // gives 370.75 / 2 = 185.375.
        mean_by_region[region] = entry.second / static_cast<double>(sales);
    }
    const struct {
        const char* id;
        const char* mark;
        // Expected total per group. The monthly counts are integers, so that row copies them
        // through a pair of iterators, which converts each one to double.
        std::map<std::string, double> values;
    } charts[] = {
        {"ventas-mes", "line", by_month},
        {"ventas-categoria", "bar", by_region},
        {"participacion", "arc", by_region},
        {"categoria-mes", "bar", by_month},  // stacked by region: each month adds up
        {"operaciones-mes", "bar", {month_counts.begin(), month_counts.end()}},
        {"promedio-categoria", "bar", mean_by_region},
    };
    for (const auto& c : charts) {
        const auto& widget = widgets[c.id];
        // Stops here when the chart was not drawn, because a null spec has no mark or data to look
        // into.
        ASSERT_TRUE(widget["spec"].is_object()) << c.id;
        EXPECT_EQ(widget["spec"]["mark"]["type"], c.mark) << c.id;
        EXPECT_EQ(widget["spec"]["$schema"], "https://vega.github.io/schema/vega-lite/v6.json");
        const auto drawn = drawn_values(widget);
        // Equal sizes together with each expected group being found mean that the chart has no
        // extra groups either.
        ASSERT_EQ(drawn.size(), c.values.size()) << c.id;
        for (const auto& [group, value] : c.values) {
            EXPECT_NEAR(drawn.at(group), value, 1e-6) << c.id << " " << group;
        }
    }
}

TEST_F(Dashboards, RenderMatchesAgainSoDataLoadedAfterCreationCounts) {
    const auto instance = create(luis, "resumen-ventas", "  Mi tablero  ");
    EXPECT_EQ(instance["name"], "Mi tablero");
    EXPECT_FALSE(instance.contains("matchedEntity"));
    const std::string id = instance["id"];

    auto widgets = render(luis, id);
    EXPECT_TRUE(widgets["total"]["value"].is_null());
    // Asked with `contains` because this `widgets` is not const: indexing a missing key would add
    // it as null.
    EXPECT_FALSE(widgets["total"].contains("trend"));
    EXPECT_TRUE(widgets["ventas-mes"]["spec"].is_null());

    load_sales();
    widgets = render(luis, id);
    // The same instance now shows October's 512.5, so the match with an entity is not fixed when
    // the dashboard is created.
    EXPECT_NEAR(widgets["total"]["value"].get<double>(),
                sums_by([](const Sale& s) { return std::string(s.date, 7); }).at("2025-10"), 1e-6);
    EXPECT_TRUE(widgets["ventas-mes"]["spec"].is_object());
    EXPECT_EQ(send("GET", "/dashboard/instances/" + id, luis).body["matchedEntity"], "Ventas");
}

TEST_F(Dashboards, ChartsWithoutTheirRolesStayEmptyAndFiguresWithoutADateHaveNoTrend) {
    // A table with amounts and regions but no dates: the monthly charts cannot be drawn.
    SheetSpec sheet{"Ventas", {{"Región", "Importe"}, {"Norte", 10}, {"Sur", 30}, {"Norte", 5}}};
    ASSERT_EQ(ingestion.upload(luis, "sin-fechas.xlsx", make_xlsx({sheet}))["status"], "COMPLETED");
    const auto widgets = render(luis, create(luis, "resumen-ventas")["id"]);
    // Without dates there is no month to pick, so the figure covers all rows: 10 + 30 + 5 = 45.
    EXPECT_EQ(widgets["total"]["value"], 45.0);
    EXPECT_FALSE(widgets["total"].contains("trend"));
    EXPECT_FALSE(widgets["total"].contains("trendLabel"));
    EXPECT_TRUE(widgets["ventas-mes"]["spec"].is_null());
    EXPECT_TRUE(widgets["mapa-calor"]["spec"].is_null());
    // The chart by region needs no date and is still drawn, with the two Norte rows added up to
    // 15.
    EXPECT_EQ(drawn_values(widgets["ventas-categoria"]),
              (std::map<std::string, double>{{"Norte", 15}, {"Sur", 30}}));
}

TEST_F(Dashboards, CreationChecksTheTemplateAndTheNameAndListsOwnDashboardsNewestFirst) {
    EXPECT_EQ(
        send("POST", "/dashboard/instances", luis, {{"templateSlug", "no-existe"}, {"name", ""}}).status,
        422);
    EXPECT_EQ(send("POST", "/dashboard/instances", luis, {{"name", "x"}}).status, 422);
    // One character over the longest name accepted.
    EXPECT_EQ(send("POST", "/dashboard/instances", luis,
                   {{"templateSlug", "clientes"}, {"name", std::string(121, 'a')}})
                  .status,
              422);
    // 120 characters, accented ones counted once.
    const auto long_name = std::string(119, 'a') + "ñ";
    // The ñ takes two bytes in UTF-8, so this name is 121 bytes long but 120 characters. A limit
    // counted in bytes would refuse it like the name above.
    EXPECT_EQ(create(luis, "clientes", long_name)["name"], long_name);

    const auto second = create(luis, "inventario", "Bodega");
    // Made by another user of the tenant, and last, so it would head the list below if lists were
    // not kept per user.
    create(ana, "actividad");
    const auto listed = send("GET", "/dashboard/instances", luis).body["instances"];
    // Just the two dashboards luis made: neither ana's nor a trace of the refused requests.
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0]["id"], second["id"]);
    EXPECT_EQ(listed[0]["templateSlug"], "inventario");
    EXPECT_EQ(listed[0]["widgets"].size(), dashboards::find_template("inventario")->widgets.size());
    EXPECT_EQ(listed[1]["name"], long_name);
}

TEST_F(Dashboards, AccessFollowsTenantPermissionsAndOwnership) {
    const std::string mine = create(luis, "resumen-ventas")["id"];
    const std::string anas = create(ana, "resumen-ventas")["id"];

    // A viewer reads but cannot create.
    const auto viewer = server.token_for("@invitado");
    EXPECT_EQ(send("POST", "/dashboard/instances", viewer, {{"templateSlug", "resumen-ventas"}}).status, 403);
    EXPECT_EQ(send("GET", "/dashboard/instances/" + mine, viewer).status, 200);

    // Another tenant sees nothing of this one.
    server.control("POST", "/tenants",
                   {{"name", "Otra"}, {"users", {{{"userName", "@otra"}, {"role", "ADMIN"}}}}});
    // This user is an administrator in its own tenant, so the refusals below come from the tenant
    // boundary and not from a weak role. They answer 404, the same as for an id that does not
    // exist.
    const auto other = server.token_for("@otra");
    EXPECT_EQ(send("GET", "/dashboard/instances/" + mine, other).status, 404);
    EXPECT_EQ(send("POST", "/dashboard/instances/" + mine + "/render", other).status, 404);
    EXPECT_EQ(send("DELETE", "/dashboard/instances/" + mine, other).status, 404);
    EXPECT_EQ(send("PUT", "/dashboard/preferences/default", other, {{"instanceId", mine}}).status, 404);
    EXPECT_TRUE(send("GET", "/dashboard/instances", other).body["instances"].empty());

    // Deleting takes DELETE or being the one who made it.
    EXPECT_EQ(send("DELETE", "/dashboard/instances/" + anas, luis).status, 403);
    // The same user who was just refused ana's dashboard may delete this one, because he made it.
    EXPECT_EQ(send("DELETE", "/dashboard/instances/" + mine, luis).status, 204);
    EXPECT_EQ(send("GET", "/dashboard/instances/" + mine, luis).status, 404);
    // Also shows that the refused attempt above left ana's dashboard in place.
    EXPECT_EQ(send("DELETE", "/dashboard/instances/" + anas, ana).status, 204);
}

TEST_F(Dashboards, MainDashboardIsKeptPerUserAndForgottenWithTheDashboard) {
    // Having chosen nothing is not an error: the answer carries a null id.
    EXPECT_TRUE(send("GET", "/dashboard/preferences/default", luis).body["instanceId"].is_null());
    const std::string first = create(luis, "resumen-ventas")["id"];
    const std::string second = create(luis, "clientes")["id"];
    EXPECT_EQ(send("PUT", "/dashboard/preferences/default", luis, {{"instanceId", first}}).status, 204);
    // A second choice replaces the first, so a user has one main dashboard at a time.
    EXPECT_EQ(send("PUT", "/dashboard/preferences/default", luis, {{"instanceId", second}}).status, 204);
    EXPECT_EQ(send("GET", "/dashboard/preferences/default", luis).body["instanceId"], second);
    EXPECT_TRUE(send("GET", "/dashboard/preferences/default", ana).body["instanceId"].is_null());
    EXPECT_EQ(send("PUT", "/dashboard/preferences/default", luis, {{"instanceId", "no-existe"}}).status, 404);
    // The refused request above changed nothing; the earlier choice still stands.
    EXPECT_EQ(send("GET", "/dashboard/preferences/default", luis).body["instanceId"], second);

    ASSERT_EQ(send("DELETE", "/dashboard/instances/" + second, luis).status, 204);
    // The choice goes back to none, not to the dashboard chosen before, although that one still
    // exists.
    EXPECT_TRUE(send("GET", "/dashboard/preferences/default", luis).body["instanceId"].is_null());
}

}  // namespace
}  // namespace devserver::testing
