/*
 * Finds the sheets of an upload whose content the tenant already has and words the Spanish
 * messages about them. Each table gets a content fingerprint, which is looked up first among
 * loaded data and then among uploads waiting for a review; what is found in neither is fresh. When
 * an upload itself goes to review, keep_in_review stores the result in the review's JSON, and
 * sort_after_review reads it back after the decision and sorts again. The text helpers turn the
 * resulting KnownSheet lists into sentences grouped by state and day.
 */
#include "devserver/ingestion/duplicates.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>

#include "devserver/common/time_text.h"
#include "devserver/datasets/fingerprint.h"

namespace devserver {

namespace {

// "i", "í", "hi", "hí", but not "hie" or "hia" (a diphthong, as in "hielo").
bool starts_with_i_sound(std::string_view word) {
    // The h is skipped because it is silent, but it also turns on the diphthong check below:
    // "hijo" has j after the i and counts, "hielo" has e and does not. Without an h, a leading i
    // is enough.
    const bool silent_h = !word.empty() && (word[0] == 'h' || word[0] == 'H');
    auto rest = word.substr(silent_h ? std::size_t{1} : std::size_t{0});
    std::size_t vowel = 0;
    if (rest.starts_with("i") || rest.starts_with("I")) {
        vowel = 1;
    } else if (rest.starts_with("í") || rest.starts_with("Í")) {
        // Both cases of the accented letter are compared as bytes, since tolower is applied only
        // to the single byte after the vowel.
        vowel = 2;  // two bytes in UTF-8
    } else {
        return false;
    }
    // Also guards the index below: in "hi" nothing follows the vowel.
    if (!silent_h || rest.size() == vowel) {
        return true;
    }
    const auto next = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[vowel])));
    return next != 'a' && next != 'e' && next != 'o' && next != 'u';
}

std::string rows_text(std::int64_t rows) {
    return rows == 1 ? "1 fila" : std::to_string(rows) + " filas";
}

// "el 15/12/2026 (240 filas en Ventas y 12 filas en Clientes) y el 16/12/2026 (...)": the
// sheets grouped by day, days in the order they first appear.
std::string by_day(const std::vector<KnownSheet>& known) {
    // `days` and `contents` run in parallel, one entry per distinct day. Ventas on the 15th,
    // Clientes on the 16th and Pagos on the 15th give two entries, the first holding Ventas and
    // Pagos. The linear search keeps the order of first appearance, which a sorted map would lose.
    std::vector<std::string> days;
    std::vector<std::vector<std::string>> contents;
    for (const auto& sheet : known) {
        const auto day = day_text(sheet.since_ms);
        std::size_t at = 0;
        while (at < days.size() && days[at] != day) {
            ++at;
        }
        if (at == days.size()) {
            days.push_back(day);
            contents.emplace_back();
        }
        contents[at].push_back(rows_text(sheet.rows) + " en " + sheet.entity);
    }
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < days.size(); ++i) {
        parts.push_back("el " + days[i] + " (" + spanish_list(contents[i]) + ")");
    }
    return spanish_list(parts);
}

std::vector<KnownSheet> only(const std::vector<KnownSheet>& known, bool waiting) {
    std::vector<KnownSheet> out;
    for (const auto& sheet : known) {
        if (sheet.waiting == waiting) {
            out.push_back(sheet);
        }
    }
    return out;
}

// "ya se cargó el ..." and "ya se subió el ... y espera una revisión". The failure speaks
// of the file (simple past, singular); the note of a load that went ahead speaks of the
// sheets left out (pluperfect, plural when a group has several).
std::string what_happened(const std::vector<KnownSheet>& known, bool of_sheets) {
    // Loaded and waiting sheets get separate clauses, loaded first, and each clause takes its
    // number from its own group. An empty group adds no clause.
    const auto loaded = only(known, false);
    const auto waiting = only(known, true);
    std::vector<std::string> parts;
    if (!loaded.empty()) {
        const bool plural = of_sheets && loaded.size() > 1;
        parts.push_back(std::string(!of_sheets ? "ya se cargó "
                                    : plural   ? "ya se habían cargado "
                                               : "ya se había cargado ") +
                        by_day(loaded));
    }
    if (!waiting.empty()) {
        const bool plural = of_sheets && waiting.size() > 1;
        parts.push_back(std::string(!of_sheets ? "ya se subió "
                                    : plural   ? "ya se habían subido "
                                               : "ya se había subido ") +
                        by_day(waiting) + (plural ? " y esperan" : " y espera") + " una revisión");
    }
    return spanish_list(parts);
}

}  // namespace

