#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/http/errors.h"
#include "devserver/http/routes.h"
#include "devserver/storage/store.h"

namespace devserver {

// The chart type of one Vega-Lite specification, as the studio's history shows it: its
// mark ("bar" or {type: "bar"}), or the first mark found inside a layered, concatenated,
// faceted or repeated one. A specification without any mark is guessed from its
// encoding: "arc" with a theta channel, else "bar".
std::string chart_type_of(const nlohmann::json& spec);

// What a saved result is called: the first chart's title that is not blank, else the
// reply's first sentence (cut short at a word), else "Gráficos guardados".
std::string saved_chart_title(const std::string& reply, const nlohmann::json& charts);

// A save request as received: the reply and the charts, each an object with an object
// `spec` (kept exactly as sent). An empty list is allowed: a result without charts can be
// kept for its reply. 400 naming the field otherwise.
struct SaveRequest {
    std::string reply;
    nlohmann::json charts;
};
Result<SaveRequest, ApiError> read_save_request(const nlohmann::json& body);

struct SavedChartRecord {
    std::string id;
    std::string tenant_id;
    std::string user_id;  // who saved it
    std::string title;
    std::string reply;
    nlohmann::json charts;                 // empty in list() rows: summaries do not need them
    std::vector<std::string> chart_types;  // one per chart
    std::int64_t chart_count = 0;
    std::int64_t created_ms = 0;

    nlohmann::json summary_json() const;  // {id, title, reply, chartTypes, chartCount, createdAt}
    nlohmann::json detail_json() const;   // {id, title, reply, charts, createdAt}
};

// The results the tenant's users chose to keep (the studio's history), one table shared
// by the tenant.
class SavedCharts {
public:
    explicit SavedCharts(Store& store);

    SavedChartRecord save(const AuthUser& user, SaveRequest request);
    // Newest first.
    std::vector<SavedChartRecord> list(const std::string& tenant_id);
    std::optional<SavedChartRecord> find(const std::string& tenant_id, const std::string& id);
    bool remove(const std::string& tenant_id, const std::string& id);

private:
    Store& store_;
};

}  // namespace devserver
