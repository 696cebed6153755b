/*
 * Checks the JSON body of a schema save and turns it into a SchemaInput. Each check returns either
 * nothing or the error for the first bad field, and callers pass that error straight up, so
 * checking stops at the first problem. The path of the field is built on the way down, from the
 * definition through tables and columns. Values are copied only after all checks have passed,
 * because the copying code assumes that the members exist and have the right type.
 */
#include "devserver/schemas/schema_body.h"

#include <optional>
#include <string>

#include "devserver/common/text.h"

namespace devserver {

namespace {

using Problem = std::optional<ApiError>;

// Takes the field first, while ApiError::unprocessable takes the message first; both are strings,
// so the compiler would not notice a swap.
ApiError bad(const std::string& field, const std::string& message) {
    return ApiError::unprocessable(message, field);
}

// A member that must be a non-blank string.
Problem check_name(const nlohmann::json& object, const char* key, const std::string& path) {
    const auto it = object.find(key);
    // The type test has to precede get, which throws on a value that is not a string. A name of
    // spaces counts as missing.
    if (it == object.end() || !it->is_string() || text::trim(it->get<std::string>()).empty()) {
        return bad(path, "El campo " + path + " es obligatorio y debe ser un texto");
    }
    return std::nullopt;
}

// A member that must be a string, possibly empty.
Problem check_text(const nlohmann::json& object, const char* key, const std::string& path) {
    const auto it = object.find(key);
    // An absent member is still an error; only the empty string is let through, unlike in
    // check_name.
    if (it == object.end() || !it->is_string()) {
        return bad(path, "El campo " + path + " debe ser un texto");
    }
    return std::nullopt;
}

Problem check_column(const nlohmann::json& column, const std::string& path) {
    if (!column.is_object()) {
        return bad(path, "Cada columna debe ser un objeto");
    }
    if (auto problem = check_name(column, "name", path + ".name")) {
        return problem;
    }
    if (auto problem = check_name(column, "type", path + ".type")) {
        return problem;
    }
    if (const auto formula = column.find("formula");
        formula != column.end() && !formula->is_null() && !formula->is_string()) {
        return bad(path + ".formula", "La fórmula debe ser un texto");
    }
    return std::nullopt;
}

Problem check_table(const nlohmann::json& table, const std::string& path) {
    if (!table.is_object()) {
        return bad(path, "Cada tabla debe ser un objeto");
    }
    if (auto problem = check_name(table, "name", path + ".name")) {
        return problem;
    }
    const auto columns = table.find("columns");
    if (columns == table.end() || !columns->is_array()) {
        return bad(path + ".columns", "La tabla debe tener una lista de columnas");
    }
    // An empty column list passes. The index goes into the path, so a bad type in the first column
    // of the second table is reported as "definition.tables[1].columns[0].type".
    for (std::size_t i = 0; i < columns->size(); ++i) {
        if (auto problem = check_column((*columns)[i], path + ".columns[" + std::to_string(i) + "]")) {
            return problem;
        }
    }
    return std::nullopt;
}

Problem check_relation(const nlohmann::json& relation, const std::string& path) {
    if (!relation.is_object()) {
        return bad(path, "Cada relación debe ser un objeto");
    }
    for (const char* key : {"from_table", "to_table"}) {
        if (auto problem = check_name(relation, key, path + "." + key)) {
            return problem;
        }
    }
    // A relation drawn between two tables whose key columns the designer could not infer
    // carries empty column names: it is kept as drawn, and generation and templates skip it.
    for (const char* key : {"from_column", "to_column"}) {
        if (auto problem = check_text(relation, key, path + "." + key)) {
            return problem;
        }
    }
    return std::nullopt;
}

Problem check_definition(const nlohmann::json& body) {
    const auto definition = body.find("definition");
    if (definition == body.end() || !definition->is_object()) {
        return bad("definition", "La definición del schema es obligatoria");
    }
    const auto tables = definition->find("tables");
    if (tables == definition->end() || !tables->is_array()) {
        return bad("definition.tables", "La definición debe tener una lista de tablas");
    }
    for (std::size_t i = 0; i < tables->size(); ++i) {
        if (auto problem = check_table((*tables)[i], "definition.tables[" + std::to_string(i) + "]")) {
            return problem;
        }
    }
    // A definition without relations is read as having none.
    if (const auto relations = definition->find("relations"); relations != definition->end()) {
        if (!relations->is_array()) {
            return bad("definition.relations", "Las relaciones deben ser una lista");
        }
        for (std::size_t i = 0; i < relations->size(); ++i) {
            if (auto problem =
                    check_relation((*relations)[i], "definition.relations[" + std::to_string(i) + "]")) {
                return problem;
            }
        }
    }
    return std::nullopt;
}

Problem check_layout(const nlohmann::json& layout) {
    // Covers both an explicit null and an absent layout, which read_schema_body passes in as null.
    if (layout.is_null()) {
        return std::nullopt;
    }
    if (!layout.is_object()) {
        return bad("layout", "El diseño del lienzo debe ser un objeto");
    }
    // Either list may be missing, but one that is present must be an array. What the entries
    // contain is not checked.
    for (const char* key : {"nodes", "edges"}) {
        if (const auto list = layout.find(key); list != layout.end() && !list->is_array()) {
            return bad(std::string("layout.") + key, "El diseño del lienzo tiene una lista no válida");
        }
    }
    return std::nullopt;
}

}  // namespace

Result<SchemaInput, ApiError> read_schema_body(const nlohmann::json& body) {
    if (!body.is_object()) {
        return bad("body", "El cuerpo debe ser un objeto JSON");
    }
    if (auto problem = check_name(body, "name", "name")) {
        return *problem;
    }
    if (auto problem = check_definition(body)) {
        return *problem;
    }
    const auto layout = body.find("layout");
    // A default-constructed json value is null, so an absent layout is stored as null.
    const nlohmann::json layout_value = layout == body.end() ? nlohmann::json() : *layout;
    if (auto problem = check_layout(layout_value)) {
        return *problem;
    }
    SchemaInput input;
    // These lookups rely on the checks above, since operator[] on a const object requires the key
    // to exist. Only the schema name is trimmed; table and column names keep their spacing.
    input.name = std::string(text::trim(body["name"].get<std::string>()));
    input.definition = body["definition"];
    // Filling in an empty list means that later readers find relations in every definition
    // accepted here.
    if (!input.definition.contains("relations")) {
        input.definition["relations"] = nlohmann::json::array();
    }
    input.layout = layout_value;
    return input;
}

}  // namespace devserver
