#include "devserver/ingestion/review_options.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>

#include "devserver/common/text.h"
#include "devserver/datasets/entity_names.h"

namespace devserver {

namespace {

// Enough history to learn how a field was made, without reading a big entity whole.
constexpr std::size_t kHistoryRows = 2000;
constexpr std::size_t kPreviewRows = 3;
// Share of earlier rows a learned calculation or join must reproduce.
constexpr double kLearnedShare = 0.9;

struct Candidate {
    std::string kind;
    nlohmann::json plan;
    std::string explanation;
    bool strong = false;  // good enough to be the recommended way
};

double edit_similarity(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return 0;
    }
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0U : 1U);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    const auto longest = static_cast<double>(std::max(a.size(), b.size()));
    return 1.0 - static_cast<double>(previous[b.size()]) / longest;
}

// How much two column names look like the same field: 1 equal, 0.8 one inside the
// other, else by edit distance.
double name_similarity(std::string_view a, std::string_view b) {
    const auto x = loose_name(a);
    const auto y = loose_name(b);
    if (x.empty() || y.empty()) {
        return 0;
    }
    if (x == y) {
        return 1;
    }
    if (std::min(x.size(), y.size()) >= 3 &&
        (x.find(y) != std::string::npos || y.find(x) != std::string::npos)) {
        return 0.8;
    }
    return edit_similarity(x, y);
}

std::optional<double> as_number(const nlohmann::json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    return std::nullopt;
}

std::string in_quotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::vector<nlohmann::json> table_column(const Table& table, std::string_view field) {
    std::vector<nlohmann::json> values;
    const auto index = table.field_index(field);
    values.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        values.push_back(index != std::string::npos && index < row.size() ? row[index] : nlohmann::json());
    }
    return values;
}

const char* op_symbol(const std::string& op) {
    return op == "*" ? "×" : op == "+" ? "+" : "−";
}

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

bool looks_like_date_field(const std::string& field, const std::vector<nlohmann::json>& earlier) {
    static const char* const hints[] = {"fecha", "date", "periodo", "period", "mes", "month", "dia", "day"};
    const auto name = loose_name(field);
    for (const char* hint : hints) {
        if (name.find(hint) != std::string::npos) {
            return true;
        }
    }
    static const std::regex iso_date(R"(^\d{4}-\d{2}(-\d{2})?)");
    std::size_t dates = 0;
    std::size_t texts = 0;
    for (const auto& value : earlier) {
        if (value.is_string()) {
            ++texts;
            if (std::regex_search(value.get<std::string>(), iso_date)) {
                ++dates;
            }
        }
    }
    return texts > 0 && dates == texts;
}

// The first day of the period the file is about: a year and month in its name
// ("ventas-2024-03.xlsx"), else the month it was uploaded in.
std::string period_of(const std::string& file_name, std::int64_t uploaded_ms) {
    static const std::regex year_month(R"((19\d{2}|20\d{2})[-_. ]?(0[1-9]|1[0-2])(?!\d))");
    std::smatch match;
    if (std::regex_search(file_name, match, year_month)) {
        return match[1].str() + "-" + match[2].str() + "-01";
    }
    const auto t = static_cast<std::time_t>(uploaded_ms / 1000);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-01", parts.tm_year + 1900, parts.tm_mon + 1);
    return text;
}

// The fields of the entity's earlier rows with their values, for learning.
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

