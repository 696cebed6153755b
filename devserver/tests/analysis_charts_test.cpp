// Chart requests in Spanish over a small sales table: what each request draws, checked
// against sums worked out here from the same rows.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "devserver/analysis/chart_answers.h"
#include "devserver/datasets/datasets.h"
#include "devserver/storage/store.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// One row of the fixture. The date must be "yyyy-mm-dd", because the helpers below slice it at
// fixed positions.
struct Sale {
    const char* date;
    const char* region;
    const char* product;
    double amount;
    int quantity;
};

// Changing a row changes more than the computed sums: the replies quoted below hold literal
// figures, and the scatter test reads the row at index 3. Each month from November 2025 to April
// 2026 has a sale. By amount Norte leads overall (300.5 against Centro's 290), but in 2026 alone
// Centro leads (290 against 180), so a year filter that was ignored would show in the order as
// well as in the sums.
const std::vector<Sale> kSales{
    {"2025-11-03", "Norte", "Café", 120.5, 3}, {"2025-12-15", "Sur", "Té", 80, 2},
    {"2026-01-10", "Norte", "Té", 40, 1},      {"2026-01-22", "Centro", "Café", 200, 5},
    {"2026-02-05", "Sur", "Café", 60.25, 2},   {"2026-02-18", "Norte", "Yerba", 30, 1},
    {"2026-03-01", "Centro", "Té", 90, 3},     {"2026-03-09", "Sur", "Yerba", 15, 1},
    {"2026-03-30", "Norte", "Café", 110, 2},   {"2026-04-12", "Oeste", "Yerba", 25, 1},
};

// How a workbook may have held the dates: ISO text (date cells read today), serial
// days (loads made before dates were read as text), or both in one entity.
enum class DateForm { kIso, kSerial, kMixed };

