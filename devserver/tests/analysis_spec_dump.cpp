// Writes the chart specifications the reader draws for the request table, as one JSON
// array of {request, reply, spec}, for the browser suite's check against the Vega-Lite schema.
#include <iostream>

#include "devserver/analysis/chart_answers.h"
#include "devserver/datasets/datasets.h"
#include "devserver/storage/store.h"
#include "devserver/tests/chart_request_cases.h"

int main() {
    using namespace devserver;
    auto opened = Store::open(":memory:");
    if (!opened) {
        std::cerr << opened.error() << "\n";
        return 1;
    }
    auto store = std::move(*opened);
    Datasets datasets(*store);
    for (const auto& fixture : testing::chart_fixtures()) {
        const auto tenant = std::string("INSERT INTO tenants (id, name, created_ms) VALUES ('") +
                            fixture.tenant + "', 'x', 0)";
        if (!store->exec(tenant.c_str()) ||
            !datasets.load(fixture.tenant, std::string("job-") + fixture.tenant, {fixture.table})) {
            std::cerr << "could not load " << fixture.table.name << "\n";
            return 1;
        }
    }
    auto out = nlohmann::json::array();
    for (const auto& c : testing::chart_request_cases()) {
        const auto& fixture = testing::chart_fixtures()[c.fixture];
        const auto answer = answer_chart_request(datasets, fixture.tenant, c.request);
        for (const auto& chart : answer.charts) {
            out.push_back({{"request", c.request}, {"reply", answer.reply}, {"spec", chart.spec}});
        }
    }
    std::cout << out.dump() << "\n";
    return 0;
}