// The key names must stay in step with known_sheet_from, which reads this form back from a stored
// review.
nlohmann::json known_sheet_json(const KnownSheet& known) {
    return {{"sheet", known.sheet},
            {"entity", known.entity},
            {"rows", known.rows},
            {"sinceMs", known.since_ms},
            {"waiting", known.waiting}};
}

// Missing keys fall back to empty, zero or false, and a value that is not an object gives an empty
// KnownSheet.
KnownSheet known_sheet_from(const nlohmann::json& json) {
    if (!json.is_object()) {
        return {};
    }
    return {json.value("sheet", ""), json.value("entity", ""), json.value("rows", std::int64_t{0}),
            json.value("sinceMs", std::int64_t{0}), json.value("waiting", false)};
}

namespace {

// The entity must match as well as the fingerprint: equal content under a sheet name with another
// key is not a duplicate. The key is built with field_key on both sides, here and in
// keep_in_review.
bool same_content(const nlohmann::json& kept, const Table& table, const std::string& fingerprint) {
    return kept.value("fingerprint", "") == fingerprint &&
           kept.value("entityKey", "") == field_key(table.name);
}

// The sheet with this content in an upload waiting for its review, if any.
std::optional<KnownSheet> waiting_with(const std::vector<JobRecord>& waiting, const Table& table,
                                       const std::string& fingerprint) {
    // Read once, so all jobs are judged against the same moment.
    const auto now = now_ms();
    for (const auto& job : waiting) {
        // A lapsed review is only marked so when someone looks at it; it will load nothing.
        if (!job.review.is_object() || (job.review_expires_ms && *job.review_expires_ms <= now)) {
            continue;
        }
        // A review without fingerprints yields an empty array and matches nothing.
        for (const auto& kept : job.review.value("fingerprints", nlohmann::json::array())) {
            if (same_content(kept, table, fingerprint)) {
                // The sheet name comes from the new upload, while entity and row count come from
                // the waiting one, whose creation time serves as the date.
                return KnownSheet{table.name, kept.value("entity", ""), kept.value("rows", std::int64_t{0}),
                                  job.created_ms, true};
            }
        }
    }
    return std::nullopt;
}

SortedSheets sort_fingerprinted(Datasets& datasets, const std::string& tenant_id, std::vector<Table> tables,
                                std::vector<std::string> fingerprints,
                                const std::vector<JobRecord>& waiting) {
    SortedSheets sorted;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Loaded data is checked first, so a sheet that is both loaded and waiting is reported as
        // loaded.
        if (const auto earlier = datasets.earlier_load(tenant_id, tables[i].name, fingerprints[i])) {
            sorted.known.push_back(
                {tables[i].name, earlier->entity_name, earlier->rows, earlier->loaded_ms, false});
        } else if (auto pending = waiting_with(waiting, tables[i], fingerprints[i])) {
            sorted.known.push_back(std::move(*pending));
        } else {
            // Both vectors grow together: fingerprints[i] must stay the fingerprint of fresh[i],
            // because keep_in_review pairs them by index.
            sorted.fingerprints.push_back(std::move(fingerprints[i]));
            sorted.fresh.push_back(std::move(tables[i]));
        }
    }
    return sorted;
}

}  // namespace

SortedSheets sort_sheets(Datasets& datasets, const std::string& tenant_id, std::vector<Table> tables,
                         const std::vector<JobRecord>& waiting) {
    std::vector<std::string> fingerprints;
    fingerprints.reserve(tables.size());
    // Taken from the tables as they were read. sort_after_review computes them again from the
    // file, so changing a table before this point on only one of the two paths would stop them
    // matching.
    for (const auto& table : tables) {
        fingerprints.push_back(content_fingerprint(table));
    }
    return sort_fingerprinted(datasets, tenant_id, std::move(tables), std::move(fingerprints), waiting);
}

