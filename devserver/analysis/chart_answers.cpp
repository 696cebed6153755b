#include "devserver/analysis/chart_answers.h"

namespace devserver {

// Placeholder until the request reader lands: answers that nothing matched.
ChartAnswer answer_chart_request(Datasets& /*datasets*/, const std::string& /*tenant_id*/,
                                 std::string_view /*request*/) {
    return {"Todavía no puedo leer pedidos de gráficos.", {}};
}

std::vector<GuideTopic> analysis_guide(Datasets& /*datasets*/, const std::string& /*tenant_id*/) { return {}; }

}  // namespace devserver
