#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/datasets/datasets.h"

namespace devserver {

// The stand-in's "AI" for charts: deterministic rules that read a request written in
// Spanish, find the entity and fields it speaks of in the tenant's loaded data, and
// answer with Vega-Lite specifications whose data is the aggregate, never the raw rows.

struct GeneratedChart {
    std::string title;
    nlohmann::json spec;  // a Vega-Lite v6 specification with its data inline
    std::string explanation;
};

struct ChartAnswer {
    // The main finding in one or two sentences or, when nothing matched, what can be asked.
    std::string reply;
    std::vector<GeneratedChart> charts;  // empty when the request matches no data
};

ChartAnswer answer_chart_request(Datasets& datasets, const std::string& tenant_id, std::string_view request);

// What the tenant's loaded data lets a user ask: one topic per entity with rows.
struct GuideTopic {
    std::string entity;                   // the entity's name: the topic's identity
    std::string display_name;             // how the guide shows it
    std::vector<std::string> measures;    // numeric fields
    std::vector<std::string> dimensions;  // fields to group by
    bool has_period = false;              // it has a date field
    std::vector<std::string> examples;    // requests answer_chart_request() answers with a chart
};

std::vector<GuideTopic> analysis_guide(Datasets& datasets, const std::string& tenant_id);

}  // namespace devserver