// In the mixed form the row's index decides: even rows keep the text and odd rows get the serial
// day. The row at index 1, 2025-12-15, therefore becomes 46006.
json date_value(const char* iso, DateForm form, std::size_t index) {
    if (form == DateForm::kIso || (form == DateForm::kMixed && index % 2 == 0)) {
        return iso;
    }
    const int y = std::stoi(std::string(iso, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(std::string(iso + 5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(std::string(iso + 8, 2)));
    // The calendar arithmetic involves no time zone. 2025-12-15 is day 20437 after 1970-01-01, and
    // adding 25569 gives 46006.
    const auto days =
        std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
    return days.time_since_epoch().count() + 25569;  // Excel's day 25569 is 1970-01-01
}

// Holds one tenant's data and puts requests to it. A test must call load before ask, since ask
// dereferences the datasets that load creates.
class ChartRequests : public ::testing::Test {
protected:
    // Opens a new in-memory store on each call, so a test can load several date forms in turn
    // without rows of the previous one adding to the sums. The ASSERT macros return from this
    // helper only, not from the test that called it.
    void load(DateForm form) {
        auto opened = Store::open(":memory:");
        ASSERT_TRUE(opened) << opened.error();
        store = std::move(*opened);
        ASSERT_TRUE(store->exec("INSERT INTO tenants (id, name, created_ms) VALUES ('t1', 'Uno', 0)"));
        datasets = std::make_unique<Datasets>(*store);
        Table ventas{"Ventas", {"Fecha", "Región", "Producto", "Importe", "Cantidad", "Código"}, {}, {}};
        for (std::size_t i = 0; i < kSales.size(); ++i) {
            const auto& s = kSales[i];
            // The code is a different text on each row, "V-100" to "V-109", which makes it useless
            // both as a measure and as a grouping; the guide test relies on that.
            ventas.rows.push_back({date_value(s.date, form, i), s.region, s.product, s.amount, s.quantity,
                                   "V-" + std::to_string(100 + i)});
        }
        // Has neither numbers nor dates, so it can only be counted. With four rows against ten it
        // is also the smaller entity, which fixes its place in the guide.
        const Table clientes{"Clientes",
                             {"Cliente", "Ciudad"},
                             {{"Ana", "Lima"}, {"Beto", "Quito"}, {"Carla", "Lima"}, {"Dani", "Lima"}},
                             {}};
        ASSERT_TRUE(datasets->load("t1", "job-1", {ventas, clientes}));
    }

    ChartAnswer ask(std::string_view request) { return answer_chart_request(*datasets, "t1", request); }

    // Declared before the datasets built on it, so that it is destroyed after them.
    std::unique_ptr<Store> store;
    std::unique_ptr<Datasets> datasets;
};

using Groups = std::vector<std::pair<std::string, double>>;

// Sums (or counts, or means) of the fixture by a key, in the order a chart shows them.
enum class Order { kHighFirst, kLowFirst, kByKey };
// Works out a chart's groups without the code under test: filter, add up by key, divide if a mean
// is wanted, sort, and cut to the limit last. For the two best products by amount the sums are
// Café 490.75, Té 210 and Yerba 70, and the cut drops Yerba.
Groups expected(const std::function<std::string(const Sale&)>& key,
                const std::function<double(const Sale&)>& value, Order order, bool mean = false,
                std::size_t limit = 100, const std::function<bool(const Sale&)>& keep = {}) {
    // The map keeps its keys sorted, which is already the final order for kByKey: "2025-12" comes
    // before "2026-01", so months run in time order.
    std::map<std::string, std::pair<double, int>> sums;
    for (const auto& sale : kSales) {
        // An empty filter keeps all rows. It is tested first because calling an empty
        // std::function throws.
        if (!keep || keep(sale)) {
            sums[key(sale)].first += value(sale);
            sums[key(sale)].second += 1;
        }
    }
    Groups out;
    for (const auto& [k, v] : sums) {
        out.emplace_back(k, mean ? v.first / v.second : v.first);
    }
    if (order != Order::kByKey) {
        // A stable sort leaves ties in key order. Té and Yerba both have three sales, so a count
        // by product expects Té before Yerba.
        std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
            return order == Order::kHighFirst ? a.second > b.second : a.second < b.second;
        });
    }
    if (out.size() > limit) {
        out.resize(limit);
    }
    return out;
}

// Reads the groups back from the data embedded in the spec and keeps their order, since
// expect_groups compares position by position.
Groups drawn(const GeneratedChart& chart) {
    Groups out;
    for (const auto& row : chart.spec["data"]["values"]) {
        out.emplace_back(row["grupo"].get<std::string>(), row["valor"].get<double>());
    }
    return out;
}

// The size is asserted first so that the loop cannot index past the shorter list. The tolerance
// leaves room for means without a finite decimal form, such as 70 / 3 for Yerba.
void expect_groups(const Groups& actual, const Groups& wanted) {
    ASSERT_EQ(actual.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(actual[i].first, wanted[i].first) << "at " << i;
        EXPECT_NEAR(actual[i].second, wanted[i].second, 1e-3) << actual[i].first;
    }
}

const auto kRegion = [](const Sale& s) { return std::string(s.region); };
const auto kProduct = [](const Sale& s) { return std::string(s.product); };
// The first seven characters, "2026-01", name the month; the first four name the year.
const auto kMonth = [](const Sale& s) { return std::string(s.date, 7); };
const auto kYear = [](const Sale& s) { return std::string(s.date, 4); };
const auto kAmount = [](const Sale& s) { return s.amount; };
const auto kQuantity = [](const Sale& s) { return static_cast<double>(s.quantity); };
// Adding 1 for each sale turns the sum into a count of rows.
const auto kOne = [](const Sale&) { return 1.0; };
const auto kIn2026 = [](const Sale& s) { return std::string(s.date, 4) == "2026"; };

// Pairs of similar requests pin down the meaning of a word. "cantidad de ventas por producto"
// counts rows and gives Café 4, while "suma de cantidad por producto" adds up the Cantidad column
// and gives Café 12. "las 2 peores regiones" names no measure and expects the amount, lowest
// first: Oeste 25, then Sur 155.25.
TEST_F(ChartRequests, EachRequestDrawsTheAggregateItAsksFor) {
    const struct {
        const char* request;
        const char* mark;
        const char* axis;  // the title of the grouping's channel
        Groups values;
    } cases[] = {
        {"Importe por región en barras", "bar", "Región", expected(kRegion, kAmount, Order::kHighFirst)},
        // Case, accents and plurals aside.
        {"IMPORTES POR REGIONES", "bar", "Región", expected(kRegion, kAmount, Order::kHighFirst)},
        {"importe por region", "bar", "Región", expected(kRegion, kAmount, Order::kHighFirst)},
        {"promedio de importe por producto", "bar", "Producto",
         expected(kProduct, kAmount, Order::kHighFirst, true)},
        {"¿Cuántas ventas hay por región?", "bar", "Región", expected(kRegion, kOne, Order::kHighFirst)},
        {"cantidad de ventas por producto", "bar", "Producto", expected(kProduct, kOne, Order::kHighFirst)},
        {"suma de cantidad por producto en torta", "arc", "Producto",
         expected(kProduct, kQuantity, Order::kHighFirst)},
        {"Evolución del importe", "line", "Mes", expected(kMonth, kAmount, Order::kByKey)},
        {"importe por año en área", "area", "Año", expected(kYear, kAmount, Order::kByKey)},
        // Typed without the tilde, the year is still the year.
        {"importe por ano en area", "area", "Año", expected(kYear, kAmount, Order::kByKey)},
        {"cantidad por mes en barras", "bar", "Mes", expected(kMonth, kQuantity, Order::kByKey)},
        {"importe por región en 2026", "bar", "Región",
         expected(kRegion, kAmount, Order::kHighFirst, false, 100, kIn2026)},
        {"importe por mes en 2026", "line", "Mes",
         expected(kMonth, kAmount, Order::kByKey, false, 100, kIn2026)},
        {"los 2 mejores productos por importe", "bar", "Producto",
         expected(kProduct, kAmount, Order::kHighFirst, false, 2)},
        {"las 2 peores regiones", "bar", "Región", expected(kRegion, kAmount, Order::kLowFirst, false, 2)},
        {"top 3 regiones por cantidad", "bar", "Región",
         expected(kRegion, kQuantity, Order::kHighFirst, false, 3)},
        // Saying less: the amount-like field is measured, by the first category.
        {"gráfico de barras", "bar", "Región", expected(kRegion, kAmount, Order::kHighFirst)},
        {"muéstrame las ventas en líneas", "line", "Mes", expected(kMonth, kAmount, Order::kByKey)},
    };
    // The expected groups are the same for the three forms, so a case that fails under only one of
    // them points at how dates are read.
    for (const auto form : {DateForm::kIso, DateForm::kSerial, DateForm::kMixed}) {
        load(form);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.request) + " / dates " + std::to_string(static_cast<int>(form)));
            const auto answer = ask(c.request);
            // Fatal, because the checks that follow read the first chart.
            ASSERT_EQ(answer.charts.size(), 1u) << answer.reply;
            const auto& drawing = answer.charts[0].spec;
            EXPECT_EQ(drawing["$schema"], "https://vega.github.io/schema/vega-lite/v6.json");
            EXPECT_EQ(drawing["mark"]["type"], c.mark);
            // A pie has no x axis; its slices are told apart by colour, so the grouping's title is
            // looked for there.
            const auto& channel =
                std::string(c.mark) == "arc" ? drawing["encoding"]["color"] : drawing["encoding"]["x"];
            EXPECT_EQ(channel["title"], c.axis);
            expect_groups(drawn(answer.charts[0]), c.values);
            EXPECT_FALSE(answer.reply.empty());
            EXPECT_FALSE(answer.charts[0].explanation.empty());
        }
    }
}

