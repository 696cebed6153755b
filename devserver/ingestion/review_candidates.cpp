// The candidate learners of a review: where the values of a missing field may come
// from, judged on the file and on the entity's earlier loads.
#include "devserver/ingestion/review_candidates.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "devserver/ingestion/field_names.h"
#include "devserver/ingestion/review_corrections.h"

namespace devserver {

namespace {

// Share of earlier rows a learned calculation or join must reproduce.
constexpr double kLearnedShare = 0.9;

std::string in_quotes(const std::string& text) {
    return "\"" + text + "\"";
}

// Gives one value per row in row order, with null where the column does not exist or the row is
// too short, so callers need not check either case.
std::vector<nlohmann::json> table_column(const Table& table, std::string_view field) {
    std::vector<nlohmann::json> values;
    const auto index = table.field_index(field);
    values.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        values.push_back(index != std::string::npos && index < row.size() ? row[index] : nlohmann::json());
    }
    return values;
}

// Whatever is neither "*" nor "+" is shown as minus, which fits the three operators
// formula_candidate tries. A new operator needs a case of its own here.
const char* op_symbol(const std::string& op) {
    return op == "*" ? "×" : op == "+" ? "+" : "−";
}

// The name decides first, with a hint found anywhere in its loose form; the earlier values are
// looked at only when no hint matches.
bool looks_like_date_field(const std::string& field, const std::vector<nlohmann::json>& earlier) {
    static const char* const hints[] = {"fecha", "date", "periodo", "period", "mes", "month", "dia", "day"};
    const auto name = loose_name(field);
    for (const char* hint : hints) {
        if (name.find(hint) != std::string::npos) {
            return true;
        }
    }
    // Anchored at the start only, so "2024-03", "2024-03-15" and a full timestamp beginning that
    // way all count as dates.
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
    // Every earlier text must be a date, and there must be at least one. Nulls and numbers are not
    // counted either way.
    return texts > 0 && dates == texts;
}

// The first day of the period the file is about: a year and month in its name
// ("ventas-2024-03.xlsx"), else the month it was uploaded in.
std::string period_of(const std::string& file_name, std::int64_t uploaded_ms) {
    // Takes a year from 1900 to 2099 and a month from 01 to 12 with at most one separator between
    // them. The month may not be followed by a digit: "ventas-2024-03-15.xlsx" gives 2024-03-01,
    // but "ventas20240315.xlsx" does not match and falls back to the upload month.
    static const std::regex year_month(R"((19\d{2}|20\d{2})[-_. ]?(0[1-9]|1[0-2])(?!\d))");
    std::smatch match;
    if (std::regex_search(file_name, match, year_month)) {
        return match[1].str() + "-" + match[2].str() + "-01";
    }
    // The month is taken in UTC, so an upload late on the last day of a month may count for a
    // different month than the user's clock shows. tm_year counts from 1900 and tm_mon from 0,
    // hence the additions below.
    const auto t = static_cast<std::time_t>(uploaded_ms / 1000);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-01", parts.tm_year + 1900, parts.tm_mon + 1);
    return text;
}

// Offers up to three unused columns of the file, best name match first. Equal scores keep the
// order of the columns in the file.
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
        // Only a column whose name means the field and whose values could be its values:
        // a column of the same kind is no reason by itself.
        const double score = name_similarity(column, field);
        const auto kind = kind_of_values(table_column(table, column));
        // A text field accepts a column of whatever kind; for other fields the kind of the
        // column's values must be the same.
        const bool compatible = kind == field_kind || field_kind == "text";
        if (score >= 0.5 && compatible) {
            scored.push_back({score, column});
        }
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    std::vector<Candidate> out;
    for (std::size_t i = 0; i < scored.size() && i < 3; ++i) {
        // Only the best column can have the last member true, and only from a score of 0.75.
        // Scores 0.8, 0.78, 0.6 and 0.5 yield three candidates, with the first alone marked.
        out.push_back({"column",
                       {{"kind", "column"}, {"column", scored[i].column}},
                       "Usa los valores de la columna " + in_quotes(scored[i].column) + " de tu archivo.",
                       i == 0 && scored[i].score >= 0.75});
    }
    return out;
}

