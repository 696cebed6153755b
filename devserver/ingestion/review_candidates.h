#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/datasets/datasets.h"
#include "devserver/workbooks/workbook.h"

namespace devserver {

// What a review knows of the upload it is about.
struct ReviewContext {
    std::string tenant_id;
    std::string file_name;
    std::int64_t uploaded_ms = 0;
};

// One way to fill a missing field: its plan (how to compute the values) and the
// sentence that offers it.
struct Candidate {
    std::string kind;
    nlohmann::json plan;
    std::string explanation;
    bool strong = false;  // good enough to be the recommended way
};

// The fields of the entity's earlier rows with their values, for learning; read once
// per entity and review.
struct History {
    std::vector<nlohmann::json> rows;
    std::vector<nlohmann::json> values_of(const std::string& field) const {
        std::vector<nlohmann::json> out;
        for (const auto& row : rows) {
            out.push_back(row.contains(field) ? row[field] : nlohmann::json());
        }
        return out;
    }
};

// Every way to fill `field` of `entity` in the uploaded `table`, in order of
// preference: columns of the file that look like it, a relation to another entity,
// a calculation or join learned from earlier loads, the file's period for a date, a
// constant the earlier loads always or mostly had, and "omit" last.
std::vector<Candidate> review_candidates(Datasets& datasets, const ReviewContext& context,
                                         const DatasetEntity& entity, const History& history,
                                         const Table& table, const std::string& field);

}  // namespace devserver
