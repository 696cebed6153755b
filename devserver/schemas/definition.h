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

}  // namespace devserver
