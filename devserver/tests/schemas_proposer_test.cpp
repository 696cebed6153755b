// The rule-based schema assistant as pure functions: what it builds from Spanish
// requests, how it reworks a sent schema, the adjustments it reports, and that every
// formula it leaves is one the designer accepts on references and functions.
#include <algorithm>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "devserver/formula/formula_functions.h"
#include "devserver/formula/formula_nesting.h"
#include "devserver/schemas/definition_repair.h"
#include "devserver/schemas/proposer.h"

namespace devserver {
namespace {

using nlohmann::json;

// Runs the proposer and the repair step on plain values, without a server, and checks the schema,
// the fixes and the explanation that come out. Most tests call proposed(), which reports a
// ProposalFailure as a test failure, and then look into the result with table_of and column_of.
// The rules a finished schema must meet are gathered in expect_designer_accepts, which serves both
// newly built and repaired schemas. Tests of edits start from the schema in shop(). The test for
// unreadable requests calls propose_schema directly, because there a failure is the expected
// result.
std::set<std::string> table_names(const json& definition) {
    std::set<std::string> names;
    for (const auto& table : definition["tables"]) {
        names.insert(table["name"].get<std::string>());
    }
    return names;
}

// Returns a pointer into the definition passed in, so it's valid just as long as that JSON value
// lives unchanged. Names must match exactly, including case: "clientes" doesn't find "Clientes". A
// missing table gives null, which callers have to check before using the result.
const json* table_of(const json& definition, const std::string& name) {
    for (const auto& table : definition["tables"]) {
        if (table["name"] == name) {
            return &table;
        }
    }
    return nullptr;
}

// Works like table_of, one level down: a pointer into the given table, or null when no column has
// exactly this name.
const json* column_of(const json& table, const std::string& name) {
    for (const auto& column : table["columns"]) {
        if (column["name"] == name) {
            return &column;
        }
    }
    return nullptr;
}

// Converts the name to upper case before comparing it with catalogue names and aliases, so a
// formula may write a function in any case.
bool catalogue_knows(const std::string& name) {
    std::string upper = name;
    // The character goes through unsigned char because toupper is undefined for negative values,
    // which a plain char may hold for non-ASCII bytes.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return std::any_of(formula_functions().begin(), formula_functions().end(), [&](const FormulaFunction& f) {
        return f.name == upper || std::find(f.aliases.begin(), f.aliases.end(), upper) != f.aliases.end();
    });
}

