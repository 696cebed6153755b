// The demo tenant's sample sales: the generator's figures for a fixed month (they must
// not drift between runs, compilers or library versions), the workbook as the reader
// reads it back, and the stand-in that loads it through ingestion at start-up.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "devserver/app/options.h"
#include "devserver/sample/demo_sample.h"
#include "devserver/sample/sample_sales.h"
#include "devserver/workbooks/excel_dates.h"
#include "devserver/workbooks/workbook.h"
#include "ingestion_client.h"
#include "test_server.h"
#include "tests/support/test_support.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;
using virelant::testing::eventually;
using virelant::testing::TempDir;

// Checks the demo sample at three levels: the generated sales in memory, the workbook written from
// them and read back, and servers that load that workbook when they start. The in-memory and
// workbook tests share this month, from which the generator covers the two calendar years before
// it, so their fixed figures don't depend on today's date. The server tests each work on a
// temporary data folder and poll for the loaded data, because it may arrive after the server is
// already answering. Where a test starts two servers on one folder, the first is destroyed before
// the second opens it.
constexpr YearMonth kFixedMonth{2026, 1};

// Adds whole cents as 64-bit integers, so the total is exact and can be compared without a
// tolerance.
std::int64_t total_cents(const SampleSales& sample) {
    std::int64_t total = 0;
    for (const auto& sale : sample.sales) {
        total += sale.amount_cents;
    }
    return total;
}

