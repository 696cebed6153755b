/*
 * Rewrites a Definition in place through five passes that share it and one list of Spanish
 * messages. Names are settled first, because keys, relations and formulas are found by name. Keys
 * come next, since a relation without a target column falls back to the target's key. Relations go
 * before formulas, because a relation column may not carry one, and circles are broken last, among
 * the formulas that survived. The passes compare names through lower_trimmed, so "Total" and "
 * total " are one name.
 */
#include "devserver/schemas/definition_repair.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "devserver/common/text.h"
#include "devserver/formula/formula_functions.h"
#include "devserver/formula/formula_nesting.h"
#include "devserver/formula/formula_parts.h"
#include "devserver/schemas/definition_text.h"

namespace devserver {

namespace {

std::string in_quotes(const std::string& text) {
    return "\"" + text + "\"";
}

// Serves both the messages and, in lower case, the duplicate check in repair_relations, so all
// four names have to stay in the text.
std::string relation_text(const RelationDef& r) {
    return r.from_table + "." + r.from_column + " → " + r.to_table + "." + r.to_column;
}

// A name not yet taken among `taken` (lower case): `name`, else name_2, name_3...
std::string free_name(const std::string& name, const std::set<std::string>& taken) {
    // Callers have already found the plain name taken, so the search starts at the suffix 2: with
    // "total" and "total_2" taken, it returns "total_3".
    for (int n = 2;; ++n) {
        auto candidate = name + "_" + std::to_string(n);
        if (taken.count(lower_trimmed(candidate)) == 0) {
            return candidate;
        }
    }
}

// The designer's three types; other words by their meaning.
std::string designer_type(const std::string& word) {
    static constexpr std::array<std::string_view, 4> kInteger{"integer", "int", "bigint", "long"};
    static constexpr std::array<std::string_view, 5> kDecimal{"decimal", "numeric", "float", "double",
                                                              "number"};
    const auto lower = lower_trimmed(word);
    if (std::find(kInteger.begin(), kInteger.end(), lower) != kInteger.end()) {
        return "integer";
    }
    if (std::find(kDecimal.begin(), kDecimal.end(), lower) != kDecimal.end()) {
        return "decimal";
    }
    // Whatever is not recognised, an empty type included, becomes string: "BIGINT" gives integer,
    // "date" gives string.
    return "string";
}

// Rebuilds both lists in their original order, so the first holder of a name keeps it and later
// ones take a suffix. Relations and formulas are not rewritten here; one that uses a repeated name
// therefore resolves to the first holder.
void repair_names(Definition& definition, std::vector<std::string>& fixes) {
    std::vector<TableDef> kept;
    std::set<std::string> table_names;
    for (auto& table : definition.tables) {
        if (table.name.empty()) {
            fixes.push_back("Se quitó una tabla sin nombre.");
            continue;
        }
        // Done before the duplicate check, so that the "_datos" name is itself tested against the
        // names taken and can still receive a suffix.
        if (is_reserved_table_name(table.name)) {
            const auto renamed = table.name + "_datos";
            fixes.push_back("La tabla " + in_quotes(table.name) +
                            " usaba un nombre reservado: se renombró a " + in_quotes(renamed) + ".");
            table.name = renamed;
        }
        if (table_names.count(lower_trimmed(table.name)) > 0) {
            const auto renamed = free_name(table.name, table_names);
            fixes.push_back("La tabla " + in_quotes(table.name) +
                            " estaba repetida: la segunda se renombró a " + in_quotes(renamed) + ".");
            table.name = renamed;
        }
        // Inserted after the renames, so later tables are checked against the final name.
        table_names.insert(lower_trimmed(table.name));

        std::vector<ColumnDef> columns;
        // Starts afresh for each table: two tables may both have a column "nombre".
        std::set<std::string> column_names;
        for (auto& column : table.columns) {
            if (column.name.empty()) {
                fixes.push_back("Se quitó una columna sin nombre de la tabla " + in_quotes(table.name) + ".");
                continue;
            }
            if (column_names.count(lower_trimmed(column.name)) > 0) {
                const auto renamed = free_name(column.name, column_names);
                fixes.push_back("La columna " + in_quotes(column.name) + " estaba repetida en " +
                                in_quotes(table.name) + ": la segunda se renombró a " + in_quotes(renamed) +
                                ".");
                column.name = renamed;
            }
            column_names.insert(lower_trimmed(column.name));
            const auto type = designer_type(column.type);
            // The comparison is exact, so "Integer" is rewritten to "integer" and reported too,
            // although its meaning does not change.
            if (type != column.type) {
                fixes.push_back("La columna " + in_quotes(table.name + "." + column.name) +
                                " tenía el tipo " + in_quotes(column.type) + ": ahora es " + type + ".");
                column.type = type;
            }
            columns.push_back(std::move(column));
        }
        table.columns = std::move(columns);
        kept.push_back(std::move(table));
    }
    definition.tables = std::move(kept);
}

// Leaves a table alone when key_column finds a key. Otherwise an existing "id" column is converted
// in place, since adding another would repeat the name, and only a table without one gets a new
// column. Later passes can then count on a key in each table.
void repair_keys(Definition& definition, std::vector<std::string>& fixes) {
    for (auto& table : definition.tables) {
        if (key_column(table) != nullptr) {
            continue;
        }
        auto id = std::find_if(table.columns.begin(), table.columns.end(),
                               [](const ColumnDef& c) { return lower_trimmed(c.name) == "id"; });
        if (id != table.columns.end()) {
            fixes.push_back("La columna " + in_quotes(table.name + "." + id->name) +
                            " pasó a integer para ser la clave de la tabla.");
            id->type = "integer";
            // The key is numbered automatically, so a formula on it would be refused later anyway.
            id->formula.clear();
        } else {
            fixes.push_back("La tabla " + in_quotes(table.name) +
                            " no tenía clave: se agregó la columna \"id\".");
            table.columns.insert(table.columns.begin(), ColumnDef{"id", "integer", ""});
        }
    }
}

// Resolves both ends of each relation to real columns, drops those that fail or repeat, and then
// lets add_foreign_key_relations fill the gaps. The surviving relations keep their order, with the
// added ones after them.
void repair_relations(Definition& definition, std::vector<std::string>& fixes) {
    std::vector<RelationDef> kept;
    std::set<std::string> seen;
    for (auto relation : definition.relations) {
        const auto* from = definition.table(relation.from_table);
        const auto* to = definition.table(relation.to_table);
        const auto* from_column = from ? from->column(relation.from_column) : nullptr;
        const ColumnDef* to_column = nullptr;
        if (to != nullptr) {
            // An empty target column means the target's key: a relation from pedidos.cliente_id to
            // clientes alone ends at clientes.id when that is the key.
            to_column = relation.to_column.empty() ? key_column(*to) : to->column(relation.to_column);
        }
        if (from_column == nullptr || to_column == nullptr) {
            fixes.push_back("Se quitó la relación " + relation_text(relation) +
                            ": su tabla o su columna no existe.");
            continue;
        }
        // Takes the spelling of the tables themselves and fills in the implied key, so a relation
        // that left the target column empty and one that named it yield the same duplicate key
        // below.
        relation = {from->name, from_column->name, to->name, to_column->name};
        const auto key = lower_trimmed(relation_text(relation));
        if (!seen.insert(key).second) {
            fixes.push_back("Se quitó la relación repetida " + relation_text(relation) + ".");
            continue;
        }
        kept.push_back(std::move(relation));
    }
    // Has to be stored before the next call, which looks in definition.relations for columns
    // already related. A dropped relation thus no longer blocks its column: pedidos.cliente_id
    // pointing at a missing "cliente" is removed and can come back pointing at clientes.
    definition.relations = std::move(kept);
    std::vector<std::string> added;
    add_foreign_key_relations(definition, added);
    for (const auto& text : added) {
        fixes.push_back("Se agregó la relación " + text + ".");
    }
}

// Why the designer would refuse a column's formula; "" when it would not on these
// grounds (its full grammar is the designer's to check).
// `key` is the table's key column and `names` its column names in lower case, found
// once per table rather than once per formula.
std::string formula_problem(const TableDef& table, const ColumnDef* key, const std::set<std::string>& names,
                            const ColumnDef& column, bool relation_column) {
    const auto where = in_quotes(table.name + "." + column.name);
    // Compares addresses, so `column` must be the element inside table.columns and not a copy. The
    // checks go from the column's role to the formula's contents, and the first one that fails
    // supplies the only message.
    if (key == &column) {
        return "La clave " + where + " se numera sola: se quitó su fórmula.";
    }
    if (relation_column) {
        return where + " es una columna de relación: se quitó su fórmula.";
    }
    const auto parts = formula_parts(column.formula);
    if (parts.depth > kFormulaNestingLimit) {
        return "Se quitó la fórmula de " + where + ": " + formula_nesting_message() + ".";
    }
    // A formula of constants alone, such as 2*3, stops here.
    if (parts.references.empty()) {
        return "La fórmula de " + where + " no usaba ninguna columna: se quitó.";
    }
    for (const auto& reference : parts.references) {
        // The column's own name is in `names`, so the existence check below would let it through.
        if (lower_trimmed(reference) == lower_trimmed(column.name)) {
            return "La fórmula de " + where + " se usaba a sí misma: se quitó.";
        }
        if (!names.contains(lower_trimmed(reference))) {
            return "La fórmula de " + where + " usaba la columna {" + reference +
                   "}, que no existe: se quitó.";
        }
    }
    for (const auto& function : parts.functions) {
        if (find_formula_function(function) == nullptr) {
            return "La fórmula de " + where + " usaba la función " + function +
                   ", que no está permitida: se quitó.";
        }
    }
    return {};
}

// The first circle among the table's formulas, searched from each formula column in
// name order and following references in order of use: the lower-case names from the
// column that closes it back to itself ("a", "b", "a"); empty when there is none. The
// search keeps its own path instead of recursing, so a long chain of formulas that use
// each other takes memory, not stack.
std::vector<std::string> formula_cycle(const TableDef& table) {
    // Holds formula columns only, under their lower-case names: a = {b}+1 and b = {a}*{c} with c a
    // plain column give a: [b] and b: [a, c]. Once filled it does not change, so the steps below
    // can keep pointers into it.
    std::map<std::string, std::vector<std::string>> uses;
    for (const auto& column : table.columns) {
        if (!column.formula.empty()) {
            auto& refs = uses[lower_trimmed(column.name)];
            for (const auto& reference : formula_parts(column.formula).references) {
                refs.push_back(lower_trimmed(reference));
            }
        }
    }
    // InProgress marks the names now on `path`; Done marks those whose references were all
    // followed without meeting a circle, which need no second visit.
    enum class Mark { InProgress, Done };
    std::map<std::string, Mark> marks;
    // The columns being visited, each with the next of its references to follow.
    struct Step {
        const std::string* name;
        const std::vector<std::string>* refs;
        std::size_t next = 0;
    };
    std::vector<Step> path;
    for (const auto& [start, start_refs] : uses) {
        if (marks.contains(start)) {
            continue;
        }
        marks[start] = Mark::InProgress;
        path.push_back({&start, &start_refs});
        while (!path.empty()) {
            auto& step = path.back();
            if (step.next == step.refs->size()) {
                marks[*step.name] = Mark::Done;
                path.pop_back();
                continue;
            }
            // The position moves on before anything is pushed, because push_back may reallocate
            // `path` and leave `step` dangling. `name` lives in `uses` and is not affected.
            const auto& name = (*step.refs)[step.next++];
            const auto used = uses.find(name);
            // A plain column has no formula to follow, so it cannot be part of a circle.
            if (used == uses.end()) {
                continue;
            }
            if (const auto mark = marks.find(name); mark != marks.end()) {
                if (mark->second == Mark::Done) {
                    continue;
                }
                // The name is still on the path, so the circle is the stretch from there to the
                // end. With x, a, b on the path and b using a, the result is a, b, a; x only leads
                // into it and is left out.
                std::vector<std::string> cycle;
                auto from =
                    std::find_if(path.begin(), path.end(), [&](const Step& s) { return *s.name == name; });
                for (; from != path.end(); ++from) {
                    cycle.push_back(*from->name);
                }
                cycle.push_back(name);
                return cycle;
            }
            marks[name] = Mark::InProgress;
            path.push_back({&used->first, &used->second});
        }
    }
    return {};
}

// Searches again after each removal, since clearing one formula can open several circles at once.
// For a -> b -> a only the formula of a is cleared; b keeps its own and reads a as a plain column.
// Each pass removes a formula, so the loop ends.
void repair_cycles(Definition& definition, std::vector<std::string>& fixes) {
    for (auto& table : definition.tables) {
        // Each pass breaks one circle; a table has fewer circles than formulas.
        for (auto cycle = formula_cycle(table); !cycle.empty(); cycle = formula_cycle(table)) {
            std::string path;
            for (const auto& name : cycle) {
                path += (path.empty() ? "" : " -> ") + name;
            }
            for (auto& column : table.columns) {
                // The front of the circle is a formula column, and repair_names made column names
                // unique, so exactly one column matches.
                if (lower_trimmed(column.name) == cycle.front()) {
                    fixes.push_back("Las fórmulas de " + in_quotes(table.name) + " formaban un ciclo (" +
                                    path + "): se quitó la de " + in_quotes(column.name) + ".");
                    column.formula.clear();
                }
            }
        }
    }
}

// Collects the source column of each relation as "table.column", such as "pedidos.cliente_id",
// including relations that repair_relations has just added. The target side is not entered.
void repair_formulas(Definition& definition, std::vector<std::string>& fixes) {
    std::set<std::string> relation_columns;
    for (const auto& relation : definition.relations) {
        relation_columns.insert(lower_trimmed(relation.from_table) + "." +
                                lower_trimmed(relation.from_column));
    }
    for (auto& table : definition.tables) {
        std::set<std::string> names;
        for (const auto& column : table.columns) {
            names.insert(lower_trimmed(column.name));
        }
        // Points into table.columns. The loop below changes formulas but neither adds, removes nor
        // renames columns, so both this pointer and `names` hold throughout.
        const auto* key = key_column(table);
        for (auto& column : table.columns) {
            // A formula of blanks becomes empty here and is passed over without a message.
            column.formula = std::string(text::trim(column.formula));
            if (column.formula.empty()) {
                continue;
            }
            const bool relation_column =
                relation_columns.count(lower_trimmed(table.name) + "." + lower_trimmed(column.name)) > 0;
            if (auto problem = formula_problem(table, key, names, column, relation_column);
                !problem.empty()) {
                fixes.push_back(std::move(problem));
                column.formula.clear();
            }
        }
    }
}

}  // namespace

// Strips "_id" from a column name and looks for a table with that name or with that singular:
// cliente_id gives "cliente", which is also singular_of("clientes"). Findings wait in `found`, so
// definition.relations does not change while it is being searched.
void add_foreign_key_relations(Definition& definition, std::vector<std::string>& added) {
    std::vector<RelationDef> found;
    for (const auto& table : definition.tables) {
        const auto* own_key = key_column(table);
        for (const auto& column : table.columns) {
            const auto name = lower_trimmed(column.name);
            // A table's own key, such as ventas_id in ventas, is not a reference, and a bare "_id"
            // leaves no name to look up.
            if (&column == own_key || name.size() <= 3 || name.compare(name.size() - 3, 3, "_id") != 0) {
                continue;
            }
            const auto pointed = name.substr(0, name.size() - 3);
            for (const auto& target : definition.tables) {
                const auto target_name = lower_trimmed(target.name);
                const auto* target_key = key_column(target);
                // A table is not linked to itself: empleado_id inside empleados finds no target
                // here.
                if (&target == &table || target_key == nullptr ||
                    (pointed != target_name && pointed != singular_of(target_name))) {
                    continue;
                }
                // Any relation from this column counts, whatever its target, so an explicit choice
                // is not given a second one.
                const bool exists = std::any_of(
                    definition.relations.begin(), definition.relations.end(), [&](const RelationDef& r) {
                        return lower_trimmed(r.from_table) == lower_trimmed(table.name) &&
                               lower_trimmed(r.from_column) == name;
                    });
                if (!exists) {
                    found.push_back({table.name, column.name, target.name, target_key->name});
                }
                // The first matching table in definition order settles the column, whether or not
                // a relation was added.
                break;
            }
        }
    }
    for (auto& relation : found) {
        // The text is taken before the relation is moved from.
        added.push_back(relation_text(relation));
        definition.relations.push_back(std::move(relation));
    }
}

// Messages are appended to whatever `fixes` already holds. Respelled relation names and trimmed
// formulas change without a message.
void repair_definition(Definition& definition, std::vector<std::string>& fixes) {
    repair_names(definition, fixes);
    repair_keys(definition, fixes);
    repair_relations(definition, fixes);
    repair_formulas(definition, fixes);
    repair_cycles(definition, fixes);
}

}  // namespace devserver