// Must run while sorted.fresh still holds its tables, since names and row counts are taken from
// them. Earlier values under both keys are replaced.
void keep_in_review(nlohmann::json& review, const SortedSheets& sorted) {
    nlohmann::json fingerprints = nlohmann::json::array();
    for (std::size_t i = 0; i < sorted.fresh.size(); ++i) {
        fingerprints.push_back({{"entityKey", field_key(sorted.fresh[i].name)},
                                {"entity", sorted.fresh[i].name},
                                {"rows", static_cast<std::int64_t>(sorted.fresh[i].rows.size())},
                                {"fingerprint", sorted.fingerprints[i]}});
    }
    nlohmann::json skipped = nlohmann::json::array();
    for (const auto& known : sorted.known) {
        skipped.push_back(known_sheet_json(known));
    }
    review["fingerprints"] = std::move(fingerprints);
    review["skipped"] = std::move(skipped);
}

SortedSheets sort_after_review(Datasets& datasets, const std::string& tenant_id, std::vector<Table> tables,
                               const nlohmann::json& review) {
    // A review stored before fingerprints were kept covers every sheet of its file.
    const bool sorted_before = review.is_object() && review.contains("fingerprints");
    std::vector<Table> reviewed;
    std::vector<std::string> fingerprints;
    for (auto& table : tables) {
        auto fingerprint = content_fingerprint(table);
        // Without stored fingerprints the first test decides alone, and the missing key is never
        // accessed. Otherwise a table that matches no stored entry is dropped here; those left out
        // at the first sorting come back through "skipped" below.
        const bool kept =
            !sorted_before ||
            std::any_of(review["fingerprints"].begin(), review["fingerprints"].end(),
                        [&](const nlohmann::json& sheet) { return same_content(sheet, table, fingerprint); });
        if (kept) {
            reviewed.push_back(std::move(table));
            fingerprints.push_back(std::move(fingerprint));
        }
    }
    // No waiting jobs are passed: this upload's own review holds these same fingerprints and, if
    // listed, could mark its sheets as known. Only data loaded in the meantime can still remove
    // one.
    auto sorted = sort_fingerprinted(datasets, tenant_id, std::move(reviewed), std::move(fingerprints), {});
    if (sorted_before) {
        std::vector<KnownSheet> known;
        for (const auto& skipped : review.value("skipped", nlohmann::json::array())) {
            known.push_back(known_sheet_from(skipped));
        }
        // Earlier omissions go first. If B was skipped before the review and A was loaded during
        // it, a file with A, B and C ends with C fresh and B, A known.
        known.insert(known.end(), sorted.known.begin(), sorted.known.end());
        sorted.known = std::move(known);
    }
    return sorted;
}

std::string spanish_list(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            // Commas go between all but the last two items, and only the last item decides between
            // "y" and "e". An empty list gives an empty string.
            text += i + 1 < items.size() ? ", " : starts_with_i_sound(items[i]) ? " e " : " y ";
        }
        text += items[i];
    }
    return text;
}

std::string day_text(std::int64_t ms) {
    // Milliseconds become whole seconds, so 86400000 gives 86400 and the text "02/01/1970".
    const auto t = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    // Fills a struct of the caller, where gmtime would use a buffer shared between threads.
    gmtime_r(&t, &parts);
    // Large enough for any values: three ints of up to 11 characters, two slashes and the
    // terminator take 36 bytes.
    std::array<char, 40> text{};
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
    std::snprintf(text.data(), text.size(), "%02d/%02d/%04d", parts.tm_mday, parts.tm_mon + 1,
                  parts.tm_year + 1900);
    return text.data();
}

// Expects at least one known sheet, as an empty list would leave the sentence without a verb. The
// false keeps the verb singular, agreeing with the file however many sheets it has.
std::string duplicate_detail(const std::vector<KnownSheet>& known) {
    return "este archivo " + what_happened(known, false);
}

std::string skipped_sheets_note(const std::vector<KnownSheet>& known) {
    if (known.empty()) {
        return "";
    }
    std::vector<std::string> names;
    names.reserve(known.size());
    for (const auto& sheet : known) {
        names.push_back(sheet.sheet);
    }
    // The opening takes its number from all sheets, while the verbs after the colon follow each
    // group: one loaded and one waiting sheet give "Se omitieron las hojas" followed by "ya se
    // había cargado" and "ya se había subido".
    return std::string(known.size() > 1 ? "Se omitieron las hojas " : "Se omitió la hoja ") +
           spanish_list(names) + ": " + what_happened(known, true) + ".";
}

}  // namespace devserver
