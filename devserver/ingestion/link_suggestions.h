#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devserver/datasets/datasets.h"
#include "devserver/storage/store.h"

namespace devserver {

// A proposed link from a field of one entity (the source) to a key field of another
// (the target): the source's values appear among the target's.
struct LinkSuggestion {
    std::string id;
    std::string tenant_id;
    std::string job_id;
    std::string user_id;  // who uploaded the file that brought the overlap to light
    std::string source_entity_id;
    std::string source_field;
    std::string target_entity_id;
    std::string target_field;
    std::string status;  // "pending", "linked" or "dismissed"
    std::int64_t created_ms = 0;
};

// How the source's rows meet the target now: `matched` of the `total` rows that have a
// source value find it among the target's key values.
struct LinkCoverage {
    std::int64_t matched = 0;
    std::int64_t total = 0;
    double coverage = 0;
    std::vector<std::string> samples;  // a few matching values, in source order
};

class LinkSuggestions {
public:
    LinkSuggestions(Store& store, Datasets& datasets) : store_(store), datasets_(datasets) {}

    // Looks for overlaps between the entities a job just loaded and every other entity
    // of the tenant, and keeps the new ones as pending suggestions. A pair that was
    // ever suggested (in either direction) or linked is not suggested again.
    std::vector<LinkSuggestion> discover(const std::string& tenant_id, const std::string& job_id,
                                         const std::string& user_id,
                                         const std::vector<std::string>& loaded_entity_ids);

    std::vector<LinkSuggestion> pending(const std::string& tenant_id);
    std::optional<LinkSuggestion> find(const std::string& tenant_id, const std::string& id);
    // Computed from the data as it is now.
    std::optional<LinkCoverage> coverage(const LinkSuggestion& suggestion);
    // Moves a pending suggestion to `status`; false when it was no longer pending.
    bool decide(const LinkSuggestion& suggestion, const std::string& status, const std::string& user_id);

private:
    Store& store_;
    Datasets& datasets_;
};

// The overlap of a source column with a set of target values (texts as value_text
// gives them).
LinkCoverage measure_overlap(const std::vector<nlohmann::json>& source,
                             const std::vector<nlohmann::json>& target);

}  // namespace devserver
