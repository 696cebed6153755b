/*
 * Turns a Spanish request into a schema definition by fixed rules. propose_schema reads the
 * current definition, cuts the request into clauses and hands each in turn to one Builder, which
 * edits its own copy of the definition and logs what it did. Only when every clause has been
 * applied are foreign keys linked and the definition repaired, because both steps need the final
 * set of tables. The explanation is written last, from the repaired definition together with the
 * Builder's logs, so it lists tables and columns as they ended up.
 */
#include "devserver/schemas/proposer.h"

#include <algorithm>
#include <set>

#include "devserver/common/text.h"
#include "devserver/schemas/definition_repair.h"
#include "devserver/schemas/definition_text.h"
#include "devserver/schemas/proposal_rules.h"

namespace devserver {

namespace {

using Words = std::vector<std::string>;

const char* const kNotUnderstood =
    "No entendí qué esquema necesitas. Puedo proponer tablas de ventas, clientes, productos, inventario, "
    "empleados, pedidos, facturas y proveedores; por ejemplo: \"Quiero registrar las ventas de mis productos "
    "a "
    "mis clientes\". Si ya tienes un esquema, también puedo cambiarlo: \"agrega una tabla de proveedores\", "
    "\"agrega la columna email a clientes\" o \"quita la tabla facturas\".";

// "a, b y c".
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first-item test comes before the last-item test, so a single item gets no " y " in
        // front. Three items give "ventas, clientes y productos".
        out += i == 0 ? "" : i + 1 == items.size() ? " y " : ", ";
        out += items[i];
    }
    return out;
}

std::string listed(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : separator) + items[i];
    }
    return out;
}

bool is_column_word(std::string_view word) {
    return word == "columna" || word == "columnas" || word == "campo" || word == "campos";
}

// The table of the definition a request word names: its name or its singular, without
// accents or case.
TableDef* table_named_by(Definition& definition, const std::string& word) {
    // The first match in definition order wins. The pointer leads into definition.tables, so
    // adding or erasing a table makes it stale; callers use it before changing that vector.
    for (auto& table : definition.tables) {
        const auto name = text::fold(text::trim(table.name));
        if (name == word || singular_of(name) == singular_of(word)) {
            return &table;
        }
    }
    return nullptr;
}

// Splits a request into clauses, each one order: at a separator or a connector ("y",
// "luego"...) only when a verb follows, so "las columnas email, telefono y ciudad"
// stays one clause.
std::vector<Words> clauses_of(const Words& words) {
    static const std::set<std::string, std::less<>> kConnectors{",",       "y",       "e",      "luego",
                                                                "despues", "tambien", "ademas", "pero"};
    // Starting with one clause keeps back() valid from the first word. An empty request therefore
    // yields one empty clause, which Builder::apply turns into no change.
    std::vector<Words> clauses(1);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A connector that splits is dropped, while one that doesn't stays in the clause, because
        // column_edit needs "y" and "," to tell column names apart. "agrega clientes y quita
        // facturas" becomes [agrega clientes] and [quita facturas].
        if (kConnectors.count(words[i]) > 0 && i + 1 < words.size() &&
            (is_add_verb(words[i + 1]) || is_remove_verb(words[i + 1]))) {
            clauses.emplace_back();
            continue;
        }
        clauses.back().push_back(words[i]);
    }
    return clauses;
}

class Builder {
public:
    explicit Builder(Definition definition) : definition_(std::move(definition)) {}

    // One removal verb anywhere makes the whole clause a removal, which works because clauses_of
    // starts a new clause at a connector followed by a verb. A column word takes precedence over
    // table handling, so "quita la columna email de clientes" drops a column and leaves the table.
    void apply(const Words& clause) {
        const bool removing =
            std::any_of(clause.begin(), clause.end(), [](const auto& w) { return is_remove_verb(w); });
        const auto column_word =
            std::find_if(clause.begin(), clause.end(), [](const auto& w) { return is_column_word(w); });
        if (column_word != clause.end()) {
            // "agrega una tabla de facturas y la columna email a clientes": the tables
            // named before the columns are added first.
            const Words before(clause.begin(), column_word);
            // Without "tabla" before the column word, the earlier words create nothing. Tables
            // have to be added first so that column_edit can find them as the owner of the new
            // columns.
            if (!removing && std::any_of(before.begin(), before.end(),
                                         [](const auto& w) { return w == "tabla" || w == "tablas"; })) {
                add_tables(before);
            }
            column_edit(Words(column_word + 1, clause.end()), removing);
        } else if (removing) {
            remove_tables(clause);
        } else {
            add_tables(clause);
        }
    }