// Takes the same day count that days_from_civil returns, so the day of (2024, 1, 1) comes back as
// "2024-01-01". Month and day are padded with zeros, which makes the text match the dates read
// from the workbook.
std::string iso_date(long long days) {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civil_from_days(days, year, month, day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    return text;
}

TEST(SampleSales, FiguresOfAFixedMonthNeverChange) {
    const auto sample = generate_sample_sales(kFixedMonth);
    EXPECT_EQ(sample.first, (YearMonth{2024, 1}));
    EXPECT_EQ(sample.last, (YearMonth{2025, 12}));
    // Computed once with the generator; a change here changes every demo tenant's data.
    EXPECT_EQ(sample.sales.size(), 27139U);
    EXPECT_EQ(sample.customers.size(), 421U);
    EXPECT_EQ(sample.products.size(), 36U);
    EXPECT_EQ(total_cents(sample), 507430735);
    ASSERT_FALSE(sample.sales.empty());
    const auto& first = sample.sales.front();
    EXPECT_EQ(iso_date(first.days), "2024-01-01");
    // The fields are joined into one string so that a mismatch shows the whole line at once:
    // customer, product, quantity and amount in cents, where 22040 is 220.40.
    EXPECT_EQ(sample.customers[first.customer].code + " " + sample.products[first.product].code + " " +
                  std::to_string(first.quantity) + " " + std::to_string(first.amount_cents),
              "C-0085 P-002 16 22040");
}

TEST(SampleSales, LinesAreConsistentSeasonalAndDominatedByAFewProducts) {
    const auto sample = generate_sample_sales(kFixedMonth);
    ASSERT_GE(sample.sales.size(), 20000U);
    const long long first_day = days_from_civil(2024, 1, 1);
    // The first day after the range, so the days checked below satisfy first_day <= day <
    // after_last.
    const long long after_last = days_from_civil(2026, 1, 1);

    std::map<int, std::int64_t> by_month;  // year * 12 + month - 1
    std::vector<std::int64_t> by_product(sample.products.size());
    long long previous = first_day;
    for (const auto& sale : sample.sales) {
        // Sales come in date order. As previous starts at first_day, the first pass of this check
        // also proves the lower end of the range.
        ASSERT_GE(sale.days, previous);
        ASSERT_LT(sale.days, after_last);
        previous = sale.days;
        // The index checks are fatal because the lines below use these values as subscripts; going
        // on after a bad one would read outside the vectors.
        ASSERT_LT(sale.store, sample.stores.size());
        ASSERT_LT(sale.customer, sample.customers.size());
        ASSERT_LT(sale.product, sample.products.size());
        // A customer buys in the stores of their own region.
        EXPECT_EQ(sample.customers[sale.customer].region, sample.stores[sale.store].region);
        EXPECT_GE(sale.quantity, 1);
        EXPECT_TRUE(sale.discount_percent == 0 || sale.discount_percent == 5 || sale.discount_percent == 10 ||
                    sale.discount_percent == 15);
        // The line amount before rounding, in cents: 16 units at 1450 cents with 5 percent off
        // give 16 * 1450 * 95 / 100 = 22040. The tolerance of 0.5 below accepts rounding to the
        // nearest cent, whichever way a half goes.
        const double exact = sale.quantity * static_cast<double>(sale.unit_price_cents) *
                             (100 - sale.discount_percent) / 100.0;
        EXPECT_LE(std::abs(static_cast<double>(sale.amount_cents) - exact), 0.5);
        int year = 0;
        unsigned month = 0;
        unsigned day = 0;
        civil_from_days(sale.days, year, month, day);
        // The key numbers months without gaps across years: December 2024 is 2024 * 12 + 11 =
        // 24299 and January 2025 is 24300.
        by_month[year * 12 + static_cast<int>(month) - 1] += sale.amount_cents;
        by_product[sale.product] += sale.amount_cents;
    }
    // The dates are already known to lie within two years, so 24 keys mean that no month is
    // without sales.
    ASSERT_EQ(by_month.size(), 24U);

    // December is each year's best month, July beats the months around it.
    for (const int year : {2024, 2025}) {
        const auto december = by_month[year * 12 + 11];
        // Offsets count from January as 0, so this loop runs from January to November; below, 6 is
        // July, 5 June and 7 August.
        for (int m = 0; m < 11; ++m) {
            EXPECT_GT(december, by_month[year * 12 + m]) << year << "-" << m + 1;
        }
        EXPECT_GT(by_month[year * 12 + 6], by_month[year * 12 + 5]);
        EXPECT_GT(by_month[year * 12 + 6], by_month[year * 12 + 7]);
    }
    // The best fifth of the products makes more than half of the sales.
    std::sort(by_product.rbegin(), by_product.rend());
    // Integer division rounds down: 36 products give a top group of 7.
    const auto top = by_product.size() / 5;
    std::int64_t top_sum = 0;
    std::int64_t all_sum = 0;
    for (std::size_t i = 0; i < by_product.size(); ++i) {
        (i < top ? top_sum : all_sum) += by_product[i];
    }
    // Up to here all_sum held just the products outside the top group; adding top_sum turns it
    // into the full total.
    all_sum += top_sum;
    // Doubling the top group's sum tests for more than half without a division that would drop a
    // cent.
    EXPECT_GT(top_sum * 2, all_sum);
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SampleSales, WorkbookReadsBackAsTheSalesWithDatesAndAmounts) {
    const TempDir dir;
    const auto sample = generate_sample_sales(kFixedMonth);
    const auto path = dir.path() / kSampleFileName;
    ASSERT_TRUE(write_sample_workbook(sample, path));
    // The workbook must be the folder's sole entry, so writing it may leave no temporary file
    // behind.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{kSampleFileName});

    auto grids = read_workbook(read_bytes(path));
    // The reader returns a variant, and std::get below would throw if it held anything other than
    // the grids.
    ASSERT_TRUE(std::holds_alternative<std::vector<SheetGrid>>(grids));
    const auto tables = tables_from_grids(std::get<std::vector<SheetGrid>>(grids));
    ASSERT_EQ(tables.size(), 3U);
    EXPECT_EQ(tables[0].name, kSalesSheet);
    EXPECT_EQ(tables[1].name, kCustomersSheet);
    EXPECT_EQ(tables[2].name, kProductsSheet);
    EXPECT_EQ(tables[1].rows.size(), sample.customers.size());
    EXPECT_EQ(tables[2].rows.size(), sample.products.size());

    const auto& sales = tables[0];
    ASSERT_EQ(sales.rows.size(), sample.sales.size());
    // Looks up a column by its heading. The check is EXPECT because gtest's fatal assertions can't
    // be used in a function that returns a value.
    const auto column = [&](const char* name) {
        const auto index = sales.field_index(name);
        EXPECT_NE(index, std::string::npos) << name;
        return index;
    };
    const auto date = column("Fecha");
    const auto region = column("Región");
    const auto quantity = column("Cantidad");
    const auto price = column("Precio unitario");
    const auto discount = column("Descuento");
    const auto amount = column("Importe");
    // These three calls discard the index; they are here for the check inside the lambda that the
    // heading exists.
    column("Código cliente");
    column("Producto");
    column("Categoría");

    // The stored amount is quantity × price less the discount, to the cent, on every
    // line; and the lines add up to the generator's total.
    double sum = 0;
    std::set<std::string> regions;
    for (std::size_t i = 0; i < sales.rows.size(); ++i) {
        const auto& row = sales.rows[i];
        // Checked before the values are read, since get<double>() throws on a cell that holds
        // text. The failure then shows the whole row.
        ASSERT_TRUE(row[quantity].is_number() && row[price].is_number() && row[discount].is_number() &&
                    row[amount].is_number())
            << json(row).dump();
        const double expected =
            row[quantity].get<double>() * row[price].get<double>() * (1.0 - row[discount].get<double>());
        // The discount is stored as a fraction, so 5 percent is 0.05. Half a cent allows for the
        // rounding of the amount, and 1e-9 for floating-point error.
        ASSERT_NEAR(row[amount].get<double>(), expected, 0.005 + 1e-9) << json(row).dump();
        // Rows and generated sales share the index i, so the workbook has to keep the generator's
        // order.
        ASSERT_EQ(row[date], iso_date(sample.sales[i].days)) << i;
        sum += row[amount].get<double>();
        regions.insert(row[region].get<std::string>());
    }
    EXPECT_NEAR(sum, static_cast<double>(total_cents(sample)) / 100.0, 0.01);
    for (const char* name : {"Lima", "Cusco", "Arequipa", "La Paz", "Quito", "Cochabamba"}) {
        EXPECT_TRUE(regions.contains(name)) << name;
    }
}

// --- The stand-in: the sample goes in through ingestion, once per data folder --------

Options with_sample(const TempDir& data) {
    auto options = test_options();
    // The data must be kept in the folder and not in memory, or a second server on the same folder
    // would find nothing from the first.
    options.in_memory = false;
    options.data_dir = data.str();
    options.sample = true;
    options.job_delay = std::chrono::milliseconds(5);
    return options;
}

json get(TestServer& server, const std::string& token, const std::string& path) {
    auto http = server.client();
    return body_of(http.Get(path.c_str(), bearer(token)));
}

// Counts distinct resourceId values among the ingestion notifications, so several notices about
// one job count as one upload. The feed is asked for at most 200 items.
std::size_t ingestion_records(TestServer& server, const std::string& token) {
    const auto feed = get(server, token, "/notifications?limit=200");
    std::set<std::string> jobs;
    for (const auto& item : feed["items"]) {
        if (item["type"] == "ingestion") {
            jobs.insert(item["resourceId"].get<std::string>());
        }
    }
    return jobs.size();
}

TEST(DemoSampleLoad, DemoTenantHasAGuideAndAnswersItsExamplesBeforeAnyUpload) {
    const TempDir data;
    {
        TestServer server(with_sample(data));
        ASSERT_EQ(server.sample_path(), (data.path() / kSampleFileName).string());
        const auto ana = server.token_for("@ana");
        json topics;
        ASSERT_TRUE(eventually(
            [&] {
                topics = get(server, ana, "/dashboard/analysis-guide")["topics"];
                // The guide may have no topics yet while the sample is loading; an absent list
                // reads as null, so both the type and the content are checked.
                return topics.is_array() && !topics.empty();
            },
            std::chrono::seconds(60)));
        const auto ventas = std::find_if(topics.begin(), topics.end(), [](const json& topic) {
            return topic["displayName"] == kSalesSheet;
        });
        ASSERT_NE(ventas, topics.end()) << topics.dump();
        ASSERT_FALSE((*ventas)["examples"].empty()) << ventas->dump();
        EXPECT_TRUE((*ventas)["hasPeriod"].get<bool>()) << ventas->dump();

        // Every example of the guide, asked in the studio, comes back as a chart: the
        // sample's names, parentheses and all, are read as the entities they name.
        auto http = server.client();
        for (const auto& topic : topics) {
            for (const auto& example : topic["examples"]) {
                const auto started =
                    body_of(http.Post("/visualizer/charts", bearer(ana),
                                      json{{"queryPrompt", example}}.dump(), "application/json"));
                // A missing jobId becomes an empty string, which the next line reports together
                // with the server's answer.
                const std::string job_id = started.value("jobId", "");
                ASSERT_FALSE(job_id.empty()) << started.dump();
                json job;
                // The last answer stays in job, so a chart that never completes is reported with
                // its final state.
                ASSERT_TRUE(eventually([&] {
                    job = get(server, ana, "/visualizer/charts/jobs/" + job_id);
                    return job.value("status", "") == "COMPLETED";
                })) << example
                    << ": " << job.dump();
                ASSERT_FALSE(job["data"]["charts"].empty()) << example << ": " << job.dump();
                EXPECT_TRUE(job["data"]["charts"][0]["spec"].is_object()) << example;
            }
        }

        // The sales dashboard is ready on the sample and renders every figure and chart.
        const auto suggestions = get(server, ana, "/dashboard/suggestions")["suggestions"];
        const auto summary = std::find_if(suggestions.begin(), suggestions.end(), [](const json& s) {
            return s["template"]["slug"] == "resumen-ventas";
        });
        ASSERT_NE(summary, suggestions.end()) << suggestions.dump();
        EXPECT_EQ((*summary)["status"], "READY") << summary->dump();
        EXPECT_EQ((*summary)["matchedEntity"], kSalesSheet) << summary->dump();
        const auto created = body_of(http.Post("/dashboard/instances", bearer(ana),
                                               json{{"templateSlug", "resumen-ventas"}, {"name", ""}}.dump(),
                                               "application/json"));
        const auto rendered = body_of(http.Post("/dashboard/instances/" + created.value("id", "") + "/render",
                                                bearer(ana), "", "application/json"));
        ASSERT_FALSE(rendered["widgets"].empty()) << rendered.dump();
        // Figures and charts carry their result in different fields: a kpi widget in value, the
        // others in spec.
        for (const auto& widget : rendered["widgets"]) {
            EXPECT_FALSE(widget["type"] == "kpi" ? widget["value"].is_null() : widget["spec"].is_null())
                << widget.dump();
        }

        // The workbook stays in the data folder for the user to open, and it was one upload.
        EXPECT_TRUE(std::filesystem::exists(data.path() / kSampleFileName));
        EXPECT_EQ(ingestion_records(server, ana), 1U);
    }
    // A second start on the same folder keeps the data and uploads nothing again.
    std::filesystem::remove(data.path() / kSampleFileName);
    TestServer again(with_sample(data));
    const auto ana = again.token_for("@ana");
    // Asked once, without polling: what the first server stored must be available as soon as the
    // second one is up.
    EXPECT_FALSE(get(again, ana, "/dashboard/analysis-guide")["topics"].empty());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(data.path() / kSampleFileName); }));
    // The file has been written again by now, yet the count is still one, so writing the workbook
    // didn't lead to another upload.
    EXPECT_EQ(ingestion_records(again, ana), 1U);
}