// Compares literal text, so the wording, the decimal comma and the rounded share are all part of
// what is checked.
TEST_F(ChartRequests, TheReplyStatesTheLeaderWithSpanishNumbers) {
    load(DateForm::kIso);
    const auto by_region = expected(kRegion, kAmount, Order::kHighFirst);
    double whole = 0;
    for (const auto& [region, amount] : by_region) {
        whole += amount;
    }
    // Norte: 120,5 + 40 + 30 + 110 = 300,5 of 770,75 (39 %).
    ASSERT_EQ(by_region[0].first, "Norte");
    const auto answer = ask("importe por región");
    // rfind with position 0 can match only at the start, so this checks how the reply begins and
    // leaves the rest of it free.
    EXPECT_EQ(answer.reply.rfind(
                  "Suma de Importe por Región. Norte lidera con 300,50 de Importe (39 % del total).", 0),
              0u)
        << answer.reply;
    // Checks the fixture rather than the reply: 300.5 / 770.75 is about 0.3899. If a row is
    // changed, this shows that the 39 % in the text above has to change too.
    EXPECT_NEAR(by_region[0].second / whole, 0.39, 0.005);
    EXPECT_EQ(answer.charts[0].spec["encoding"]["y"]["title"], "Importe (suma)");

    // A grouping the table does not have is said before the finding, in the request's words.
    const auto unknown = ask("importe por sucursal en barras");
    EXPECT_EQ(
        unknown.reply.rfind(
            "Suma de Importe por Región. No encontré «sucursal» en Ventas; agrupé por Región. Norte lidera",
            0),
        0u)
        << unknown.reply;
    // An unknown grouping is reported but does not stop the drawing; the chart falls back to
    // Región.
    ASSERT_EQ(unknown.charts.size(), 1u);

    // The first and the last month have one sale each, with quantities 3 and 1. Counting rows
    // instead of adding Cantidad would give 1 at both ends, so the text also shows which measure
    // was used.
    const auto by_month = ask("evolución de la cantidad por mes");
    EXPECT_EQ(
        by_month.reply.rfind(
            "Suma de Cantidad por mes. Cantidad pasó de 3 en noviembre de 2025 a 1 en abril de 2026", 0),
        0u)
        << by_month.reply;
}