    Definition& definition() { return definition_; }
    const std::vector<std::string>& changes() const { return changes_; }
    const std::vector<std::string>& added_tables() const { return added_tables_; }
    // "table.column", lower case, of the columns the request added.
    const std::set<std::string>& added_columns() const { return added_columns_; }
    void note(std::string change) { changes_.push_back(std::move(change)); }
    const std::vector<std::string>& topics() const { return topics_; }
    const std::vector<std::string>& purposes() const { return purposes_; }

private:
    void add_tables(const Words& clause) {
        // A set, so "venta" and "ventas" in one clause ask for the same blueprint once. Its order
        // is by address and carries no meaning; the loops below walk blueprints() instead.
        std::set<const Blueprint*> wanted;
        for (const auto& word : clause) {
            if (const auto* blueprint = blueprint_for_word(word)) {
                wanted.insert(blueprint);
                // Topics keep the order of mention without duplicates. They are recorded even if
                // the table already exists, and tables pulled in through needs are left out.
                if (std::find(topics_.begin(), topics_.end(), blueprint->table) == topics_.end()) {
                    topics_.push_back(blueprint->table);
                }
            }
        }
        // What the named tables cannot do without comes along.
        for (const auto& blueprint : blueprints()) {
            // This is a single pass, so the needs of a table inserted here are followed only if
            // that table comes later in the list. A null for an unknown name would do no harm,
            // since the next loop only looks up addresses of real blueprints.
            if (wanted.count(&blueprint) > 0) {
                for (const auto& need : blueprint.needs) {
                    wanted.insert(blueprint_for_table(need));
                }
            }
        }
        // Blueprint order puts master tables first. add_blueprint drops foreign keys whose target
        // is not placed yet, so another order would lose columns.
        for (const auto& blueprint : blueprints()) {
            if (wanted.count(&blueprint) > 0) {
                add_blueprint(blueprint);
            }
        }
        add_named_table(clause);
    }

    void add_blueprint(const Blueprint& blueprint) {
        // A table that is already there is left untouched, custom columns included, and is not
        // reported as added.
        if (table_named_by(definition_, blueprint.table) != nullptr) {
            return;
        }
        TableDef table{blueprint.table, {}};
        for (const auto& column : blueprint.columns) {
            // An optional foreign key is left out when its target table is absent, so the new
            // table does not start with a column that points nowhere.
            if (!column.refers_to.empty() && table_named_by(definition_, column.refers_to) == nullptr) {
                continue;
            }
            table.columns.push_back({column.name, column.type, column.formula});
        }
        definition_.tables.push_back(std::move(table));
        // added_tables_ and purposes_ grow together, here and in add_named_table. explain pairs
        // them by index, so a push to one without the other would attach descriptions to the wrong
        // tables.
        added_tables_.push_back(blueprint.table);
        purposes_.push_back(blueprint.purpose);
    }

    // "una tabla de sucursales", "la tabla llamada sucursales": a table the assistant
    // has no plan for gets a key, a name and a description.
    void add_named_table(const Words& clause) {
        for (std::size_t i = 0; i < clause.size(); ++i) {
            if (clause[i] != "tabla" && clause[i] != "tablas") {
                continue;
            }
            auto j = i + 1;
            // Skips the words between "tabla" and the name: in "una tabla de sucursales", j passes
            // "de" and stops at "sucursales". Only that one word becomes the name.
            while (j < clause.size() && is_filler(clause[j])) {
                ++j;
            }
            // Words with a blueprint were handled by add_tables just before, and known tables must
            // not be duplicated. A verb here means that no name followed "tabla".
            if (j >= clause.size() || blueprint_for_word(clause[j]) != nullptr ||
                table_named_by(definition_, clause[j]) != nullptr || is_add_verb(clause[j]) ||
                is_remove_verb(clause[j])) {
                continue;
            }
            definition_.tables.push_back(
                {clause[j],
                 {{"id", "integer", ""}, {"nombre", "string", ""}, {"descripcion", "string", ""}}});
            added_tables_.push_back(clause[j]);
            purposes_.push_back(
                "Una tabla básica con clave, nombre y descripción; agrégale las columnas que necesites.");
        }
    }

