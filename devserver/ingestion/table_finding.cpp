/*
 * Puts into Spanish what was found in the sheets of a workbook, and carries the choice of a header
 * row when a sheet has several candidates. The note is built straight from the loaded tables and
 * the names of the sheets left out. The choice travels through the review's JSON: header_review
 * writes options whose plan names a sheet and a row, chosen_headers reads the accepted ones back,
 * and keep_chosen_headers stores them where a later chosen_headers call finds them. Those
 * functions must therefore agree on the member names. Rows count from 0 in tables and plans, and
 * from 1 in the texts.
 */
#include "devserver/ingestion/table_finding.h"

#include <algorithm>

namespace devserver {

namespace {

// "se tomó la fila 5 como encabezado, con la fila 6 como unidades, y se omitieron 4
// filas de notas"; empty for a table alone at the top of its sheet.
std::string finding_of(const Table& table) {
    // Only notes and units count here: header_row alone does not bring about a sentence.
    if (table.notes_skipped == 0 && !table.units_row) {
        return "";
    }
    std::string text = "se tomó la fila " + std::to_string(table.header_row + 1) + " como encabezado";
    if (table.units_row) {
        // With notes to follow, the units clause stands between commas; without them it joins on
        // directly, as in "encabezado con la fila 6 como unidades" for a units_row of 5.
        text += (table.notes_skipped > 0 ? ", con la fila " : " con la fila ") +
                std::to_string(*table.units_row + 1) + " como unidades" +
                (table.notes_skipped > 0 ? "," : "");
    }
    if (table.notes_skipped > 0) {
        text += table.notes_skipped == 1
                    ? " y se omitió 1 fila de notas"
                    : " y se omitieron " + std::to_string(table.notes_skipped) + " filas de notas";
    }
    return text;
}

// Changes ASCII letters only, which is enough for the "se tomó" that finding_of starts with.
std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

}  // namespace

std::string table_finding_note(const std::vector<Table>& loaded, std::size_t tables_in_file,
                               const std::vector<std::string>& left_out) {
    std::string note;
    const auto add = [&](const std::string& sentence) { note += (note.empty() ? "" : " ") + sentence; };
    for (const auto& table : loaded) {
        const auto finding = finding_of(table);
        if (finding.empty()) {
            continue;
        }
        // The sheet is named only when the file has several tables, even if just one was loaded.
        add(tables_in_file > 1 ? "En la hoja " + table.name + ", " + finding + "."
                               : capitalised(finding) + ".");
    }
    for (const auto& sheet : left_out) {
        add("Se omitió la hoja " + sheet + ": no tiene una tabla de datos.");
    }
    return note;
}

// Uses the same threshold as header_review, so true here means that review has options.
bool needs_header_choice(const std::vector<Table>& tables) {
    return std::any_of(tables.begin(), tables.end(),
                       [](const Table& table) { return table.header_choices.size() > 1; });
}

// Ids run on across the sheets: two sheets with 2 and 3 choices give opt-1 to opt-5. The "headers"
// member marks the review as one whose options chosen_headers may read.
nlohmann::json header_review(const std::vector<Table>& tables) {
    nlohmann::json options = nlohmann::json::array();
    nlohmann::json errors = nlohmann::json::array();
    std::size_t number = 0;
    for (const auto& table : tables) {
        if (table.header_choices.size() < 2) {
            continue;
        }
        const std::string problem = "header:" + table.name;
        errors.push_back(problem);
        for (const auto& choice : table.header_choices) {
            options.push_back({{"id", "opt-" + std::to_string(++number)},
                               {"kind", "header"},
                               {"entity", table.name},
                               {"targetField", "Fila " + std::to_string(choice.row + 1)},
                               {"resolves", {problem}},
                               {"recommended", false},
                               {"explanation", "Toma la fila " + std::to_string(choice.row + 1) +
                                                   " como encabezado de la tabla."},
                               {"preview", choice.preview},
                               {"plan", {{"sheet", table.name}, {"headerRow", choice.row}}}});
        }
    }
    return {
        {"options", options}, {"unresolved", nlohmann::json::array()}, {"errors", errors}, {"headers", true}};
}

// Earlier choices are read first, so an accepted option replaces the one kept for the same sheet.
// If several accepted options name one sheet, the last in the review's order wins.
ChosenHeaders chosen_headers(const nlohmann::json& review, const std::vector<std::string>& accepted) {
    ChosenHeaders chosen;
    if (!review.is_object()) {
        return chosen;
    }
    // `kept` needs a name of its own: items() refers to the object, and a temporary would be gone
    // before the loop runs.
    const auto kept = review.value("chosenHeaders", nlohmann::json::object());
    for (const auto& [sheet, row] : kept.items()) {
        if (row.is_number_unsigned()) {
            chosen[sheet] = row.get<std::size_t>();
        }
    }
    if (!review.value("headers", false)) {
        return chosen;
    }
    const auto options = review.value("options", nlohmann::json::array());
    for (const auto& option : options) {
        const auto plan = option.value("plan", nlohmann::json::object());
        if (std::find(accepted.begin(), accepted.end(), option.value("id", "")) != accepted.end() &&
            plan.contains("sheet") && plan.value("headerRow", nlohmann::json()).is_number_unsigned()) {
            chosen[plan["sheet"].get<std::string>()] = plan["headerRow"].get<std::size_t>();
        }
    }
    return chosen;
}

// Replaces the member as a whole; an empty map leaves the review as it was.
void keep_chosen_headers(nlohmann::json& review, const ChosenHeaders& chosen) {
    if (!chosen.empty()) {
        review["chosenHeaders"] = chosen;
    }
}

}  // namespace devserver
