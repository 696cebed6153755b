// Applying the corrections a review chose: each option's plan computed over the rows.
#include "devserver/ingestion/review_corrections.h"

#include <algorithm>
#include <map>
#include <set>

#include "devserver/datasets/entity_names.h"

namespace devserver {

// A text such as "12" is not parsed: it gives nullopt, and a "formula" row that reads it ends up
// null.
std::optional<double> as_number(const nlohmann::json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    return std::nullopt;
}

// An op outside these three gives nullopt, which fill_values writes as null. A new op must be
// added here before a plan can use it.
std::optional<double> apply_op(const std::string& op, double a, double b) {
    if (op == "*") {
        return a * b;
    }
    if (op == "+") {
        return a + b;
    }
    if (op == "-") {
        return a - b;
    }
    return std::nullopt;
}

// The separator goes in only between two non-empty texts: "Ana" and "" give "Ana", without a
// trailing space. Two empty texts give "", which fill_values turns into null.
std::string joined(const nlohmann::json& a, const nlohmann::json& b, const std::string& separator) {
    const auto left = value_text(a);
    const auto right = value_text(b);
    if (left.empty()) {
        return right;
    }
    if (right.empty()) {
        return left;
    }
    return left + separator + right;
}

// Looks at headers only, so a column whose cells are all null counts as present. apply_corrections
// calls this again once its fills are in, to see which gaps remain.
std::vector<MissingField> missing_required_fields(Datasets& datasets, const std::string& tenant_id,
                                                  const std::vector<Table>& tables) {
    std::vector<MissingField> missing;
    for (const auto& table : tables) {
        const auto entity = datasets.find(tenant_id, table.name);
        if (!entity) {
            continue;  // a new entity: whatever it brings defines it
        }
        for (const auto& field : datasets.required_fields(*entity)) {
            if (table.field_index(field) == std::string::npos) {
                missing.push_back({entity->name, field});
            }
        }
    }
    return missing;
}

// Dispatches on the plan's "kind" and leaves the table unchanged. The result has one value per row
// covered, null from the start, so an unknown kind, a relation to an entity that isn't found or a
// row without a match simply stays null.
std::vector<nlohmann::json> fill_values(Datasets& datasets, const std::string& tenant_id, const Table& table,
                                        const nlohmann::json& plan, std::optional<std::size_t> limit) {
    // A limit above the row count is harmless: limit 3 over 2 rows gives 2 values.
    const std::size_t count = std::min(table.rows.size(), limit.value_or(table.rows.size()));
    const std::string kind = plan.value("kind", "");
    std::vector<nlohmann::json> out(count);
    // Rows can be shorter than the header, so both the column and the row's length are checked;
    // either one failing reads as null.
    const auto cell = [&](std::size_t row, const std::string& column) -> nlohmann::json {
        const auto index = table.field_index(column);
        const auto& values = table.rows[row];
        return index != std::string::npos && index < values.size() ? values[index] : nlohmann::json();
    };
    if (kind == "column") {
        const std::string column = plan.value("column", "");
        for (std::size_t r = 0; r < count; ++r) {
            out[r] = cell(r, column);
        }
    } else if (kind == "constant" || kind == "period") {
        const auto value = plan.contains("value") ? plan["value"] : nlohmann::json();
        std::fill(out.begin(), out.end(), value);
    } else if (kind == "formula") {
        const std::string op = plan.value("op", "*");
        const std::string left = plan.value("left", "");
        const std::string right = plan.value("right", "");
        for (std::size_t r = 0; r < count; ++r) {
            const auto a = as_number(cell(r, left));
            const auto b = as_number(cell(r, right));
            // Both operands must be numbers: 3 and null give null, not 3 or 0.
            const auto result = a && b ? apply_op(op, *a, *b) : std::nullopt;
            out[r] = result ? number_value(*result) : nlohmann::json();
        }
    } else if (kind == "concat") {
        const auto columns = plan.value("columns", nlohmann::json::array());
        const std::string separator = plan.value("separator", " ");
        // The size test sits in the loop condition so that a plan without exactly two columns
        // leaves the rows null and columns[0] and columns[1] are not read.
        for (std::size_t r = 0; r < count && columns.size() == 2; ++r) {
            const auto text = joined(cell(r, columns[0].get<std::string>()),
                                     cell(r, columns[1].get<std::string>()), separator);
            out[r] = text.empty() ? nlohmann::json() : nlohmann::json(text);
        }
    } else if (kind == "relation") {
        const auto other = datasets.find(tenant_id, plan.value("entity", ""));
        if (other) {
            const std::string key = plan.value("key", "");
            const std::string field = plan.value("field", "");
            std::map<std::string, nlohmann::json> lookup;
            for (const auto& row : datasets.rows(*other)) {
                if (row.contains(key) && !row[key].is_null()) {
                    // emplace keeps the first row of a repeated key: A→1 followed by A→2 answers
                    // 1. A row that lacks the field still takes its key, with null. Keys are
                    // compared as texts, so values of different JSON types match when their texts
                    // are equal.
                    lookup.emplace(value_text(row[key]), row.contains(field) ? row[field] : nullptr);
                }
            }
            const std::string column = plan.value("column", "");
            for (std::size_t r = 0; r < count; ++r) {
                const auto value = cell(r, column);
                const auto found = value.is_null() ? lookup.end() : lookup.find(value_text(value));
                out[r] = found == lookup.end() ? nlohmann::json() : found->second;
            }
        }
    }
    return out;
}

// Works in stages: collect the fills, drop the columns that were renamed, append the filled
// fields, then check what is still missing. The tables are changed in place, also when a problem
// is returned.
std::optional<WorkbookProblem> apply_corrections(Datasets& datasets, const std::string& tenant_id,
                                                 std::vector<Table>& tables, const nlohmann::json& options,
                                                 const std::vector<std::string>& chosen) {
    struct Fill {
        std::size_t table;
        std::string field;
        std::vector<nlohmann::json> values;
    };
    std::vector<Fill> fills;
    std::set<std::string> omitted;                          // field_key of entity + field
    std::set<std::pair<std::size_t, std::string>> renamed;  // columns that became another field
    // The newline keeps the two parts apart: "a" + "bc" and "ab" + "c" would otherwise give the
    // same key. Insertion and the final check both go through here, so spellings with the same
    // field_key match.
    const auto omission_key = [](const std::string& entity, const std::string& field) {
        return field_key(entity) + "\n" + field_key(field);
    };
    for (const auto& id : chosen) {
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const nlohmann::json& o) { return o.value("id", "") == id; });
        // An unknown id is ignored; a field left unfilled by that is caught by the final check.
        if (option == options.end()) {
            continue;
        }
        const std::string entity = option->value("entity", "");
        const std::string field = option->value("targetField", "");
        // Each option must carry "plan": `options` is const, and the const operator[] does not add
        // a missing member.
        const auto& plan = (*option)["plan"];
        if (plan.value("kind", "") == "omit") {
            omitted.insert(omission_key(entity, field));
            continue;
        }
        if (plan.value("kind", "") == "new_entity") {
            // The sheet becomes a table of its own: nothing of the other entity applies.
            for (auto& table : tables) {
                if (entity_key(table.name) == entity_key(entity)) {
                    // Ids handled after this one look for the sheet under its new name, as does
                    // the final check.
                    table.name = plan.value("name", table.name);
                }
            }
            continue;
        }
        for (std::size_t t = 0; t < tables.size(); ++t) {
            if (entity_key(tables[t].name) != entity_key(entity)) {
                continue;
            }
            // Computed from the tables as uploaded, before any other fill changes them.
            fills.push_back({t, field, fill_values(datasets, tenant_id, tables[t], plan)});
            if (plan.value("kind", "") == "column") {
                renamed.insert({t, field_key(plan.value("column", ""))});
            }
        }
    }
    // The values were already copied into `fills`, so dropping the source column loses nothing.
    // The index is looked up anew each time because a removal shifts the columns after it: without
    // A, the C of A, B, C moves from 2 to 1.
    for (const auto& [t, key] : renamed) {
        auto& table = tables[t];
        const auto index = table.field_index(key);
        if (index == std::string::npos) {
            continue;
        }
        table.fields.erase(table.fields.begin() + static_cast<std::ptrdiff_t>(index));
        for (auto& row : table.rows) {
            if (index < row.size()) {
                row.erase(row.begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
    }
    for (auto& fill : fills) {
        auto& table = tables[fill.table];
        // When two chosen options fill the same field, the first one chosen wins and no duplicate
        // column appears.
        if (table.field_index(fill.field) != std::string::npos) {
            continue;
        }
        table.fields.push_back(fill.field);
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            // Brings the row to the width of the header before this field, so the new value lands
            // under its own name: with 4 fields now, a row of 2 cells grows to 3 and the value
            // goes to index 3.
            table.rows[r].resize(table.fields.size() - 1);
            table.rows[r].push_back(r < fill.values.size() ? std::move(fill.values[r]) : nlohmann::json());
        }
    }

    std::vector<std::string> still_missing;
    // Runs on the changed tables, so a filled field no longer shows up and only an "omit" excuses
    // one that does.
    for (const auto& gap : missing_required_fields(datasets, tenant_id, tables)) {
        if (omitted.count(omission_key(gap.entity, gap.field)) == 0) {
            still_missing.push_back(gap.entity + " · " + gap.field);
        }
    }
    if (still_missing.empty()) {
        return std::nullopt;
    }
    std::string list;
    for (const auto& item : still_missing) {
        list += (list.empty() ? "" : ", ") + item;
    }
    return WorkbookProblem{"missing_fields", "Faltan columnas obligatorias: " + list + "."};
}

}  // namespace devserver
