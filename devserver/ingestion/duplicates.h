#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/datasets/datasets.h"
#include "devserver/ingestion/ingestion_records.h"

namespace devserver {

// A sheet of an upload whose content the tenant already has: loaded by an earlier job, or
// in an upload that waits for a review decision and will load it once accepted.
struct KnownSheet {
    std::string sheet;   // the sheet's name in this upload
    std::string entity;  // the entity that holds (or will hold) the content
    std::int64_t rows = 0;
    std::int64_t since_ms = 0;  // when it was loaded, or when the waiting upload arrived
    bool waiting = false;
};

nlohmann::json known_sheet_json(const KnownSheet& known);
KnownSheet known_sheet_from(const nlohmann::json& json);

// An upload's sheets split into those to load and those the tenant already has.
struct SortedSheets {
    std::vector<Table> fresh;
    std::vector<std::string> fingerprints;  // of `fresh`, as read from the file
    std::vector<KnownSheet> known;          // left out, in the file's order
};

// Sorts the tables read from a file: a sheet whose content its entity already holds is
// known, and so is one that an upload waiting for a review brings (`waiting`, the
// tenant's jobs waiting for a decision; empty to look at loaded data only).
SortedSheets sort_sheets(Datasets& datasets, const std::string& tenant_id, std::vector<Table> tables,
                         const std::vector<JobRecord>& waiting);

// What a review keeps of the sorting, so the job loads the same sheets after the
// decision: the fresh sheets' fingerprints (which also mark them as waiting for other
// uploads) and the sheets left out.
void keep_in_review(nlohmann::json& review, const SortedSheets& sorted);

// After the decision: the file's tables reduced to those the review was made for, sorted
// again against what was loaded meanwhile, with the sheets left out before.
SortedSheets sort_after_review(Datasets& datasets, const std::string& tenant_id, std::vector<Table> tables,
                               const nlohmann::json& review);

// The detail of the failure of an upload none of whose sheets is new, after "este
// archivo": "ya se cargó el 15/12/2026 (240 filas en Ventas)". Sheets loaded the same
// day share one date: "(240 filas en Ventas y 12 filas en Clientes)".
std::string duplicate_detail(const std::vector<KnownSheet>& known);

// The sentence added to a completed load's message for the sheets left out:
// "Se omitió la hoja Clientes: ya se había cargado el 15/12/2026 (12 filas en Clientes)."
std::string skipped_sheets_note(const std::vector<KnownSheet>& known);

// "a", "a y b", "a, b y c"; "y" becomes "e" before a word that starts with the sound i
// ("Ventas e Inventario").
std::string spanish_list(const std::vector<std::string>& items);

// "15/12/2026", in UTC like every time the stand-in keeps.
std::string day_text(std::int64_t ms);

}  // namespace devserver