// A user's own sales, in sheets named like the sample's, load as entities of their own.
TEST(DemoSampleLoad, AUsersVentasWorkbookLoadsBesideTheSampleAndLeavesItUntouched) {
    const TempDir data;
    TestServer server(with_sample(data));
    const auto ana = server.token_for("@ana");
    // Maps each loaded entity's name to its row count, as reported by the server's control
    // endpoint. Names are compared with their exact case.
    const auto row_counts = [&] {
        std::map<std::string, std::int64_t> counts;
        const auto loaded = server.control("GET", "/datasets?userName=@ana&limit=0");
        for (const auto& entity : loaded["entities"]) {
            counts[entity["name"]] = entity["rowCount"];
        }
        return counts;
    };
    // The sample has three sheets, so three entities mark it as loaded; the counts taken next are
    // the baseline for the comparison at the end.
    ASSERT_TRUE(eventually([&] { return row_counts().size() == 3; }, std::chrono::seconds(60)));
    const auto sample = row_counts();

    IngestionClient client(server);
    const auto done = client.upload(
        ana, "ventas.xlsx",
        make_xlsx(
            {{"ventas",
              {{"Fecha", "Producto", "Importe"}, {"2026-11-02", "Té verde", 18}, {"2026-11-03", "Café", 25}}},
             {"Clientes", {{"Nombre", "Ciudad"}, {"Rosa", "Tacna"}}}}));
    ASSERT_EQ(done["status"], "COMPLETED") << done.dump();
    // Three rows in total: two in ventas and one in Clientes, with the heading rows not counted.
    EXPECT_EQ(done["message"], "Se cargaron 3 filas en 2 tablas: ventas, Clientes.");
    auto expected = sample;
    expected["ventas"] = 2;
    expected["Clientes"] = 1;
    // Comparing the whole map also catches user rows that were added to one of the sample's
    // entities.
    EXPECT_EQ(row_counts(), expected);
}