std::vector<Candidate> column_candidates(const DatasetEntity& entity, const Table& table,
                                         const std::string& field, const std::string& field_kind) {
    struct Scored {
        double score;
        std::string column;
    };
    std::vector<Scored> scored;
    for (const auto& column : table.fields) {
        if (entity.field_named(column)) {
            continue;  // it already feeds a field of its own
        }
        const double score = name_similarity(column, field);
        if (score >= 0.5) {
            scored.push_back({score, column});
        } else if (kind_of_values(table_column(table, column)) == field_kind) {
            scored.push_back({0.3, column});
        }
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    std::vector<Candidate> out;
    for (std::size_t i = 0; i < scored.size() && i < 3; ++i) {
        out.push_back({"column",
                       {{"kind", "column"}, {"column", scored[i].column}},
                       "Usa los valores de la columna " + in_quotes(scored[i].column) + " de tu archivo.",
                       i == 0 && scored[i].score >= 0.75});
    }
    return out;
}

std::optional<Candidate> relation_candidate(Datasets& datasets, const std::string& tenant_id,
                                            const DatasetEntity& entity, const Table& table,
                                            const std::string& field) {
    std::optional<Candidate> best;
    double best_share = 0;
    for (const auto& other : datasets.entities(tenant_id)) {
        const auto other_field = other.field_named(field);
        if (other.id == entity.id || !other_field) {
            continue;
        }
        const auto other_rows = datasets.rows(other);
        for (const auto& key : other.fields) {
            if (key.name == *other_field || table.field_index(key.name) == std::string::npos) {
                continue;
            }
            // The key must name one row of the other entity each.
            std::map<std::string, nlohmann::json> lookup;
            bool unique = true;
            for (const auto& row : other_rows) {
                if (!row.contains(key.name) || row[key.name].is_null()) {
                    continue;
                }
                const auto [at, added] = lookup.emplace(
                    value_text(row[key.name]), row.contains(*other_field) ? row[*other_field] : nullptr);
                if (!added) {
                    unique = false;
                    break;
                }
            }
            if (!unique || lookup.empty()) {
                continue;
            }
            std::size_t total = 0;
            std::size_t found = 0;
            for (const auto& value : table_column(table, key.name)) {
                if (value.is_null()) {
                    continue;
                }
                ++total;
                found += lookup.count(value_text(value));
            }
            if (total == 0) {
                continue;
            }
            const double share = static_cast<double>(found) / static_cast<double>(total);
            if (share >= 0.5 && share > best_share) {
                best_share = share;
                const auto column = table.fields[table.field_index(key.name)];
                best = Candidate{"relation",
                                 {{"kind", "relation"},
                                  {"entity", other.name},
                                  {"key", key.name},
                                  {"column", column},
                                  {"field", *other_field}},
                                 "Busca " + *other_field + " en " + other.name + " con " + column +
                                     " (encontramos " + std::to_string(found) + " de " +
                                     std::to_string(total) + " filas).",
                                 share >= 0.8};
            }
        }
    }
    return best;
}

// Earlier loads teach how a field was made from two other columns: the first rule and
// pair of distinct columns that kLearnedShare of the telling rows agree with.
// `check(rule, a, b, target)` answers none for a row that cannot tell (a value
// missing), else whether the row agrees.
struct LearnedPair {
    std::string rule;
    std::string left;
    std::string right;
};

template <class Check>
std::optional<LearnedPair> learn_pair(const History& history, const std::string& field,
                                      const std::vector<std::string>& columns,
                                      std::initializer_list<const char*> rules, Check check) {
    const auto target = history.values_of(field);
    for (const std::string rule : rules) {
        for (const auto& left : columns) {
            const auto a = history.values_of(left);
            for (const auto& right : columns) {
                if (left == right) {
                    continue;
                }
                const auto b = history.values_of(right);
                std::size_t usable = 0;
                std::size_t matching = 0;
                for (std::size_t i = 0; i < target.size(); ++i) {
                    if (const std::optional<bool> agrees = check(rule, a[i], b[i], target[i])) {
                        ++usable;
                        matching += *agrees ? 1U : 0U;
                    }
                }
                if (usable > 0 &&
                    static_cast<double>(matching) >= kLearnedShare * static_cast<double>(usable)) {
                    return LearnedPair{rule, left, right};
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<Candidate> formula_candidate(const DatasetEntity& entity, const History& history,
                                           const Table& table, const std::string& field) {
    std::vector<std::string> numeric;  // entity fields this file also has, holding numbers
    for (const auto& f : entity.fields) {
        if (f.name != field && f.kind == "number" && table.field_index(f.name) != std::string::npos) {
            numeric.push_back(f.name);
        }
    }
    const auto learned =
        learn_pair(history, field, numeric, {"*", "+", "-"},
                   [](const std::string& op, const nlohmann::json& a, const nlohmann::json& b,
                      const nlohmann::json& target) -> std::optional<bool> {
                       const auto x = as_number(a);
                       const auto y = as_number(b);
                       const auto z = as_number(target);
                       if (!x || !y || !z) {
                           return std::nullopt;
                       }
                       return std::fabs(*apply_op(op, *x, *y) - *z) <= 1e-9 * std::max(1.0, std::fabs(*z));
                   });
    if (learned) {
        const auto l = table.fields[table.field_index(learned->left)];
        const auto r = table.fields[table.field_index(learned->right)];
        return Candidate{
            "formula",
            {{"kind", "formula"}, {"op", learned->rule}, {"left", l}, {"right", r}},
            field + " = " + l + " " + op_symbol(learned->rule) + " " + r + ", como en tus cargas anteriores.",
            true};
    }
    // Nothing learned: offer the product of the first two numeric columns, leaving out
    // dates (they are serial numbers in the file, but multiplying them means nothing).
    std::vector<std::string> columns;
    for (const auto& column : table.fields) {
        if (kind_of_values(table_column(table, column)) == "number" &&
            !looks_like_date_field(column, table_column(table, column))) {
            columns.push_back(column);
        }
    }
    if (columns.size() >= 2) {
        return Candidate{"formula",
                         {{"kind", "formula"}, {"op", "*"}, {"left", columns[0]}, {"right", columns[1]}},
                         "Calcula " + field + " = " + columns[0] + " × " + columns[1] + ".",
                         false};
    }
    return std::nullopt;
}

std::optional<Candidate> concat_candidate(const DatasetEntity& entity, const History& history,
                                          const Table& table, const std::string& field) {
    std::vector<std::string> texts;
    for (const auto& f : entity.fields) {
        if (f.name != field && table.field_index(f.name) != std::string::npos) {
            texts.push_back(f.name);
        }
    }
    const auto learned =
        learn_pair(history, field, texts, {" ", " - ", "-", ", ", "/", "_", ""},
                   [](const std::string& separator, const nlohmann::json& a, const nlohmann::json& b,
                      const nlohmann::json& target) -> std::optional<bool> {
                       if (!target.is_string() || a.is_null() || b.is_null()) {
                           return std::nullopt;
                       }
                       return joined(a, b, separator) == target.get<std::string>();
                   });
    if (learned) {
        const auto l = table.fields[table.field_index(learned->left)];
        const auto r = table.fields[table.field_index(learned->right)];
        return Candidate{"concat",
                         {{"kind", "concat"}, {"columns", {l, r}}, {"separator", learned->rule}},
                         "Une " + l + " y " + r + ", como en tus cargas anteriores.",
                         true};
    }
    std::vector<std::string> columns;
    for (const auto& column : table.fields) {
        if (kind_of_values(table_column(table, column)) == "text") {
            columns.push_back(column);
        }
    }
    if (columns.size() >= 2) {
        return Candidate{"concat",
                         {{"kind", "concat"}, {"columns", {columns[0], columns[1]}}, {"separator", " "}},
                         "Une " + columns[0] + " y " + columns[1] + " separados por un espacio.",
                         false};
    }
    return std::nullopt;
}

std::optional<Candidate> constant_candidate(const std::vector<nlohmann::json>& earlier) {
    std::map<std::string, std::pair<std::size_t, nlohmann::json>> counts;
    std::size_t present = 0;
    for (const auto& value : earlier) {
        if (value.is_null()) {
            continue;
        }
        ++present;
        auto& slot = counts[value.dump()];
        slot.first += 1;
        slot.second = value;
    }
    if (counts.empty()) {
        return std::nullopt;
    }
    const auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second.first < b.second.first;
    });
    const auto& value = most->second.second;
    const bool always = counts.size() == 1 && present >= 2;
    return Candidate{
        "constant",
        {{"kind", "constant"}, {"value", value}},
        always ? "Usa " + in_quotes(value_text(value)) + ", el valor de todas tus cargas anteriores."
               : "Usa " + in_quotes(value_text(value)) + ", el valor más frecuente en tus cargas anteriores.",
        always};
}

nlohmann::json option_json(std::size_t number, const Candidate& candidate, const MissingField& missing,
                           const std::string& error_id, bool recommended,
                           const std::vector<nlohmann::json>& preview) {
    nlohmann::json samples = nlohmann::json::array();
    for (const auto& value : preview) {
        samples.push_back(value_text(value));
    }
    return {{"id", "opt-" + std::to_string(number)}, {"kind", candidate.kind}, {"entity", missing.entity},
            {"targetField", missing.field},          {"resolves", {error_id}}, {"recommended", recommended},
            {"explanation", candidate.explanation},  {"preview", samples},     {"plan", candidate.plan}};
}

const Table* table_named(const std::vector<Table>& tables, std::string_view name) {
    for (const auto& table : tables) {
        if (entity_key(table.name) == entity_key(name)) {
            return &table;
        }
    }
    return nullptr;
}

}  // namespace

std::string loose_name(std::string_view name) {
    std::string out;
    const auto folded = text::fold(name);
    for (std::size_t at = 0; at < folded.size();) {
        const auto cp = text::decode(folded, at);
        const char32_t c = cp.value;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == U'ñ') {
            out.append(folded, at, cp.size);
        }
        at += cp.size;
    }
    return out;
}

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

ReviewDraft draft_review(Datasets& datasets, const ReviewContext& context, const std::vector<Table>& tables,
                         const std::vector<MissingField>& missing) {
    ReviewDraft draft;
    std::size_t number = 0;
    std::map<std::string, History> histories;
    for (const auto& gap : missing) {
        const auto entity = datasets.find(context.tenant_id, gap.entity);
        const Table* table = table_named(tables, gap.entity);
        if (!entity || table == nullptr) {
            continue;
        }
        auto& history = histories[entity->id];
        if (history.rows.empty()) {
            history.rows = datasets.rows(*entity, kHistoryRows);
        }
        std::string kind = "text";
        for (const auto& f : entity->fields) {
            if (f.name == gap.field) {
                kind = f.kind;
            }
        }
        const auto earlier = history.values_of(gap.field);
        const std::string error_id = "missing:" + gap.entity + "." + gap.field;
        draft.errors.push_back(error_id);

        std::vector<Candidate> candidates = column_candidates(*entity, *table, gap.field, kind);
        if (auto relation = relation_candidate(datasets, context.tenant_id, *entity, *table, gap.field)) {
            candidates.push_back(std::move(*relation));
        }
        if (kind == "number") {
            if (auto formula = formula_candidate(*entity, history, *table, gap.field)) {
                candidates.push_back(std::move(*formula));
            }
        } else if (kind == "text") {
            if (auto concat = concat_candidate(*entity, history, *table, gap.field)) {
                candidates.push_back(std::move(*concat));
            }
        }
        if (looks_like_date_field(gap.field, earlier)) {
            const auto period = period_of(context.file_name, context.uploaded_ms);
            candidates.push_back({"period",
                                  {{"kind", "period"}, {"value", period}},
                                  "Usa la fecha del periodo del archivo: " + period + ".",
                                  true});
        }
        if (auto constant = constant_candidate(earlier)) {
            candidates.push_back(std::move(*constant));
        }
        candidates.push_back({"omit", {{"kind", "omit"}}, "Carga las filas sin " + gap.field + ".", false});

        // One recommendation per field: the first strong way in the order above.
        bool recommended_one = false;
        for (const auto& candidate : candidates) {
            const bool recommended = candidate.strong && !recommended_one;
            recommended_one = recommended_one || recommended;
            const auto preview = candidate.kind == "omit" ? std::vector<nlohmann::json>{}
                                                          : fill_values(datasets, context.tenant_id, *table,
                                                                        candidate.plan, kPreviewRows);
            draft.options.push_back(option_json(++number, candidate, gap, error_id, recommended, preview));
        }
    }
    for (const auto& table : tables) {
        for (const auto& skipped : table.skipped) {
            draft.unresolved.push_back(
                {{"field", table.name + " · " + skipped.field}, {"reason", skipped.reason}});
        }
    }
    return draft;
}

std::vector<nlohmann::json> fill_values(Datasets& datasets, const std::string& tenant_id, const Table& table,
                                        const nlohmann::json& plan, std::optional<std::size_t> limit) {
    const std::size_t count = std::min(table.rows.size(), limit.value_or(table.rows.size()));
    const std::string kind = plan.value("kind", "");
    std::vector<nlohmann::json> out(count);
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
            const auto result = a && b ? apply_op(op, *a, *b) : std::nullopt;
            out[r] = result ? number_value(*result) : nlohmann::json();
        }
    } else if (kind == "concat") {
        const auto columns = plan.value("columns", nlohmann::json::array());
        const std::string separator = plan.value("separator", " ");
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
    const auto omission_key = [](const std::string& entity, const std::string& field) {
        return field_key(entity) + "\n" + field_key(field);
    };
    for (const auto& id : chosen) {
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const nlohmann::json& o) { return o.value("id", "") == id; });
        if (option == options.end()) {
            continue;
        }
        const std::string entity = option->value("entity", "");
        const std::string field = option->value("targetField", "");
        const auto& plan = (*option)["plan"];
        if (plan.value("kind", "") == "omit") {
            omitted.insert(omission_key(entity, field));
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
        if (table.field_index(fill.field) != std::string::npos) {
            continue;
        }
        table.fields.push_back(fill.field);
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            table.rows[r].resize(table.fields.size() - 1);
            table.rows[r].push_back(r < fill.values.size() ? std::move(fill.values[r]) : nlohmann::json());
        }
    }

    std::vector<std::string> still_missing;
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
