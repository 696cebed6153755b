#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/workbooks/workbook.h"

namespace devserver {

// What a completed load says of where its tables were found, after the rows it loaded:
// "Se tomó la fila 5 como encabezado y se omitieron 4 filas de notas." per table that
// was not alone at the top of its sheet, then "Se omitió la hoja Notas: no tiene una
// tabla de datos." per sheet left out. Empty when every table was plain.
std::string table_finding_note(const std::vector<Table>& loaded, std::size_t tables_in_file,
                               const std::vector<std::string>& left_out);

// Whether a table waits for the user to choose its header row.
bool needs_header_choice(const std::vector<Table>& tables);

// The review that asks for each such table's header: one option per candidate row (kind
// "header", its preview the lines that row would give), each table one problem
// "header:<sheet>". Marked "headers" so the decision is read as rows chosen.
nlohmann::json header_review(const std::vector<Table>& tables);

// The header rows a review holds: chosen in a header review, or kept from one before.
ChosenHeaders chosen_headers(const nlohmann::json& review, const std::vector<std::string>& accepted);

// Kept in a later review of the same job, so its decision reads the sheets alike.
void keep_chosen_headers(nlohmann::json& review, const ChosenHeaders& chosen);

}  // namespace devserver
