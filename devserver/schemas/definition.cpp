/*
 * Reads a schema definition from JSON into tables, columns and relations, writes it back under the
 * same keys, and answers questions about names and keys. Lookups compare names trimmed and in
 * lower case, so " Ventas" finds "ventas", while writing uses the names as stored. Reading does
 * not validate: duplicates, blank names and relations to tables that do not exist are kept for the
 * callers to deal with.
 */
#include "devserver/schemas/definition.h"

#include <algorithm>
#include <array>
#include <set>

#include "devserver/schemas/definition_text.h"

namespace devserver {

// The first match wins when names repeat, and null means none. The pointer is into the columns
// vector, so adding or removing columns can invalidate it.
const ColumnDef* TableDef::column(std::string_view wanted) const {
    const auto key = lower_trimmed(wanted);
    for (const auto& c : columns) {
        if (lower_trimmed(c.name) == key) {
            return &c;
        }
    }
    return nullptr;
}

// The same rules as the column lookup: first match, null for none, and the pointer lasts only
// until tables changes.
TableDef* Definition::table(std::string_view wanted) {
    const auto key = lower_trimmed(wanted);
    for (auto& t : tables) {
        if (lower_trimmed(t.name) == key) {
            return &t;
        }
    }
    return nullptr;
}

const TableDef* Definition::table(std::string_view wanted) const {
    // Casting const away is harmless because the other overload only reads, and the result is
    // const again for the caller.
    return const_cast<Definition*>(this)->table(wanted);
}

Definition read_definition(const nlohmann::json& json) {
    Definition definition;
    for (const auto& table : list_of(json, "tables")) {
        TableDef read{text_of(table, "name"), {}};
        for (const auto& column : list_of(table, "columns")) {
            read.columns.push_back(
                {text_of(column, "name"), text_of(column, "type"), text_of(column, "formula")});
        }
        definition.tables.push_back(std::move(read));
    }
    for (const auto& relation : list_of(json, "relations")) {
        definition.relations.push_back({text_of(relation, "from_table"), text_of(relation, "from_column"),
                                        text_of(relation, "to_table"), text_of(relation, "to_column")});
    }
    return definition;
}

nlohmann::json to_wire(const Definition& definition) {
    nlohmann::json tables = nlohmann::json::array();
    for (const auto& table : definition.tables) {
        nlohmann::json columns = nlohmann::json::array();
        for (const auto& column : table.columns) {
            nlohmann::json item = {{"name", column.name}, {"type", column.type}};
            // The key is written only for formula columns, so a plain column carries just its name
            // and type.
            if (!column.formula.empty()) {
                item["formula"] = column.formula;
            }
            columns.push_back(std::move(item));
        }
        tables.push_back({{"name", table.name}, {"columns", std::move(columns)}});
    }
    nlohmann::json relations = nlohmann::json::array();
    for (const auto& r : definition.relations) {
        relations.push_back({{"from_table", r.from_table},
                             {"from_column", r.from_column},
                             {"to_table", r.to_table},
                             {"to_column", r.to_column}});
    }
    return {{"tables", std::move(tables)}, {"relations", std::move(relations)}};
}

// Finds the key by naming convention, or null. The order of the candidates outranks that of the
// columns: a table "cliente" with integer columns "cliente_id" and then "id" gives "id".
const ColumnDef* key_column(const TableDef& table) {
    static constexpr std::array<std::string_view, 4> kKeyTypes{"integer", "int", "bigint", "long"};
    const auto t = lower_trimmed(table.name);
    // For "Ventas" these are "id", "ventas_id" and "id_ventas". The table's name is used whole, so
    // "venta_id" does not match.
    for (const auto& candidate : {std::string("id"), t + "_id", "id_" + t}) {
        for (const auto& column : table.columns) {
            // The type must be an integer word too: a text column "id" is passed over and the
            // search goes on to the next candidate.
            if (lower_trimmed(column.name) == candidate &&
                std::find(kKeyTypes.begin(), kKeyTypes.end(), lower_trimmed(column.type)) !=
                    kKeyTypes.end()) {
                return &column;
            }
        }
    }
    return nullptr;
}

// Only whole names are reserved, whatever their case or outer spaces: " Users " is, "users_2026"
// is not.
bool is_reserved_table_name(std::string_view name) {
    static const std::set<std::string, std::less<>> kReserved{
        "users",       "user",    "tenant", "tenants", "role",   "roles",   "permission",
        "permissions", "audit",   "audits", "log",     "logs",   "session", "sessions",
        "schema",      "schemas", "table",  "tables",  "column", "columns", "metadata"};
    return kReserved.count(lower_trimmed(name)) > 0;
}

}  // namespace devserver
