// The chart reader over a table of Spanish requests on four tables of different shapes:
// each chart holds what a plain computation over the table's rows gives, each reply
// starts with what was understood and names what was not used or why nothing is drawn.
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "devserver/analysis/chart_answers.h"
#include "devserver/datasets/datasets.h"
#include "devserver/storage/store.h"
#include "devserver/tests/chart_request_cases.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// Every test on this fixture gets a fresh in-memory store with the tables of chart_fixtures()
// loaded, each under a tenant of its own. check asks under the tenant of the table its case names.
class RequestTable : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = Store::open(":memory:");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so check never runs on a
        // half-loaded store.
        ASSERT_TRUE(opened) << opened.error();
        store = std::move(*opened);
        datasets = std::make_unique<Datasets>(*store);
        for (const auto& fixture : chart_fixtures()) {
            // The tenant's row is inserted first, so the load below names a tenant that exists.
            const auto tenant = std::string("INSERT INTO tenants (id, name, created_ms) VALUES ('") +
                                fixture.tenant + "', 'x', 0)";
            ASSERT_TRUE(store->exec(tenant.c_str()));
            ASSERT_TRUE(
                datasets->load(fixture.tenant, std::string("job-") + fixture.tenant, {fixture.table}));
        }
    }

    // Declared before datasets, which is built on *store: members are destroyed in reverse order,
    // so the store outlives it.
    std::unique_ptr<Store> store;
    std::unique_ptr<Datasets> datasets;
};

// Flattens a chart's data into the form Reference::compute returns, "grupo" or "grupo|serie" with
// its value. The order of the rows is kept, because check compares position by position.
Groups drawn(const json& spec) {
    Groups out;
    for (const auto& row : spec["data"]["values"]) {
        std::string key = row["grupo"].get<std::string>();
        if (row.contains("serie")) {
            key += "|" + row["serie"].get<std::string>();
        }
        out.emplace_back(key, row["valor"].get<double>());
    }
    return out;
}

std::string listed(const Groups& groups) {
    std::ostringstream out;
    for (const auto& [key, value] : groups) {
        out << key << "=" << value << " ";
    }
    return out.str();
}

// Pearson's r over every row of the fixture with both numbers.
double correlation(const std::vector<FixtureRow>& rows, const std::string& x, const std::string& y) {
    // Rows that lack either number are left out of both means, so the two columns stay paired.
    std::vector<std::pair<double, double>> points;
    for (const auto& row : rows) {
        if (row.count(x) > 0 && row.count(y) > 0 && row.at(x).is_number() && row.at(y).is_number()) {
            points.emplace_back(row.at(x).get<double>(), row.at(y).get<double>());
        }
    }
    double mx = 0;
    double my = 0;
    for (const auto& [a, b] : points) {
        mx += a / static_cast<double>(points.size());
        my += b / static_cast<double>(points.size());
    }
    // The sums are not divided by the number of points, since that factor cancels out in the
    // quotient below.
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (const auto& [a, b] : points) {
        sxy += (a - mx) * (b - my);
        sxx += (a - mx) * (a - mx);
        syy += (b - my) * (b - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

std::string two_decimals(double value) {
    // Gives a number as the replies print it, with a decimal comma: 0.456 becomes 45.6, rounds to
    // 46 and is written "0,46".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::round(value * 100) / 100);
    std::string out = text;
    if (const auto dot = out.find('.'); dot != std::string::npos) {
        out[dot] = ',';
    }
    return out;
}

// One request: a failed assertion ends this case only.
void check(Datasets& datasets, const RequestCase& c) {
    const auto& fixture = chart_fixtures()[c.fixture];
    {
        const auto answer = answer_chart_request(datasets, fixture.tenant, c.request);
        EXPECT_FALSE(answer.reply.empty());
        // An empty lead, says or mark means that the case does not check it. The lead must open
        // the reply, while says may stand anywhere in it.
        if (*c.lead != '\0') {
            EXPECT_EQ(answer.reply.substr(0, std::string(c.lead).size()), c.lead) << answer.reply;
        }
        if (*c.says != '\0') {
            EXPECT_NE(answer.reply.find(c.says), std::string::npos) << answer.reply;
        }
        // A refusal still has a reply, checked above, but no chart, so nothing after this point
        // applies to it.
        if (c.outcome == Outcome::kRefused) {
            EXPECT_TRUE(answer.charts.empty()) << answer.reply;
            return;
        }
        ASSERT_EQ(answer.charts.size(), 1u) << answer.reply;
        const auto& spec = answer.charts[0].spec;
        if (*c.mark != '\0') {
            EXPECT_EQ(spec["mark"]["type"], c.mark);
        }
        if (c.outcome == Outcome::kScatter) {
            EXPECT_EQ(spec["mark"]["type"], "point");
            // The axis titles double as field names: they pick the two columns for the expected r.
            const auto x = spec["encoding"]["x"]["title"].get<std::string>();
            const auto y = spec["encoding"]["y"]["title"].get<std::string>();
            // Holds because every fixture row has a value in each field, so no point is dropped.
            EXPECT_EQ(spec["data"]["values"].size(), fixture.rows.size());
            EXPECT_NE(answer.reply.find("(r = " + two_decimals(correlation(fixture.rows, x, y)) + ")"),
                      std::string::npos)
                << answer.reply;
            return;
        }
        const auto wanted = c.reference.compute(fixture.rows);
        if (c.outcome == Outcome::kFigure) {
            EXPECT_EQ(spec["mark"]["type"], "text");
            ASSERT_EQ(wanted.size(), 1u);
            ASSERT_EQ(spec["data"]["values"].size(), 1u);
            // Sums of doubles can differ in their last digits with the order of adding, hence a
            // tolerance.
            EXPECT_NEAR(spec["data"]["values"][0]["valor"].get<double>(), wanted[0].second, 1e-3)
                << answer.reply;
            return;
        }
        const auto actual = drawn(spec);
        // Must stop the case on a mismatch, because the loop below indexes both lists by the
        // length of one.
        ASSERT_EQ(actual.size(), wanted.size())
            << "drawn " << listed(actual) << "\nwanted " << listed(wanted);
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            // Comparing the labels by position tests the sorting of the chart as well as its
            // groups.
            EXPECT_EQ(actual[i].first, wanted[i].first) << "at " << i;
            EXPECT_NEAR(actual[i].second, wanted[i].second, 1e-3) << actual[i].first;
        }
        // Periods lie on a time axis, so their order and gaps are the calendar's.
        if (c.reference.grain != Grain::kNone) {
            EXPECT_EQ(spec["encoding"]["x"]["type"], "temporal");
            EXPECT_TRUE(spec["encoding"]["x"].contains("timeUnit"));
        }
    }
}

TEST_F(RequestTable, EachRequestIsAnsweredByTheFiguresOfItsRows) {
    for (const auto& c : chart_request_cases()) {
        // Names the table and the request in any failure, since one test runs the whole list.
        SCOPED_TRACE(std::string(chart_fixtures()[c.fixture].table.name) + ": " + c.request);
        check(*datasets, c);
    }
}

}  // namespace
}  // namespace devserver::testing