    void remove_tables(const Words& clause) {
        for (const auto& word : clause) {
            auto* table = table_named_by(definition_, word);
            // Words that name no table are passed over without a log entry, so the verb and
            // articles of the clause need no special handling.
            if (table == nullptr || is_filler(word)) {
                continue;
            }
            // The name is copied because erasing the table invalidates the pointer, and the
            // message below still needs it.
            const auto name = table->name;
            const auto before = definition_.relations.size();
            // Relations go in both directions, whether the table is their source or their target;
            // otherwise they would refer to a table that is gone.
            std::erase_if(definition_.relations, [&](const RelationDef& r) {
                return lower_trimmed(r.from_table) == lower_trimmed(name) ||
                       lower_trimmed(r.to_table) == lower_trimmed(name);
            });
            const auto dropped = before - definition_.relations.size();
            // Compares addresses rather than names, so just the matched table is erased even if
            // another has the same name.
            std::erase_if(definition_.tables, [&](const TableDef& t) { return &t == table; });
            changes_.push_back("Quité la tabla " + name +
                               (dropped > 0 ? " y sus " + std::to_string(dropped) + " relaciones" : "") +
                               ".");
        }
    }

    // The words after "columna": names, then the table they belong to, named last.
    void column_edit(const Words& rest, bool removing) {
        std::size_t table_at = rest.size();
        TableDef* table = nullptr;
        // Scans backwards because the table is named last. In "email y telefono a clientes" the
        // match is at index 4, and the words before it are left as column names.
        for (std::size_t i = rest.size(); i-- > 0;) {
            if (is_filler(rest[i])) {
                continue;
            }
            if (auto* named = table_named_by(definition_, rest[i])) {
                table = named;
                table_at = i;
                break;
            }
        }
        // With a single table in the definition, the request need not name it. table_at then stays
        // at the end, so all the words are read as column names.
        if (table == nullptr && definition_.tables.size() == 1) {
            table = &definition_.tables.front();
        }
        std::vector<std::string> names;
        std::string name;
        for (std::size_t i = 0; i < table_at; ++i) {
            const auto& word = rest[i];
            if (word == "y" || word == "e" || word == ",") {
                if (!name.empty()) {
                    names.push_back(std::move(name));
                    // A moved-from string has an unspecified value; clearing it makes sure the
                    // next name starts empty.
                    name.clear();
                }
                continue;
            }
            // Fillers are dropped only at the start of a name. Inside one they are kept, so "fecha
            // de entrega" becomes "fecha_de_entrega".
            if (name.empty() && is_filler(word)) {
                continue;
            }
            name += (name.empty() ? "" : "_") + word;
        }
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
        // Connecting words before the table name ("email a clientes") are not part of it.
        for (auto& n : names) {
            static const std::set<std::string, std::less<>> kTrailing{
                "a", "al", "en", "para", "de", "del", "la", "las", "el", "los", "tabla"};
            // Cuts one trailing word per turn: "email_a_la" becomes "email_a", then "email". A
            // name without an underscore ends the loop, so the first word is never cut.
            while (true) {
                const auto cut = n.rfind('_');
                if (cut == std::string::npos || kTrailing.count(n.substr(cut + 1)) == 0) {
                    break;
                }
                n.erase(cut);
            }
        }
        std::erase_if(names, [](const std::string& n) { return n.empty() || is_filler(n); });
        if (table == nullptr || names.empty()) {
            changes_.push_back(
                std::string("No encontré a qué tabla ") + (removing ? "quitar" : "agregar") +
                " la columna; nombra la tabla, por ejemplo \"agrega la columna email a clientes\".");
            return;
        }
        // The table pointer stays valid through this loop, since adding or removing a column does
        // not touch the vector of tables.
        for (const auto& column : names) {
            removing ? remove_column(*table, column) : add_column(*table, column);
        }
    }

