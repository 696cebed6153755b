/*
 * Finds columns of one dataset whose values occur in a key column of another, and keeps each find
 * as a suggestion that can be decided once. Discovery loads the tenant's entities into memory,
 * measures the overlap of each eligible pair of columns, ranks the finds and inserts them as
 * pending. The store's lock is held while the known pairs are read and again during the inserts,
 * but not during the comparison between them. Coverage is not stored: it is measured again from
 * the current rows when asked for.
 */
#include "devserver/ingestion/link_suggestions.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "devserver/common/crypto.h"
#include "devserver/common/time_text.h"
#include "devserver/ingestion/field_names.h"

namespace devserver {

namespace {

// The share of source rows with a value that must find it in the target. 3 of 6 gives 0.5 and
// passes; 2 of 5 gives 0.4 and does not.
constexpr double kMinimumCoverage = 0.5;
constexpr std::size_t kSamples = 3;

struct Columns {
    DatasetEntity entity;
    std::map<std::string, std::vector<nlohmann::json>> values;  // by the entity's field name
};

// Turns rows into columns. A field missing from a row becomes null, so all columns have one entry
// per row and index i is the same row in each. The first loop also creates the entries, so an
// entity without rows still has its columns, only empty.
Columns columns_of(Datasets& datasets, const DatasetEntity& entity) {
    Columns columns{entity, {}};
    for (const auto& field : entity.fields) {
        columns.values[field.name].reserve(static_cast<std::size_t>(entity.row_count));
    }
    for (auto& row : datasets.rows(entity)) {
        for (const auto& field : entity.fields) {
            columns.values[field.name].push_back(row.contains(field.name) ? std::move(row[field.name])
                                                                          : nlohmann::json());
        }
    }
    return columns;
}

// Values that can name something: texts and whole numbers. Booleans and measurements
// (fractions) only ever match by coincidence.
bool identifier_like(const std::vector<nlohmann::json>& values) {
    // Stays false for a column that is empty or all null, which is then no identifier. One boolean
    // or fraction rejects the whole column: [1, 2, 2.5] fails, while [null, 3, "A"] passes.
    bool any = false;
    for (const auto& value : values) {
        if (value.is_null()) {
            continue;
        }
        if (value.is_boolean() || value.is_number_float()) {
            return false;
        }
        any = true;
    }
    return any;
}

// A key names one row each: at least two values, none repeated.
bool is_key(const std::vector<nlohmann::json>& values) {
    // Nulls are skipped, so a key column may have gaps: ["a", null, "b"] is a key, ["a", "a"]
    // repeats and ["a"] is too short. Values are compared by value_text, the same form
    // measure_overlap uses.
    std::unordered_set<std::string> seen;
    for (const auto& value : values) {
        if (!value.is_null() && !seen.insert(value_text(value)).second) {
            return false;
        }
    }
    return seen.size() >= 2;
}

// The initializer goes by position, so the member order of LinkSuggestion, the column order of
// kColumns and these indexes must stay in step.
LinkSuggestion read_suggestion(const Statement& stmt) {
    return LinkSuggestion{stmt.text(0), stmt.text(1), stmt.text(2), stmt.text(3), stmt.text(4),
                          stmt.text(5), stmt.text(6), stmt.text(7), stmt.text(8), stmt.integer(9)};
}

constexpr const char* kColumns =
    "id, tenant_id, job_id, user_id, source_entity_id, source_field, target_entity_id, target_field, status, "
    "created_ms";

// The key has a direction: source to target differs from target to source, so discover() records
// both. Fields go through field_key, so spellings that share a key count as one pair.
std::string pair_key(const std::string& source_entity, const std::string& source_field,
                     const std::string& target_entity, const std::string& target_field) {
    return source_entity + "\n" + field_key(source_field) + "\n" + target_entity + "\n" +
           field_key(target_field);
}

}  // namespace

// Counts rows, not distinct values, and leaves nulls out of both numbers. Source [1, 1, 2, 9,
// null] against target [1, 2, 3] gives total 4, matched 3 and coverage 0.75, with 1 and 2 as
// samples.
LinkCoverage measure_overlap(const std::vector<nlohmann::json>& source,
                             const std::vector<nlohmann::json>& target) {
    std::unordered_set<std::string> keys;
    for (const auto& value : target) {
        if (!value.is_null()) {
            keys.insert(value_text(value));
        }
    }
    LinkCoverage out;
    std::set<std::string> sampled;
    for (const auto& value : source) {
        if (value.is_null()) {
            continue;
        }
        ++out.total;
        const auto text = value_text(value);
        if (keys.count(text) > 0) {
            ++out.matched;
            // The set keeps a repeated value from filling the samples; the size test comes first,
            // so the set stops growing once there are enough.
            if (out.samples.size() < kSamples && sampled.insert(text).second) {
                out.samples.push_back(text);
            }
        }
    }
    // A source without values has total 0; it gets coverage 0 and is not divided.
    out.coverage = out.total > 0 ? static_cast<double>(out.matched) / static_cast<double>(out.total) : 0;
    return out;
}

std::vector<LinkSuggestion> LinkSuggestions::discover(const std::string& tenant_id, const std::string& job_id,
                                                      const std::string& user_id,
                                                      const std::vector<std::string>& loaded_entity_ids) {
    std::set<std::string> known;  // pairs suggested or linked before, both directions
    {
        auto lock = store_.lock();
        // ?1 is used in both halves, so a single bind serves them. Status is not tested, which is
        // how a dismissed suggestion stays known and is not offered again.
        auto stmt = store_.prepare(
            "SELECT source_entity_id, source_field, target_entity_id, target_field FROM link_suggestions "
            "WHERE tenant_id = ?1 UNION ALL SELECT source_entity_id, source_field, target_entity_id, "
            "target_field FROM dataset_links WHERE tenant_id = ?1");
        stmt.bind(1, tenant_id);
        while (stmt.step()) {
            known.insert(pair_key(stmt.text(0), stmt.text(1), stmt.text(2), stmt.text(3)));
            known.insert(pair_key(stmt.text(2), stmt.text(3), stmt.text(0), stmt.text(1)));
        }
    }
    std::vector<Columns> all;
    // All the tenant's entities are read, not only the loaded ones, because a new file may point
    // at an old entity or be pointed at by one.
    for (const auto& entity : datasets_.entities(tenant_id)) {
        all.push_back(columns_of(datasets_, entity));
    }
    const std::set<std::string> loaded(loaded_entity_ids.begin(), loaded_entity_ids.end());

    struct Found {
        bool source_is_key;
        LinkCoverage overlap;
        LinkSuggestion suggestion;
    };
    std::vector<Found> found;
    for (const auto& source : all) {
        for (const auto& target : all) {
            // Both loops run over all entities, so each pair of entities comes up once in each
            // direction. With A loaded and B and C older, A-B and A-C are compared both ways, and
            // B-C is skipped because neither was loaded.
            if (source.entity.id == target.entity.id ||
                (loaded.count(source.entity.id) == 0 && loaded.count(target.entity.id) == 0)) {
                continue;
            }
            for (const auto& [source_field, source_values] : source.values) {
                if (!identifier_like(source_values)) {
                    continue;
                }
                const bool source_is_key = is_key(source_values);
                for (const auto& [target_field, target_values] : target.values) {
                    if (!identifier_like(target_values) || !is_key(target_values)) {
                        continue;
                    }
                    // Two tables' own identifiers ("id" and "id") overlap by counting
                    // from 1, not because one points at the other.
                    if (source_is_key && loose_name(source_field) == loose_name(target_field)) {
                        continue;
                    }
                    if (known.count(
                            pair_key(source.entity.id, source_field, target.entity.id, target_field)) > 0) {
                        continue;
                    }
                    auto overlap = measure_overlap(source_values, target_values);
                    if (overlap.matched == 0 || overlap.coverage < kMinimumCoverage) {
                        continue;
                    }
                    // Finds are collected first and stored later, because which of two opposite
                    // directions to keep is known only after sorting.
                    found.push_back({source_is_key,
                                     std::move(overlap),
                                     {crypto::uuid4(), tenant_id, job_id, user_id, source.entity.id,
                                      source_field, target.entity.id, target_field, "pending", now_ms()}});
                }
            }
        }
    }
    // Many rows pointing at one row first: that is the usual direction of a link, and
    // the reverse of a pair already taken is left out.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // False sorts first, so a source with repeated values at coverage 0.6 comes before a key
        // source at 1.0. Within each group the higher coverage leads, and the stable sort leaves
        // ties in the order found.
        if (a.source_is_key != b.source_is_key) {
            return !a.source_is_key;
        }
        return a.overlap.coverage > b.overlap.coverage;
    });
    std::vector<LinkSuggestion> stored;
    auto lock = store_.lock();
    for (auto& item : found) {
        const auto& s = item.suggestion;
        // This repeats the earlier test because `known` grows in this loop. If both columns are
        // keys, A with 10 values all among B's 20, then A to B has coverage 1.0 and B to A 0.5;
        // both were found, A to B is stored first and its reverse is dropped here.
        if (known.count(pair_key(s.source_entity_id, s.source_field, s.target_entity_id, s.target_field)) >
            0) {
            continue;
        }
        known.insert(pair_key(s.source_entity_id, s.source_field, s.target_entity_id, s.target_field));
        known.insert(pair_key(s.target_entity_id, s.target_field, s.source_entity_id, s.source_field));
        auto insert = store_.prepare(std::string("INSERT INTO link_suggestions (") + kColumns +
                                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, s.id)
            .bind(2, s.tenant_id)
            .bind(3, s.job_id)
            .bind(4, s.user_id)
            .bind(5, s.source_entity_id);
        insert.bind(6, s.source_field).bind(7, s.target_entity_id).bind(8, s.target_field).bind(9, s.status);
        insert.bind(10, s.created_ms);
        // Only suggestions that were really inserted are returned.
        if (insert.run()) {
            stored.push_back(s);
        }
    }
    return stored;
}