// Looks for another entity of the tenant that has the missing field and shares a further field
// with the file to look it up by. Each shared field is tried as the key, and the one that finds
// the largest share of the file's rows wins.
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
            // The wanted field cannot be its own key, and a key the file lacks gives nothing to
            // look up with.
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
                // emplace does not replace an existing entry, so `added` is false exactly when the
                // key text repeats. One repeat rules the field out as a key, since a lookup could
                // then mean several rows. A row without the wanted field still counts as a key,
                // with a null value.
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
            // Only file rows that have a key value are counted, so blank cells do not lower the
            // share.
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
            // With 10 such rows, 4 found is too few, 5 makes a candidate and 8 also sets its last
            // member. The comparison with best_share is strict, so of two equal shares the first
            // one met stays.
            if (share >= 0.5 && share > best_share) {
                best_share = share;
                // The rule carries two names for the key: `column` as the file's header has it and
                // `key` as the other entity has it.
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
    // The operator when learned by formula_candidate, the separator when learned by
    // concat_candidate.
    std::string rule;
    std::string left;
    std::string right;
};

// Returns the first match, not the best one: the rules are the outer loop, so an earlier rule wins
// over a later one whatever the pair. Both orders of a pair are tried, as a - b and b - a differ,
// and so do joined texts. The work grows with rules times columns squared times earlier rows.
template <class Check>
std::optional<LearnedPair> learn_pair(const History& history, const std::string& field,
                                      const std::vector<std::string>& columns,
                                      std::initializer_list<const char*> rules, Check check) {
    // The lists for target, left and right are read with the same index below, so values_of must
    // give one entry per earlier row for each field.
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
                    // The condition tests whether there is an answer, not what it is: a row that
                    // disagrees still enters and counts as usable, while a row that cannot tell is
                    // skipped.
                    if (const std::optional<bool> agrees = check(rule, a[i], b[i], target[i])) {
                        ++usable;
                        matching += *agrees ? 1U : 0U;
                    }
                }
                // Without the first test, a pair with no usable rows would pass as 0 >= 0. With 10
                // usable rows 9 must agree; with 3 the bar is 2.7, so all 3 must.
                if (usable > 0 &&
                    static_cast<double>(matching) >= kLearnedShare * static_cast<double>(usable)) {
                    return LearnedPair{rule, left, right};
                }
            }
        }
    }
    return std::nullopt;
}

// Looks for two numeric columns that gave the field by multiplication, addition or subtraction in
// earlier loads. Columns the file lacks are left out, since a rule built on them could not be
// applied to it.
std::optional<Candidate> formula_candidate(const DatasetEntity& entity, const History& history,
                                           const Table& table, const std::string& field) {
    std::vector<std::string> numeric;  // entity fields this file also has, holding numbers
    for (const auto& f : entity.fields) {
        if (f.name != field && f.kind == "number" && table.field_index(f.name) != std::string::npos) {
            numeric.push_back(f.name);
        }
    }
    // The order of the operators matters when several fit: if the only earlier row is 2, 2 and 4,
    // both "*" and "+" agree, and "*" is taken.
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
                       // The tolerance grows with the target but is at least 1e-9, so 0.1 + 0.2
                       // agrees with 0.3, and a target of 1000000 allows a difference of 0.001. An
                       // operator added to the list must be known to apply_op, whose result is
                       // dereferenced here.
                       return std::fabs(*apply_op(op, *x, *y) - *z) <= 1e-9 * std::max(1.0, std::fabs(*z));
                   });
    if (learned) {
        // Goes from the entity's field names back to the headers of this file. The indexes exist,
        // because only fields found in the table were offered for learning.
        const auto l = table.fields[table.field_index(learned->left)];
        const auto r = table.fields[table.field_index(learned->right)];
        return Candidate{
            "formula",
            {{"kind", "formula"}, {"op", learned->rule}, {"left", l}, {"right", r}},
            field + " = " + l + " " + op_symbol(learned->rule) + " " + r + ", como en tus cargas anteriores.",
            true};
    }
    // Nothing learned: two columns multiplied on a guess would join unrelated fields.
    return std::nullopt;
}

