#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/datasets/datasets.h"
#include "devserver/ingestion/review_candidates.h"
#include "devserver/ingestion/review_corrections.h"
#include "devserver/workbooks/workbook.h"

namespace devserver {

// The corrections offered for the missing fields, in the client's review shape, each
// option with one more member, "plan": how to compute the values (never sent out).
struct ReviewDraft {
    nlohmann::json options = nlohmann::json::array();
    nlohmann::json unresolved = nlohmann::json::array();
    nlohmann::json errors = nlohmann::json::array();
};

ReviewDraft draft_review(Datasets& datasets, const ReviewContext& context, const std::vector<Table>& tables,
                         const std::vector<MissingField>& missing);

}  // namespace devserver