// What the designer's formula rules demand of a whole definition, as far as names go:
// an integer "id" key per table, relations between existing columns into a key,
// foreign keys named "<singular>_id", and formulas only on plain columns, each one
// referencing other columns of its own table and calling catalogue functions only.
void expect_designer_accepts(const json& definition) {
    // Collects "table.column" for each foreign key first, so that the column loop further down can
    // refuse a formula on any of them.
    std::set<std::string> relation_columns;
    for (const auto& relation : definition["relations"]) {
        const auto* from = table_of(definition, relation["from_table"]);
        const auto* to = table_of(definition, relation["to_table"]);
        // A fatal check returns from this helper before the null pointer is used; the calling test
        // itself carries on with its next statement.
        ASSERT_NE(from, nullptr) << relation.dump();
        ASSERT_NE(to, nullptr) << relation.dump();
        EXPECT_NE(column_of(*from, relation["from_column"]), nullptr) << relation.dump();
        EXPECT_EQ(relation["to_column"], "id") << relation.dump();
        const std::string from_column = relation["from_column"];
        const std::string to_table = relation["to_table"];
        // Accepts three forms, as Spanish plurals drop either "s" or "es". From proveedores,
        // dropping two letters gives proveedor_id. From clientes that would give client_id, so the
        // last form, which drops one letter, is the one that accepts cliente_id.
        EXPECT_TRUE(from_column == to_table + "_id" ||
                    to_table.substr(0, to_table.size() - (to_table.ends_with("es") ? 2 : 1)) + "_id" ==
                        from_column ||
                    to_table.substr(0, to_table.size() - 1) + "_id" == from_column)
            << relation.dump();
        relation_columns.insert(relation["from_table"].get<std::string>() + "." + from_column);
    }
    // Captures the column name between braces; the pattern after it captures a function name that
    // is followed by an opening parenthesis, with or without spaces between.
    const std::regex reference(R"(\{([^}]*)\})");
    const std::regex call(R"(([A-Za-z_][A-Za-z0-9_.]*)\s*\()");
    for (const auto& table : definition["tables"]) {
        const std::string name = table["name"];
        const auto* id = column_of(table, "id");
        ASSERT_NE(id, nullptr) << name;
        EXPECT_EQ((*id)["type"], "integer") << name;
        std::set<std::string> seen;
        for (const auto& column : table["columns"]) {
            const std::string column_name = column["name"];
            // insert() reports false in second when the name was already there, which is how a
            // repeated column shows.
            EXPECT_TRUE(seen.insert(column_name).second) << name << "." << column_name << " twice";
            EXPECT_TRUE(column["type"] == "string" || column["type"] == "integer" ||
                        column["type"] == "decimal");
            if (!column.contains("formula")) {
                continue;
            }
            const std::string formula = column["formula"];
            EXPECT_NE(column_name, "id") << formula;
            EXPECT_EQ(relation_columns.count(name + "." + column_name), 0u) << formula;
            // Text literals are emptied first, so braces or parentheses inside them don't count:
            // CONCAT({nombre}, " {sin columna}") becomes CONCAT({nombre}, "") and has one
            // reference. The result needs a variable of its own because the regex iterators below
            // point into it.
            std::string without_texts = std::regex_replace(formula, std::regex(R"("[^"]*")"), "\"\"");
            int references = 0;
            for (std::sregex_iterator it(without_texts.begin(), without_texts.end(), reference), end;
                 it != end; ++it) {
                ++references;
                const auto target = (*it)[1].str();
                EXPECT_NE(target, column_name) << formula;
                EXPECT_NE(column_of(table, target), nullptr) << name << ": " << formula;
            }
            // A formula must use at least one column, so a plain constant such as 2*3 isn't
            // accepted.
            EXPECT_GT(references, 0) << formula;
            for (std::sregex_iterator it(without_texts.begin(), without_texts.end(), call), end; it != end;
                 ++it) {
                // An opening parenthesis that merely groups terms has no name before it, so the
                // pattern doesn't take it for a call.
                EXPECT_TRUE(catalogue_knows((*it)[1].str())) << formula;
            }
            // Arithmetic results go into numeric columns; IF with texts into text ones.
            const bool arithmetic =
                formula.find_first_of("*+/") != std::string::npos && formula.find('"') == std::string::npos;
            // For example {cantidad}*{precio} has to sit in a decimal column. A formula that
            // contains a quoted text is exempt, since its result may be text.
            if (arithmetic) {
                EXPECT_EQ(column["type"], "decimal") << formula;
            }
        }
    }
}

// Leaving out the second argument passes JSON null, which stands for a request without an existing
// schema.
Proposal proposed(const std::string& request, const json& current = nullptr) {
    auto outcome = propose_schema(request, current);
    if (const auto* failure = std::get_if<ProposalFailure>(&outcome)) {
        // ADD_FAILURE marks the test as failed without leaving it, and works in a function that
        // returns a value. The request is part of the message, so the case can be told apart.
        ADD_FAILURE() << request << ": " << failure->message;
        return {};
    }
    return std::get<Proposal>(outcome);
}

TEST(SchemaProposer, BuildsTheBusinessTablesARequestNames) {
    struct Case {
        std::string request;
        std::set<std::string> tables;
    };
    // The expected sets hold the tables a request names and those that come along with them:
    // inventario brings productos, and pedidos brings clientes and productos. Some cases also
    // check the reading of words, with capitals in INVENTARIO and with artículos leading to
    // productos.
    const std::vector<Case> cases{
        {"Quiero registrar las ventas de mis productos a clientes", {"ventas", "productos", "clientes"}},
        // A sale cannot be recorded without its customer and product.
        {"ventas", {"ventas", "productos", "clientes"}},
        {"Necesito llevar el INVENTARIO", {"inventario", "productos"}},
        {"empleados y nómina", {"empleados"}},
        {"Facturación a mis Clientes", {"facturas", "clientes"}},
        {"pedidos, facturas y proveedores", {"pedidos", "facturas", "proveedores", "clientes", "productos"}},
        {"un catálogo de artículos con sus proveedores", {"productos", "proveedores"}},
        {"Una tabla de sucursales", {"sucursales"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto proposal = proposed(c.request);
        EXPECT_EQ(table_names(proposal.definition), c.tables);
        expect_designer_accepts(proposal.definition);
        // A schema built from scratch should meet the rules already, so the repair step must have
        // nothing to report.
        EXPECT_TRUE(proposal.fixes.empty()) << json(proposal.fixes).dump();
        EXPECT_GE(proposal.explanation.size(), 3u);
    }
}

TEST(SchemaProposer, LinksForeignKeysToTheTablesInTheSchemaOnly) {
    struct Case {
        std::string request;
        std::set<std::string> relations;  // "from.column->to.column"
    };
    // The same table gets different links depending on its company: productos alone has no
    // relation, but together with proveedores it gains proveedor_id. An employee link appears on
    // ventas when the request mentions empleado.
    const std::vector<Case> cases{
        {"ventas", {"ventas.cliente_id->clientes.id", "ventas.producto_id->productos.id"}},
        {"ventas de productos por empleado",
         {"ventas.cliente_id->clientes.id", "ventas.producto_id->productos.id",
          "ventas.empleado_id->empleados.id"}},
        {"productos", {}},
        {"productos y proveedores", {"productos.proveedor_id->proveedores.id"}},
        {"facturas de pedidos",
         {"facturas.cliente_id->clientes.id", "facturas.pedido_id->pedidos.id",
          "pedidos.cliente_id->clientes.id", "pedidos.producto_id->productos.id"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto proposal = proposed(c.request);
        // Each relation is flattened to one string, so comparing the sets reports extra links as
        // well as missing ones, whatever their order.
        std::set<std::string> relations;
        for (const auto& r : proposal.definition["relations"]) {
            relations.insert(r["from_table"].get<std::string>() + "." + r["from_column"].get<std::string>() +
                             "->" + r["to_table"].get<std::string>() + "." +
                             r["to_column"].get<std::string>());
        }
        EXPECT_EQ(relations, c.relations);
        // A foreign key without its table is left out rather than left dangling.
        for (const auto& table : proposal.definition["tables"]) {
            for (const auto& column : table["columns"]) {
                const std::string name = column["name"];
                if (name.ends_with("_id")) {
                    // Matches on the text up to the arrow, so "ventas.cliente_id->" is enough and
                    // the target table doesn't matter here.
                    EXPECT_TRUE(std::any_of(relations.begin(), relations.end(), [&](const std::string& r) {
                        return r.starts_with(table["name"].get<std::string>() + "." + name + "->");
                    })) << name;
                }
            }
        }
    }
}

TEST(SchemaProposer, ComputesTotalsWithFormulas) {
    const auto proposal = proposed("ventas");
    const auto* ventas = table_of(proposal.definition, "ventas");
    ASSERT_NE(ventas, nullptr);
    const auto* total = column_of(*ventas, "total");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ((*total)["type"], "decimal");
    const std::string formula = (*total)["formula"];
    // Searched for as a part of the formula, which leaves room for the product to be wrapped in a
    // function or extended.
    EXPECT_NE(formula.find("{cantidad}*{precio_unitario}"), std::string::npos) << formula;
}

// The schema that edits are applied to. Clientes has a capital letter while the requests write
// "clientes", so finding it takes a match without regard to case, and the sent spelling must
// survive. The importe formula depends on cantidad and precio, and one relation joins the two
// tables; removing a column or a table therefore has an effect elsewhere.
json shop() {
    return {
        {"tables",
         {{{"name", "Clientes"},
           {"columns", {{{"name", "id"}, {"type", "integer"}}, {{"name", "nombre"}, {"type", "string"}}}}},
          {{"name", "ventas"},
           {"columns",
            {{{"name", "id"}, {"type", "integer"}},
             {{"name", "cliente_id"}, {"type", "integer"}},
             {{"name", "cantidad"}, {"type", "integer"}},
             {{"name", "precio"}, {"type", "decimal"}},
             {{"name", "importe"}, {"type", "decimal"}, {"formula", "{cantidad}*{precio}"}}}}}}},
        {"relations",
         {{{"from_table", "ventas"},
           {"from_column", "cliente_id"},
           {"to_table", "Clientes"},
           {"to_column", "id"}}}}};
}

TEST(SchemaProposer, ReworksASentSchemaAndKeepsTheRestAsSent) {
    struct Case {
        std::string request;
        std::set<std::string> tables;
        std::string table;                                         // whose columns are checked
        std::vector<std::pair<std::string, std::string>> columns;  // name, type in order
    };
    // Each case checks the full set of tables and then one table's columns in order, so new
    // columns must come last and untouched ones keep their place. Types of added columns follow
    // from their names: saldo becomes decimal, telefono a string. Removing clientes leaves the
    // cliente_id column in ventas, and removing precio leaves importe. The last two cases carry
    // two edits in one request.
    const std::vector<Case> cases{
        {"agrega una tabla de proveedores",
         {"Clientes", "ventas", "proveedores"},
         "Clientes",
         {{"id", "integer"}, {"nombre", "string"}}},
        {"Agrega la columna email a clientes",
         {"Clientes", "ventas"},
         "Clientes",
         {{"id", "integer"}, {"nombre", "string"}, {"email", "string"}}},
        {"añade las columnas telefono, ciudad y saldo a la tabla Clientes",
         {"Clientes", "ventas"},
         "Clientes",
         {{"id", "integer"},
          {"nombre", "string"},
          {"telefono", "string"},
          {"ciudad", "string"},
          {"saldo", "decimal"}}},
        {"quita la columna precio de ventas",
         {"Clientes", "ventas"},
         "ventas",
         {{"id", "integer"}, {"cliente_id", "integer"}, {"cantidad", "integer"}, {"importe", "decimal"}}},
        {"quita la tabla clientes",
         {"ventas"},
         "ventas",
         {{"id", "integer"},
          {"cliente_id", "integer"},
          {"cantidad", "integer"},
          {"precio", "decimal"},
          {"importe", "decimal"}}},
        {"agrega una tabla de proveedores y la columna email a clientes",
         {"Clientes", "ventas", "proveedores"},
         "Clientes",
         {{"id", "integer"}, {"nombre", "string"}, {"email", "string"}}},
        {"agrega la columna email a clientes y quita la tabla ventas",
         {"Clientes"},
         "Clientes",
         {{"id", "integer"}, {"nombre", "string"}, {"email", "string"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // shop() builds a new value for each case, so no edit carries over into the next one.
        const auto proposal = proposed(c.request, shop());
        EXPECT_EQ(table_names(proposal.definition), c.tables);
        const auto* table = table_of(proposal.definition, c.table);
        ASSERT_NE(table, nullptr);
        std::vector<std::pair<std::string, std::string>> columns;
        for (const auto& column : (*table)["columns"]) {
            // Kept as a vector and not a set, because the order of the columns is part of what is
            // compared.
            columns.emplace_back(column["name"], column["type"]);
        }
        EXPECT_EQ(columns, c.columns);
        EXPECT_GE(proposal.explanation.size(), 3u);
    }
}

TEST(SchemaProposer, DropsWhatARemovedPartLeavesBehind) {
    // The relation of a removed table goes with it; a formula over a removed column too.
    auto without_clients = proposed("quita la tabla clientes", shop());
    EXPECT_EQ(without_clients.definition["relations"], json::array());
    const auto* ventas = table_of(without_clients.definition, "ventas");
    ASSERT_NE(ventas, nullptr);
    // Both columns the formula uses are still in ventas, so removing the other table must not
    // touch it.
    EXPECT_EQ((*column_of(*ventas, "importe")).value("formula", ""), "{cantidad}*{precio}");

    auto without_price = proposed("quita la columna precio de ventas", shop());
    // The pointer is set again because the earlier one leads into the first proposal's definition.
    ventas = table_of(without_price.definition, "ventas");
    ASSERT_NE(ventas, nullptr);
    // The column itself stays and loses just its formula, as {precio} no longer refers to
    // anything.
    EXPECT_FALSE(column_of(*ventas, "importe")->contains("formula"));
    ASSERT_EQ(without_price.fixes.size(), 1u);
    EXPECT_NE(without_price.fixes[0].find("{precio}"), std::string::npos) << without_price.fixes[0];
}

TEST(SchemaProposer, LinksAnAddedForeignKeyAsPartOfTheChange) {
    auto current = shop();
    // Index 1 in ventas is cliente_id. It's removed so that the request can add it back, and the
    // relations are cleared because the old one would refer to a column that is gone.
    current["tables"][1]["columns"].erase(1);
    current["relations"] = json::array();
    const auto proposal = proposed("agrega la columna cliente_id a ventas", current);
    // The request names no target table: the link follows from the column name cliente_id, and it
    // points to "Clientes" in the spelling that was sent.
    EXPECT_EQ(proposal.definition["relations"], json::array({{{"from_table", "ventas"},
                                                              {"from_column", "cliente_id"},
                                                              {"to_table", "Clientes"},
                                                              {"to_column", "id"}}}));
    // The new link belongs to the requested change, so it's told in the explanation and not listed
    // as a fix. A sent foreign key that lacks its relation is treated differently and does count
    // as a fix.
    EXPECT_TRUE(proposal.fixes.empty()) << json(proposal.fixes).dump();
    std::string explanation;
    // The pieces are joined before searching, so the expected sentence is found even if it's split
    // between two of them.
    for (const auto& piece : proposal.explanation) {
        explanation += piece;
    }
    EXPECT_NE(explanation.find("Relacioné ventas.cliente_id → Clientes.id"), std::string::npos)
        << explanation;
}

TEST(SchemaProposer, AdjustsASentSchemaTheDesignerWouldRefuse) {
    struct Case {
        std::string name;
        json definition;
        std::string fix_mentions;  // a piece of the one fix expected
    };
    const auto table = [](const std::string& name, json columns) {
        return json{{"name", name}, {"columns", std::move(columns)}};
    };
    // Each definition breaks one rule, so exactly one fix is expected. Columns that differ just in
    // case count as repeated, which is why texto becomes texto_2 beside Texto. In the circle, b
    // uses c, c uses a and a uses b; the message starts at a although b is listed first, and
    // dropping a's formula is enough to free the other two. Most cases leave out "relations"
    // altogether, so a sent schema without that key must be accepted.
    const std::vector<Case> cases{
        {"missing key",
         {{"tables", {table("notas", {{{"name", "texto"}, {"type", "string"}}})}}},
         "no tenía clave"},
        {"text id", {{"tables", {table("notas", {{{"name", "id"}, {"type", "string"}}})}}}, "pasó a integer"},
        {"repeated column",
         {{"tables",
           {table("notas", {{{"name", "id"}, {"type", "integer"}},
                            {{"name", "Texto"}, {"type", "string"}},
                            {{"name", "texto"}, {"type", "string"}}})}}},
         "texto_2"},
        {"reserved name",
         {{"tables", {table("Users", {{{"name", "id"}, {"type", "integer"}}})}}},
         "reservado"},
        {"unknown type",
         {{"tables",
           {table("notas", {{{"name", "id"}, {"type", "integer"}}, {{"name", "peso"}, {"type", "float"}}})}}},
         "ahora es decimal"},
        {"formula on the key",
         {{"tables",
           {table("notas", {{{"name", "id"}, {"type", "integer"}, {"formula", "{peso}+1"}},
                            {{"name", "peso"}, {"type", "decimal"}}})}}},
         "se numera sola"},
        {"formula over a missing column",
         {{"tables",
           {table("notas", {{{"name", "id"}, {"type", "integer"}},
                            {{"name", "peso"}, {"type", "decimal"}, {"formula", "{masa}*2"}}})}}},
         "{masa}"},
        {"unknown function",
         {{"tables",
           {table("notas", {{{"name", "id"}, {"type", "integer"}},
                            {{"name", "a"}, {"type", "decimal"}},
                            {{"name", "b"}, {"type", "decimal"}, {"formula", "VLOOKUP({a}, 2)"}}})}}},
         "VLOOKUP"},
        {"formulas in a circle",
         {{"tables",
           {table("notas", {{{"name", "id"}, {"type", "integer"}},
                            {{"name", "b"}, {"type", "decimal"}, {"formula", "{c}+1"}},
                            {{"name", "a"}, {"type", "decimal"}, {"formula", "{b}*2"}},
                            {{"name", "c"}, {"type", "decimal"}, {"formula", "{a}*3"}}})}}},
         "(a -> b -> c -> a): se quitó la de \"a\""},
        {"formula nested past the limit",
         {{"tables",
           {table("notas", {{{"name", "id"}, {"type", "integer"}},
                            {{"name", "a"}, {"type", "decimal"}},
                            {{"name", "b"},
                             {"type", "decimal"},
                             {"formula", std::string(12000, '(') + "{a}" + std::string(12000, ')')}}})}}},
         "Se quitó la fórmula de \"notas.b\": " + formula_nesting_message()},
        {"relation to nowhere",
         {{"tables", {table("notas", {{{"name", "id"}, {"type", "integer"}}})}},
          {"relations",
           {{{"from_table", "notas"},
             {"from_column", "autor_id"},
             {"to_table", "autores"},
             {"to_column", "id"}}}}},
         "autor_id"},
        {"foreign key without its relation",
         {{"tables",
           {table("autores", {{{"name", "id"}, {"type", "integer"}}}),
            table("notas",
                  {{{"name", "id"}, {"type", "integer"}}, {{"name", "autor_id"}, {"type", "integer"}}})}}},
         "notas.autor_id → autores.id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A request with no edit in it leaves only the adjustments.
        const auto proposal = proposed("revísalo por favor", c.definition);
        // Fatal, because the lines below read fixes[0], which doesn't exist in an empty list.
        ASSERT_EQ(proposal.fixes.size(), 1u) << json(proposal.fixes).dump();
        EXPECT_NE(proposal.fixes[0].find(c.fix_mentions), std::string::npos) << proposal.fixes[0];
        // The fix has to leave a schema that meets the rules as a whole, not merely mention the
        // problem.
        expect_designer_accepts(proposal.definition);
        // The adjustments are part of the explanation too.
        std::string explanation;
        for (const auto& piece : proposal.explanation) {
            explanation += piece;
        }
        EXPECT_NE(explanation.find(proposal.fixes[0]), std::string::npos);
    }
}

TEST(SchemaProposer, FindsTheCircleAtTheEndOfALongChainOfFormulas) {
    // c00000 uses c00001, which uses c00002... and the last two use each other.
    constexpr int kColumns = 100000;
    // Pads to six digits, so 0 becomes c000000 and 99998 becomes c099998. With equal lengths,
    // alphabetical order is the same as numeric order.
    const auto name = [](int n) {
        std::string digits = std::to_string(n);
        return "c" + std::string(6 - digits.size(), '0') + digits;
    };
    // Built as a Definition and passed straight to repair_definition, which changes it in place
    // and appends a message for each adjustment to fixes.
    Definition definition;
    definition.tables.push_back({"cadena", {{"id", "integer", ""}}});
    auto& columns = definition.tables[0].columns;
    for (int n = 0; n < kColumns; ++n) {
        // Each column uses the next one. The last, 99999, has no next and uses 99998 instead,
        // which closes a circle of two at the end. A search that calls itself for each link would
        // go about 100000 calls deep before reaching it.
        const int used = n + 1 < kColumns ? n + 1 : n - 1;
        columns.push_back({name(n), "decimal", "{" + name(used) + "}+1"});
    }
    std::vector<std::string> fixes;
    repair_definition(definition, fixes);
    const auto last = name(kColumns - 2);
    const auto closing = name(kColumns - 1);
    // Comparing the whole list proves there is one fix, and that its message names just the two
    // columns in the circle and not the long chain that leads to them.
    ASSERT_EQ(fixes,
              std::vector<std::string>{"Las fórmulas de \"cadena\" formaban un ciclo (" + last + " -> " +
                                       closing + " -> " + last + "): se quitó la de \"" + last + "\"."});
    EXPECT_EQ(definition.tables[0].column(last)->formula, "");
    // One removed formula breaks the circle, so the other column keeps its own, which still refers
    // to c099998.
    EXPECT_EQ(definition.tables[0].column(closing)->formula, "{" + last + "}+1");
}

TEST(SchemaProposer, KeepsFormulasWhoseBracesAreInsideTexts) {
    const json definition = {{"tables",
                              {{{"name", "notas"},
                                {"columns",
                                 {{{"name", "id"}, {"type", "integer"}},
                                  {{"name", "nombre"}, {"type", "string"}},
                                  {{"name", "etiqueta"},
                                   {"type", "string"},
                                   {"formula", "CONCAT({nombre}, \" {sin columna}\")"}}}}}}}};
    // The text " {sin columna}" looks like a reference to a column that doesn't exist. If the
    // repair step read braces inside quotes, it would drop this formula and report a fix.
    const auto proposal = proposed("revisa", definition);
    EXPECT_TRUE(proposal.fixes.empty()) << json(proposal.fixes).dump();
    // The formula must come back character for character, including the space at the start of the
    // quoted text.
    EXPECT_EQ(proposal.definition["tables"][0]["columns"][2].value("formula", ""),
              "CONCAT({nombre}, \" {sin columna}\")");
}

TEST(SchemaProposer, FailsWithGuidanceOnARequestItCannotRead) {
    // The first two requests name no table or edit. The third is a readable edit, but without a
    // sent schema there is nothing to remove, so it fails in the same way.
    for (const std::string request : {"hola, ¿qué tal?", "algo bonito", "quita la tabla ventas"}) {
        SCOPED_TRACE(request);
        const auto outcome = propose_schema(request, nullptr);
        const auto* failure = std::get_if<ProposalFailure>(&outcome);
        ASSERT_NE(failure, nullptr);
        // The failure message has to help the user on, so it must list examples of tables that can
        // be asked for.
        EXPECT_NE(failure->message.find("ventas, clientes, productos"), std::string::npos)
            << failure->message;
    }
}

}  // namespace
}  // namespace devserver