    void add_column(TableDef& table, const std::string& name) {
        if (table.column(name) != nullptr) {
            changes_.push_back("La columna " + name + " ya estaba en " + table.name + ".");
            return;
        }
        const auto type = column_type_for(name);
        table.columns.push_back({name, type, ""});
        // The key has the same "table.column" form as the left side of a link text. propose_schema
        // looks it up there to tell a requested relation from an adjustment.
        added_columns_.insert(lower_trimmed(table.name) + "." + lower_trimmed(name));
        changes_.push_back("Agregué la columna " + name + " (" + type + ") a " + table.name + ".");
    }

    void remove_column(TableDef& table, const std::string& name) {
        const auto* column = table.column(name);
        if (column == nullptr) {
            changes_.push_back("La tabla " + table.name + " no tiene la columna " + name + ".");
            return;
        }
        // Copied before the erase, which moves or destroys the element that column points to. It
        // also lets the message show the column's own spelling instead of the request's.
        const auto declared = column->name;
        // Both table and column must match at the same end of the relation, so a column of the
        // same name in another table keeps its relations.
        std::erase_if(definition_.relations, [&](const RelationDef& r) {
            return (lower_trimmed(r.from_table) == lower_trimmed(table.name) &&
                    lower_trimmed(r.from_column) == lower_trimmed(declared)) ||
                   (lower_trimmed(r.to_table) == lower_trimmed(table.name) &&
                    lower_trimmed(r.to_column) == lower_trimmed(declared));
        });
        std::erase_if(table.columns, [&](const ColumnDef& c) { return c.name == declared; });
        changes_.push_back("Quité la columna " + declared + " de " + table.name + ".");
    }

    Definition definition_;
    // Finished Spanish sentences in the order the edits happened; explain prints them when an
    // existing schema was reworked.
    std::vector<std::string> changes_;
    std::vector<std::string> added_tables_;
    std::set<std::string> added_columns_;
    std::vector<std::string> purposes_;
    std::vector<std::string> topics_;
};

std::string table_line(const Definition& definition, const TableDef& table, const std::string& purpose) {
    const auto* key = key_column(table);
    std::vector<std::string> columns;
    for (const auto& column : table.columns) {
        std::string text = column.name;
        // The key is recognised by address, so key_column must point into this table's own
        // columns. A column gets one mark at most: key first, then calculated, then the first
        // relation that starts from it.
        if (&column == key) {
            text += " (clave)";
        } else if (!column.formula.empty()) {
            text += " (calculada)";
        } else {
            for (const auto& r : definition.relations) {
                if (lower_trimmed(r.from_table) == lower_trimmed(table.name) &&
                    lower_trimmed(r.from_column) == lower_trimmed(column.name)) {
                    text += " (→ " + r.to_table + ")";
                    break;
                }
            }
        }
        columns.push_back(std::move(text));
    }
    return "• " + table.name + ": " + listed(columns, ", ") + "." + (purpose.empty() ? "" : " " + purpose) +
           "\n";
}