TEST(DemoSampleLoad, DataFolderWhoseTenantHoldsDataGetsNoSample) {
    const TempDir data;
    auto options = with_sample(data);
    // The first server runs without the sample, so the uploaded workbook is all the tenant holds
    // when the second one starts with the sample on.
    options.sample = false;
    {
        TestServer server(options);
        IngestionClient client(server);
        const auto workbook = make_xlsx({{"Pedidos", {{"id", "monto"}, {"A1", 10}, {"A2", 20}}}});
        ASSERT_EQ(client.upload(server.token_for("@ana"), "pedidos.xlsx", workbook)["status"], "COMPLETED");
    }
    TestServer server(with_sample(data));
    // No sample path is reported when the tenant already has data, even though the option is on.
    EXPECT_EQ(server.sample_path(), std::nullopt);
    const auto ana = server.token_for("@ana");
    const auto topics = get(server, ana, "/dashboard/analysis-guide")["topics"];
    ASSERT_EQ(topics.size(), 1U) << topics.dump();
    EXPECT_EQ(topics[0]["displayName"], "Pedidos");
}

TEST(DemoSampleLoad, NoSampleFlagLeavesTheDemoTenantEmpty) {
    const TempDir data;
    // Kept in a named string because argv holds a pointer into it, which must stay valid while the
    // options are parsed.
    const std::string folder = data.str();
    const char* argv[] = {"virelant-devserver", "--port", "0", "--data", folder.c_str(), "--no-sample"};
    auto parsed = parse_options(static_cast<int>(std::size(argv)), argv);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_FALSE(parsed->sample);
    // Starts from the parsed options, so the data folder and the sample setting under test are the
    // ones the command line produced. Port 0 lets the system pick a free port.
    auto options = *parsed;
    options.test_controls = true;
    options.password_iterations = 1000;
    options.quiet = true;
    {
        TestServer server(options);
        EXPECT_EQ(server.sample_path(), std::nullopt);
        const auto ana = server.token_for("@ana");
        EXPECT_TRUE(get(server, ana, "/dashboard/analysis-guide")["topics"].empty());
    }
    EXPECT_FALSE(std::filesystem::exists(data.path() / kSampleFileName));
}

}  // namespace
}  // namespace devserver::testing