std::vector<LinkSuggestion> LinkSuggestions::pending(const std::string& tenant_id) {
    auto lock = store_.lock();
    // Suggestions of one run can share a millisecond; rowid then lists them in the order they were
    // inserted, which is their rank.
    auto stmt = store_.prepare(std::string("SELECT ") + kColumns +
                               " FROM link_suggestions WHERE tenant_id = ? AND status = 'pending' "
                               "ORDER BY created_ms, rowid");
    stmt.bind(1, tenant_id);
    return stmt.all(read_suggestion);
}

std::optional<LinkSuggestion> LinkSuggestions::find(const std::string& tenant_id, const std::string& id) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(std::string("SELECT ") + kColumns +
                               " FROM link_suggestions WHERE tenant_id = ? AND id = ?");
    stmt.bind(1, tenant_id).bind(2, id);
    return stmt.first(read_suggestion);
}

// Gives none when either entity can no longer be found. The numbers may differ from those that led
// to the suggestion, since both columns are read anew.
std::optional<LinkCoverage> LinkSuggestions::coverage(const LinkSuggestion& suggestion) {
    const auto source = datasets_.find_by_id(suggestion.tenant_id, suggestion.source_entity_id);
    const auto target = datasets_.find_by_id(suggestion.tenant_id, suggestion.target_entity_id);
    if (!source || !target) {
        return std::nullopt;
    }
    return measure_overlap(datasets_.column(*source, suggestion.source_field),
                           datasets_.column(*target, suggestion.target_field));
}

// The pending test in the UPDATE lets one decision win; a second one changes no row and gets
// false. `status` is written as given, so the caller must pass one of the values the record
// allows.
bool LinkSuggestions::decide(const LinkSuggestion& suggestion, const std::string& status,
                             const std::string& user_id) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(
        "UPDATE link_suggestions SET status = ?, decided_ms = ?, decided_by = ? "
        "WHERE id = ? AND tenant_id = ? AND status = 'pending'");
    stmt.bind(1, status)
        .bind(2, now_ms())
        .bind(3, user_id)
        .bind(4, suggestion.id)
        .bind(5, suggestion.tenant_id);
    return stmt.run() && store_.changes() == 1;
}

}  // namespace devserver
