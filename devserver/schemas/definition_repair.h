#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

// A schema definition as plain values, for code that reworks one.
struct ColumnDef {
    std::string name;
    std::string type;
    std::string formula;  // "" when the column has none
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;

    const ColumnDef* column(std::string_view name) const;  // compared in lower case
};

struct RelationDef {
    std::string from_table;
    std::string from_column;
    std::string to_table;
    std::string to_column;
};

struct Definition {
    std::vector<TableDef> tables;
    std::vector<RelationDef> relations;

    TableDef* table(std::string_view name);  // compared in lower case
    const TableDef* table(std::string_view name) const;
};

// Reads the wire form leniently: entries that are not objects read as nameless, and
// missing texts as "".
Definition read_definition(const nlohmann::json& json);
// The wire form: {"tables":[{"name","columns":[{"name","type","formula"?}]}],
// "relations":[{"from_table","from_column","to_table","to_column"}]}.
nlohmann::json to_wire(const Definition& definition);

// The table's key column by the designer's rule: "id", then "<table>_id", then
// "id_<table>", the first one of an integer type; nullptr when there is none.
const ColumnDef* key_column(const TableDef& table);

// Table names the designer refuses (compared in lower case).
bool is_reserved_table_name(std::string_view name);

// Adds the relation of each "<singular>_id" or "<table>_id" column that points at
// another table's key and has none yet, describing each in `added`.
void add_foreign_key_relations(Definition& definition, std::vector<std::string>& added);

// Adjusts a definition until the designer accepts it, describing each adjustment in
// Spanish in `fixes`: nameless tables and columns dropped, reserved and repeated names
// renamed, unknown types read as the designer's three, a missing integer key added,
// relations to nowhere dropped and missing ones of foreign-key columns added, and
// formulas dropped where the designer refuses one (the key, relation columns,
// references to missing columns or to the column itself, unknown functions, and the
// first formula of each circle of formulas that use each other).
void repair_definition(Definition& definition, std::vector<std::string>& fixes);

}  // namespace devserver
