#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "devserver/analysis/chart_plan.h"
#include "devserver/analysis/field_roles.h"

namespace devserver::analysis {

// Reads a request written in Spanish into a complete query over one of the entities.
// None when the request names nothing of the tenant's data and asks for nothing a
// default could answer ("hola", "clima de mañana"). A query with a refusal is not drawn.
std::optional<ChartPlan> read_chart_request(std::string_view request,
                                            const std::vector<EntityProfile>& entities);

// The request's own words, as typed, aligned with words(): "Región" for "region".
std::vector<std::string> typed_words(std::string_view request);

}  // namespace devserver::analysis