TEST_F(ChartRequests, TwoGroupingsColourTheSecondAndAScatterDrawsRows) {
    load(DateForm::kIso);
    const auto heat = ask("importe por región y producto en mapa de calor");
    ASSERT_EQ(heat.charts.size(), 1u);
    EXPECT_EQ(heat.charts[0].spec["mark"]["type"], "rect");
    EXPECT_EQ(heat.charts[0].spec["encoding"]["y"]["title"], "Producto");
    // Holds only the pairs that occur. Ten sales make nine cells, because Norte with Café appears
    // twice (120.5 + 110 = 230.5). The size check below therefore also demands that pairs without
    // sales, such as Oeste with Té, are left out.
    std::map<std::pair<std::string, std::string>, double> cells;
    for (const auto& s : kSales) {
        cells[{s.region, s.product}] += s.amount;
    }
    const auto& values = heat.charts[0].spec["data"]["values"];
    ASSERT_EQ(values.size(), cells.size());
    for (const auto& v : values) {
        // The lookup creates a zero for a pair that no sale has, so a misplaced non-zero cell
        // fails here. The extra parentheses are needed because the preprocessor would otherwise
        // split the macro's arguments at the comma inside the braces.
        EXPECT_NEAR(v["valor"].get<double>(),
                    (cells[{v["grupo"].get<std::string>(), v["serie"].get<std::string>()}]), 1e-6);
    }

    // With no chart type named, the month makes it a line and the second grouping becomes the
    // colour.
    const auto lines = ask("importe por mes y región");
    ASSERT_EQ(lines.charts.size(), 1u);
    EXPECT_EQ(lines.charts[0].spec["mark"]["type"], "line");
    EXPECT_EQ(lines.charts[0].spec["encoding"]["color"]["title"], "Región");

    const auto scatter = ask("dispersión de importe y cantidad");
    ASSERT_EQ(scatter.charts.size(), 1u);
    const auto& drawing = scatter.charts[0].spec;
    EXPECT_EQ(drawing["mark"]["type"], "point");
    EXPECT_EQ(drawing["encoding"]["x"]["title"], "Importe");
    EXPECT_EQ(drawing["encoding"]["y"]["title"], "Cantidad");
    // A scatter does not aggregate: there is one point for each sale, in the order loaded. The
    // measure named first goes on x.
    ASSERT_EQ(drawing["data"]["values"].size(), kSales.size());
    // The row at index 3 is Centro's sale of 200 with quantity 5. The JSON library compares
    // integers and floating-point numbers by value, so 200 matches 200.0.
    EXPECT_EQ(drawing["data"]["values"][3], (json{{"x", 200}, {"y", 5}}));
}

// Ventas is the larger table, so this shows that the words of the request, not the size, choose
// the entity. "cuántos" counts rows: three clients in Lima and one in Quito.
TEST_F(ChartRequests, TheEntityIsTheOneTheRequestSpeaksOf) {
    load(DateForm::kIso);
    const auto answer = ask("cuántos clientes hay por ciudad");
    ASSERT_EQ(answer.charts.size(), 1u);
    expect_groups(drawn(answer.charts[0]), {{"Lima", 3}, {"Quito", 1}});
    EXPECT_EQ(answer.charts[0].title, "Registros de Clientes por Ciudad");
}