// The counterpart of formula_candidate for texts: looks for two columns and a separator that gave
// the field in earlier loads.
std::optional<Candidate> concat_candidate(const DatasetEntity& entity, const History& history,
                                          const Table& table, const std::string& field) {
    std::vector<std::string> texts;
    for (const auto& f : entity.fields) {
        // Unlike the formula, this takes fields of every kind, because a number or a code can be
        // part of a joined text.
        if (f.name != field && table.field_index(f.name) != std::string::npos) {
            texts.push_back(f.name);
        }
    }
    // Separators are tried in this order, and the empty one comes last, so plain joining is
    // learned only when no pair fits with a visible separator or a space.
    const auto learned =
        learn_pair(history, field, texts, {" ", " - ", "-", ", ", "/", "_", ""},
                   [](const std::string& separator, const nlohmann::json& a, const nlohmann::json& b,
                      const nlohmann::json& target) -> std::optional<bool> {
                       if (!target.is_string() || a.is_null() || b.is_null()) {
                           return std::nullopt;
                       }
                       // The comparison is exact, so a difference in case or spacing counts as a
                       // row that disagrees.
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
    // Nothing learned: two texts joined on a guess ("fecha + producto" for a region) mean
    // nothing.
    return std::nullopt;
}

// Proposes one fixed value taken from the earlier loads, if a single value clearly prevails. Rows
// without a value are ignored, so they neither help nor hinder it.
std::optional<Candidate> constant_candidate(const std::vector<nlohmann::json>& earlier) {
    std::map<std::string, std::pair<std::size_t, nlohmann::json>> counts;
    std::size_t present = 0;
    for (const auto& value : earlier) {
        if (value.is_null()) {
            continue;
        }
        ++present;
        // Keyed by the JSON text, which keeps the number 1 and the text "1" apart, since the text
        // is dumped with its quotes.
        auto& slot = counts[value.dump()];
        slot.first += 1;
        slot.second = value;
    }
    if (counts.empty()) {
        return std::nullopt;
    }
    // A tie for the first place needs no rule: two values with equal counts hold at most half
    // each, and the test below turns them down.
    const auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second.first < b.second.first;
    });
    const auto& value = most->second.second;
    // A single earlier value is not enough for "always": it is still offered, but as the most
    // frequent one and with the last member false. Of 5 values, one seen 3 times passes (6 > 5);
    // of 4, one seen twice does not (4 <= 4).
    const bool always = counts.size() == 1 && present >= 2;
    // A value only some earlier rows had is no value of this file's rows.
    if (!always && most->second.first * 2 <= present) {
        return std::nullopt;
    }
    return Candidate{
        "constant",
        {{"kind", "constant"}, {"value", value}},
        always ? "Usa " + in_quotes(value_text(value)) + ", el valor de todas tus cargas anteriores."
               : "Usa " + in_quotes(value_text(value)) + ", el valor más frecuente en tus cargas anteriores.",
        always};
}

}  // namespace

// Asks each learner in turn and lists what they offer in a fixed order: file columns, relation,
// calculation or joined text, period, constant, and last leaving the field out. That last choice
// is added without a condition, so the result is never empty. Several candidates may have their
// last member true at once, since the learners do not know of each other.
std::vector<Candidate> review_candidates(Datasets& datasets, const ReviewContext& context,
                                         const DatasetEntity& entity, const History& history,
                                         const Table& table, const std::string& field) {
    // Stays "text" when the entity has no field of this name, which also lets columns of every
    // kind through in column_candidates.
    std::string kind = "text";
    for (const auto& f : entity.fields) {
        if (f.name == field) {
            kind = f.kind;
        }
    }
    const auto earlier = history.values_of(field);
    std::vector<Candidate> candidates = column_candidates(entity, table, field, kind);
    if (auto relation = relation_candidate(datasets, context.tenant_id, entity, table, field)) {
        candidates.push_back(std::move(*relation));
    }
    // A field gets either the calculation or the joined text by its kind; a kind other than these
    // two gets neither.
    if (kind == "number") {
        if (auto formula = formula_candidate(entity, history, table, field)) {
            candidates.push_back(std::move(*formula));
        }
    } else if (kind == "text") {
        if (auto concat = concat_candidate(entity, history, table, field)) {
            candidates.push_back(std::move(*concat));
        }
    }
    // Independent of the kind, so a text field with a name like "periodo" can get both a joined
    // text and the period.
    if (looks_like_date_field(field, earlier)) {
        const auto period = period_of(context.file_name, context.uploaded_ms);
        candidates.push_back({"period",
                              {{"kind", "period"}, {"value", period}},
                              "Usa la fecha del periodo del archivo: " + period + ".",
                              true});
    }
    if (auto constant = constant_candidate(earlier)) {
        candidates.push_back(std::move(*constant));
    }
    candidates.push_back({"omit", {{"kind", "omit"}}, "Carga las filas sin " + field + ".", false});
    return candidates;
}

}  // namespace devserver