std::vector<std::string> explain(const Definition& definition, const Builder& built, bool reworked,
                                 const std::vector<std::string>& fixes) {
    std::vector<std::string> pieces;
    std::vector<std::string> names;
    for (const auto& table : definition.tables) {
        names.push_back(table.name);
    }
    if (reworked) {
        pieces.push_back(built.changes().empty() && built.added_tables().empty()
                             ? "No identifiqué cambios en tu pedido, así que dejé el esquema como estaba.\n\n"
                             : "Modifiqué tu esquema según lo que pediste.\n\n");
        for (const auto& change : built.changes()) {
            pieces.push_back("• " + change + "\n");
        }
        for (std::size_t i = 0; i < built.added_tables().size(); ++i) {
            // The lookup uses the final definition, so a table that was added and later removed by
            // the same request is left out.
            if (const auto* table = definition.table(built.added_tables()[i])) {
                // substr(4) drops the leading bullet, which is three bytes in UTF-8, plus its
                // space. Changing the prefix in table_line means changing this number.
                pieces.push_back("Agregué " + table_line(definition, *table, built.purposes()[i]).substr(4));
            }
        }
    } else {
        // Topics are empty when no blueprint word was recognised, for example with only
        // "sucursales"; the names of the resulting tables stand in for them.
        const auto& topics = built.topics().empty() ? names : built.topics();
        pieces.push_back("Armé un esquema para " + joined(topics) + " con " + std::to_string(names.size()) +
                         (names.size() == 1 ? " tabla: " : " tablas: ") + joined(names) + ".\n\n");
        for (std::size_t i = 0; i < built.added_tables().size(); ++i) {
            if (const auto* table = definition.table(built.added_tables()[i])) {
                pieces.push_back(table_line(definition, *table, built.purposes()[i]));
            }
        }
    }
    std::vector<std::string> relations;
    for (const auto& r : definition.relations) {
        relations.push_back(r.from_table + "." + r.from_column + " → " + r.to_table + "." + r.to_column);
    }
    pieces.push_back(relations.empty() ? "\nEl esquema queda con " + std::to_string(names.size()) +
                                             " tablas y sin relaciones.\n"
                                       : "\nRelaciones: " + listed(relations, "; ") + ".\n");
    std::vector<std::string> formulas;
    for (const auto& table : definition.tables) {
        for (const auto& column : table.columns) {
            if (!column.formula.empty()) {
                formulas.push_back(table.name + "." + column.name + " = " + column.formula);
            }
        }
    }
    if (!formulas.empty()) {
        pieces.push_back("Columnas calculadas: " + listed(formulas, "; ") + ".\n");
    }
    if (!fixes.empty()) {
        pieces.push_back("También hice estos ajustes: " + listed(fixes, " ") + "\n");
    }
    return pieces;
}

}  // namespace

ProposalOutcome propose_schema(std::string_view request, const nlohmann::json& current) {
    auto start = read_definition(current);
    // Must be read before start is moved into the Builder. It decides both the failure message and
    // the style of the explanation.
    const bool reworking = !start.tables.empty();
    Builder builder(std::move(start));
    for (const auto& clause : clauses_of(request_words(request))) {
        builder.apply(clause);
    }
    auto& definition = builder.definition();
    // Only a fresh start can fail as not understood. With an existing schema, an unreadable
    // request leaves the tables in place and explain says that nothing was changed.
    if (!reworking && definition.tables.empty()) {
        return ProposalFailure{kNotUnderstood};
    }
    // Relations of the tables and columns the request added are part of the plan; those
    // of the sent tables' own foreign keys are adjustments.
    std::vector<std::string> linked;
    std::vector<std::string> fixes;
    add_foreign_key_relations(definition, linked);
    const auto& added = builder.added_tables();
    for (const auto& text : linked) {
        // From "pedidos.cliente_id → clientes.id" this takes "pedidos.cliente_id", and the next
        // line takes "pedidos".
        const auto from = text.substr(0, text.find(" → "));
        const auto from_table = from.substr(0, from.find('.'));
        if (!reworking || std::find(added.begin(), added.end(), from_table) != added.end()) {
            continue;
        }
        // A link from a column the user asked for is logged as a change. A link found on a column
        // that was already there counts as an adjustment and is returned in fixes.
        if (builder.added_columns().count(lower_trimmed(from)) > 0) {
            builder.note("Relacioné " + text + ".");
        } else {
            fixes.push_back("Se agregó la relación " + text + ".");
        }
    }
    repair_definition(definition, fixes);
    // Reached when removals or the repair left no table, which calls for a different message from
    // a request that was not understood.
    if (definition.tables.empty()) {
        return ProposalFailure{
            "El esquema quedaría sin tablas. Pide al menos una tabla, por ejemplo \"agrega una "
            "tabla de clientes\"."};
    }
    // explain reads fixes, so it has to run before the return statement moves them into the
    // Proposal.
    auto explanation = explain(definition, builder, reworking, fixes);
    return Proposal{to_wire(definition), std::move(fixes), std::move(explanation)};
}

}  // namespace devserver