// The last request names a real measure and grouping, but no sale falls in 2030. It must get the
// same kind of help as a greeting, not an empty chart.
TEST_F(ChartRequests, RequestsThatMatchNoDataGetWhatCanBeAskedAndNoCharts) {
    load(DateForm::kIso);
    for (const char* request : {"hola", "clima de mañana", "   ", "importe por región en 2030"}) {
        SCOPED_TRACE(request);
        const auto answer = ask(request);
        EXPECT_TRUE(answer.charts.empty());
        EXPECT_NE(answer.reply.find("Ventas"), std::string::npos) << answer.reply;
        EXPECT_NE(answer.reply.find("Clientes"), std::string::npos) << answer.reply;
        EXPECT_NE(answer.reply.find("por ejemplo"), std::string::npos) << answer.reply;
    }
}

TEST_F(ChartRequests, TheGuideListsEachEntityWithExamplesThatDrawAChart) {
    // With serial days the date column holds nothing but numbers, the hardest case: it must be
    // reported as the period and stay out of the measures.
    load(DateForm::kSerial);
    const auto topics = analysis_guide(*datasets, "t1");
    ASSERT_EQ(topics.size(), 2u);
    const auto& ventas = topics[0];  // the larger entity first
    EXPECT_EQ(ventas.entity, "Ventas");
    EXPECT_EQ(ventas.measures, (std::vector<std::string>{"Importe", "Cantidad"}));  // not the code
    EXPECT_EQ(ventas.dimensions, (std::vector<std::string>{"Región", "Producto"}));
    EXPECT_TRUE(ventas.has_period);
    EXPECT_EQ(topics[1].entity, "Clientes");
    EXPECT_TRUE(topics[1].measures.empty());
    EXPECT_FALSE(topics[1].has_period);
    for (const auto& topic : topics) {
        EXPECT_GE(topic.examples.size(), 1u) << topic.entity;
        EXPECT_LE(topic.examples.size(), 4u) << topic.entity;
        // Each suggestion is sent back as a request, so the guide cannot offer a phrase that the
        // analysis fails to draw.
        for (const auto& example : topic.examples) {
            SCOPED_TRACE(example);
            EXPECT_FALSE(ask(example).charts.empty());
        }
    }
}

// Roles are judged on a sample of rows; a value a request names is looked for in every row.
TEST(ChartRequestValues, AValueBeyondTheSampledRowsIsFound) {
    auto opened = Store::open(":memory:");
    ASSERT_TRUE(opened) << opened.error();
    auto& store = **opened;
    ASSERT_TRUE(store.exec("INSERT INTO tenants (id, name, created_ms) VALUES ('t1', 'Uno', 0)"));
    Datasets datasets(store);
    Table ventas{"Ventas", {"Región", "Producto", "Importe"}, {}, {}};
    // Only the row at index 999 belongs to Tumbes, so the expected sum is its amount, 1000. Its
    // product is Café, because 999 is divisible by 3.
    double tumbes = 0;
    for (int i = 0; i < 1000; ++i) {
        const bool last = i == 999;
        ventas.rows.push_back(
            {last ? "Tumbes" : (i % 2 == 0 ? "Norte" : "Sur"), i % 3 == 0 ? "Café" : "Té", i + 1});
        tumbes += last ? i + 1 : 0;
    }
    ASSERT_TRUE(datasets.load("t1", "job-1", {ventas}));
    const auto answer = answer_chart_request(datasets, "t1", "importe de Tumbes por producto");
    ASSERT_EQ(answer.charts.size(), 1u) << answer.reply;
    EXPECT_EQ(answer.reply.rfind("Suma de Importe por Producto, solo Tumbes.", 0), 0u) << answer.reply;
    const auto& values = answer.charts[0].spec["data"]["values"];
    // A single group proves that the filter was applied; without it Té would be drawn too.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0]["grupo"], "Café");
    EXPECT_EQ(values[0]["valor"].get<double>(), tumbes);
}

}  // namespace
}  // namespace devserver::testing
