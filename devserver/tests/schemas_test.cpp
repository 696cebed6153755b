// Schemas saved by the designer: the round trip of a record, its tenant, who may write,
// what a body must hold, the read-only generated schema, and the formula catalogue.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "test_server.h"

namespace devserver::testing {
namespace {

// Drives a test server over HTTP through a gtest fixture that holds the server, a client and one
// user's token. Each test starts from the same valid sales schema, alters a copy where needed,
// posts or puts it, and then mostly lists the schemas again to see what was really stored. Control
// calls prepare state, such as a second tenant or a generated status, before the requests that
// depend on it. The catalogue test stands apart: it reads one list of functions and checks it as a
// whole, using a helper that normalises names.
nlohmann::json sales_definition() {
    return {
        {"tables",
         {{{"name", "ventas"},
           {"columns",
            {{{"name", "id"}, {"type", "integer"}},
             {{"name", "cantidad"}, {"type", "integer"}},
             {{"name", "precio_unitario"}, {"type", "decimal"}},
             {{"name", "total"}, {"type", "decimal"}, {"formula", "{cantidad}*{precio_unitario}"}},
             {{"name", "cliente_id"}, {"type", "integer"}}}}},
          {{"name", "clientes"},
           {"columns", {{{"name", "id"}, {"type", "integer"}}, {{"name", "nombre"}, {"type", "string"}}}}}}},
        {"relations",
         {{{"from_table", "ventas"},
           {"from_column", "cliente_id"},
           {"to_table", "clientes"},
           {"to_column", "id"}}}}};
}

// The comparisons in the tests are exact, so the values are chosen to show small losses: 10.25 and
// 40.5 have exact binary forms and must come back equal, while the empty style object and empty
// edges array would differ from null or from a missing key.
nlohmann::json sales_layout() {
    return {{"nodes",
             {{{"id", "n1"},
               {"type", "table"},
               {"position", {{"x", 10.25}, {"y", 40.5}}},
               {"width", 240},
               {"height", 180},
               {"style", nlohmann::json::object()},
               {"data", {{"label", "ventas"}}}}}},
            {"edges", nlohmann::json::array()}};
}

// The default name doubles as a marker: tests that expect a refused write check that the stored
// schema is still called "Ventas 2025".
nlohmann::json schema_body(const std::string& name = "Ventas 2025") {
    return {{"name", name}, {"definition", sales_definition()}, {"layout", sales_layout()}};
}

// gtest builds a new fixture for each test, so each one gets its own TestServer object. The
// members are initialised in the order declared, and both http and luis are obtained from server,
// so server must stay first.
class SchemaApi : public ::testing::Test {
protected:
    TestServer server;
    httplib::Client http = server.client();
    std::string luis = server.token_for("@luis");

    Answer send(const std::string& method, const std::string& path, const std::string& token,
                const nlohmann::json& body = nullptr) {
        // The qualifier is needed: a plain send would find this member, which hides the free
        // function of the same name. Inside this namespace testing means devserver::testing, which
        // is why the gtest base class is written with a leading ::.
        return testing::send(http, method, path, token, body);
    }

    // Returns the new id for use in later paths. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value; after a failure the test goes on,
    // with an empty id if the reply object has none.
    std::string create(const std::string& token, const nlohmann::json& body = schema_body()) {
        const auto answer = send("POST", "/dataloader/schemas", token, body);
        EXPECT_EQ(answer.status, 201) << answer.body.dump();
        return answer.body.value("id", "");
    }

    nlohmann::json listed(const std::string& token) {
        const auto answer = send("GET", "/dataloader/schemas", token);
        EXPECT_EQ(answer.status, 200);
        return answer.body["schemas"];
    }

    // A user of the demo tenant with exactly these permissions.
    std::string user_with(const std::string& name, const std::vector<std::string>& permissions) {
        // The token reply for @ana also carries her tenant's id, which places the new user beside
        // her and @luis. The user has to be created before the token_for call below can ask for a
        // token in that name.
        const std::string tenant = server.control("POST", "/token", {{"userName", "@ana"}})["tenantId"];
        const auto made =
            send("POST", "/auth/superadmin/users", server.token_for("@ana"),
                 {{"tenantId", tenant}, {"userName", name}, {"role", "USER"}, {"permissions", permissions}});
        EXPECT_EQ(made.status, 201) << made.body.dump();
        return server.token_for(name);
    }
};

TEST_F(SchemaApi, SavedSchemaIsListedAsSentAndUpdatedInPlace) {
    const auto created = send("POST", "/dataloader/schemas", luis, schema_body());
    ASSERT_EQ(created.status, 201);
    const std::string id = created.body["id"];
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(created.body["status"], "draft");

    // The POST reply is checked only for its id and status, so the stored content is proved by
    // reading it back. JSON equality ignores the order of keys in an object but not the order of
    // array elements, so tables and columns must keep their sequence.
    auto schemas = listed(luis);
    ASSERT_EQ(schemas.size(), 1u);
    EXPECT_EQ(schemas[0]["id"], id);
    EXPECT_EQ(schemas[0]["name"], "Ventas 2025");
    EXPECT_EQ(schemas[0]["status"], "draft");
    EXPECT_EQ(schemas[0]["definition"], sales_definition());
    EXPECT_EQ(schemas[0]["layout"], sales_layout());

    auto changed = schema_body("Ventas y clientes");
    // Table 1 is clientes, so its columns grow from two to three. Together with the new name and
    // the moved node, this changes all three parts of the body, and an update that stored only
    // some of them would fail below.
    changed["definition"]["tables"][1]["columns"].push_back({{"name", "email"}, {"type", "string"}});
    changed["layout"]["nodes"][0]["position"]["x"] = 99.5;
    const auto updated = send("PUT", "/dataloader/schemas/" + id, luis, changed);
    ASSERT_EQ(updated.status, 200) << updated.body.dump();
    // Compares the whole reply, so an extra key in it would fail the test as well as a wrong
    // value.
    EXPECT_EQ(updated.body, nlohmann::json({{"id", id}, {"status", "draft"}}));

    schemas = listed(luis);
    // Still one schema: the PUT replaced the record rather than adding a second.
    ASSERT_EQ(schemas.size(), 1u);
    EXPECT_EQ(schemas[0]["name"], "Ventas y clientes");
    EXPECT_EQ(schemas[0]["definition"], changed["definition"]);
    EXPECT_EQ(schemas[0]["layout"], changed["layout"]);
}

// A relation drawn by hand between tables whose key columns cannot be inferred is sent with
// empty column names, and must not keep the schema from being saved.
TEST_F(SchemaApi, RelationWithoutColumnsIsKeptAsDrawn) {
    auto body = schema_body();
    // Empty is accepted here, but the column keys must still be present and hold strings:
    // BadBodiesNameTheField expects a 422 when to_column is erased or from_column is a number.
    body["definition"]["relations"][0]["from_column"] = "";
    body["definition"]["relations"][0]["to_column"] = "";
    create(luis, body);
    const auto schemas = listed(luis);
    ASSERT_EQ(schemas.size(), 1u);
    EXPECT_EQ(schemas[0]["definition"]["relations"], body["definition"]["relations"]);
}

TEST_F(SchemaApi, DefinitionWithoutRelationsOrLayoutIsListedWithEmptyRelationsAndNullLayout) {
    auto body = schema_body();
    // Both keys are removed rather than set to null, and they come back differently: missing
    // relations are listed as an empty array, a missing layout as null.
    body["definition"].erase("relations");
    body.erase("layout");
    create(luis, body);
    const auto schemas = listed(luis);
    ASSERT_EQ(schemas.size(), 1u);
    EXPECT_EQ(schemas[0]["definition"]["relations"], nlohmann::json::array());
    EXPECT_TRUE(schemas[0]["layout"].is_null());
}

TEST_F(SchemaApi, SchemasBelongToTheirTenant) {
    // The tenant and its user must exist before a token for @otra can be requested.
    server.control("POST", "/tenants",
                   {{"name", "Otra"}, {"users", {{{"userName", "@otra"}, {"role", "ADMIN"}}}}});
    const auto otra = server.token_for("@otra");
    const auto ours = create(luis, schema_body("Nuestro"));
    const auto theirs = create(otra, schema_body("De ellos"));

    // Listing with @ana's token shows what @luis created, so schemas are shared within a tenant
    // and not tied to their author.
    const auto our_list = listed(server.token_for("@ana"));
    ASSERT_EQ(our_list.size(), 1u);
    EXPECT_EQ(our_list[0]["id"], ours);
    const auto their_list = listed(otra);
    ASSERT_EQ(their_list.size(), 1u);
    EXPECT_EQ(their_list[0]["id"], theirs);

    // Another tenant's id is unknown here, as is an id nobody made.
    EXPECT_EQ(send("PUT", "/dataloader/schemas/" + ours, otra, schema_body("Robado")).status, 404);
    EXPECT_EQ(send("PUT", "/dataloader/schemas/" + theirs, luis, schema_body("Robado")).status, 404);
    EXPECT_EQ(send("PUT", "/dataloader/schemas/no-such-id", luis, schema_body()).status, 404);
    // A 404 alone would not prove that nothing was written, so both names are read again after the
    // refused updates.
    EXPECT_EQ(listed(luis)[0]["name"], "Nuestro");
    EXPECT_EQ(listed(otra)[0]["name"], "De ellos");

    // The test control is scoped too: it cannot reach across tenants either.
    const nlohmann::json reach = {{"userName", "@otra"}, {"id", ours}, {"status", "generated"}};
    // Posted through http directly because the assertion is on the status code. The request names
    // @otra as the user but gives the id of a schema that belongs to @luis's tenant.
    EXPECT_EQ(http.Post("/__control/schemas/status", reach.dump(), "application/json")->status, 404);
}

TEST_F(SchemaApi, WritesNeedTheirPermission) {
    // One schema made by @luis is the target of every PUT below, so a user without CREATE still
    // has something to update.
    const auto id = create(luis);
    struct Case {
        std::string user;
        std::vector<std::string> permissions;
        int create_status;
        int update_status;
    };
    const std::vector<Case> cases = {
        {"@solo_lectura", {"READ"}, 403, 403},
        {"@solo_crear", {"READ", "CREATE"}, 201, 403},
        {"@solo_editar", {"READ", "UPDATE"}, 403, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const auto token = user_with(c.user, c.permissions);
        // Counted afresh for each user because earlier cases leave schemas behind: @solo_lectura
        // sees 1 before and after, @solo_crear goes from 1 to 2, and @solo_editar starts and ends
        // at 2.
        const auto before = listed(token).size();
        const auto created = send("POST", "/dataloader/schemas", token, schema_body(c.user));
        EXPECT_EQ(created.status, c.create_status);
        EXPECT_EQ(listed(token).size(), before + (c.create_status == 201 ? 1 : 0));
        const auto updated = send("PUT", "/dataloader/schemas/" + id, token, schema_body(c.user));
        EXPECT_EQ(updated.status, c.update_status);
        if (c.update_status == 403) {
            // Relies on the oldest schema being listed first. After @solo_crear's POST the list
            // also holds a schema named "@solo_crear", so the check must look at the one made by
            // @luis.
            EXPECT_NE(listed(token)[0]["name"], c.user);
        }
    }
    // The demo viewer reads but does not write.
    const auto invitado = server.token_for("@invitado");
    EXPECT_EQ(send("GET", "/dataloader/schemas", invitado).status, 200);
    EXPECT_EQ(send("POST", "/dataloader/schemas", invitado, schema_body()).status, 403);
}

TEST_F(SchemaApi, BadBodiesNameTheField) {
    const auto id = create(luis);
    struct Case {
        const char* field;
        std::function<void(nlohmann::json&)> spoil;
    };
    // Each entry breaks one thing in a valid body and gives the path the server must report, with
    // indexes counted from 0. Erasing the type of precio_unitario, the third column of the first
    // table, must give definition.tables[0].columns[2].type. When a whole element has the wrong
    // type, as with tables[1], the path stops at that element. Blank text counts as bad for a
    // schema name and for to_table.
    const std::vector<Case> cases = {
        {"body", [](nlohmann::json& b) { b = nlohmann::json::array(); }},
        {"name", [](nlohmann::json& b) { b.erase("name"); }},
        {"name", [](nlohmann::json& b) { b["name"] = "   "; }},
        {"name", [](nlohmann::json& b) { b["name"] = 7; }},
        {"definition", [](nlohmann::json& b) { b.erase("definition"); }},
        {"definition", [](nlohmann::json& b) { b["definition"] = nlohmann::json::array(); }},
        {"definition.tables", [](nlohmann::json& b) { b["definition"].erase("tables"); }},
        {"definition.tables[1]", [](nlohmann::json& b) { b["definition"]["tables"][1] = "clientes"; }},
        {"definition.tables[0].name", [](nlohmann::json& b) { b["definition"]["tables"][0].erase("name"); }},
        {"definition.tables[1].columns",
         [](nlohmann::json& b) { b["definition"]["tables"][1]["columns"] = "id"; }},
        {"definition.tables[0].columns[2].type",
         [](nlohmann::json& b) { b["definition"]["tables"][0]["columns"][2].erase("type"); }},
        {"definition.tables[0].columns[3].formula",
         [](nlohmann::json& b) { b["definition"]["tables"][0]["columns"][3]["formula"] = 12; }},
        {"definition.relations",
         [](nlohmann::json& b) { b["definition"]["relations"] = nlohmann::json::object(); }},
        {"definition.relations[0].to_column",
         [](nlohmann::json& b) { b["definition"]["relations"][0].erase("to_column"); }},
        {"definition.relations[0].from_column",
         [](nlohmann::json& b) { b["definition"]["relations"][0]["from_column"] = 3; }},
        {"definition.relations[0].to_table",
         [](nlohmann::json& b) { b["definition"]["relations"][0]["to_table"] = " "; }},
        {"layout", [](nlohmann::json& b) { b["layout"] = "lienzo"; }},
        {"layout.nodes", [](nlohmann::json& b) { b["layout"]["nodes"] = nlohmann::json::object(); }},
    };
    for (const auto& c : cases) {
        // A new body for each case, since spoil changes it in place and the damage would otherwise
        // build up.
        auto body = schema_body("Estropeado");
        c.spoil(body);
        // Creating and updating must apply the same rules. The PUT goes to a schema that exists,
        // so the refusal comes from the body and not from an unknown id.
        for (const auto& [method, path] : std::map<std::string, std::string>{
                 {"POST", "/dataloader/schemas"}, {"PUT", "/dataloader/schemas/" + id}}) {
            SCOPED_TRACE(method + " " + c.field);
            const auto answer = send(method, path, luis, body);
            EXPECT_EQ(answer.status, 422);
            EXPECT_EQ(answer.body.value("field", ""), c.field);
            EXPECT_EQ(answer.body.value("status", 0), 422);
            EXPECT_FALSE(answer.body.value("message", "").empty());
        }
    }
    // After 18 cases sent twice each, the list must still hold just the first schema under its
    // first name, so no refused body was stored even in part.
    const auto schemas = listed(luis);
    ASSERT_EQ(schemas.size(), 1u);
    EXPECT_EQ(schemas[0]["name"], "Ventas 2025");
}

TEST_F(SchemaApi, GeneratedSchemaRefusesSaving) {
    const auto id = create(luis);
    const auto other = create(luis, schema_body("Otro"));
    // Created schemas start as draft, so the control call puts this one in the generated state
    // before the PUT is tried.
    server.control("POST", "/schemas/status", {{"userName", "@luis"}, {"id", id}, {"status", "generated"}});

    const auto answer = send("PUT", "/dataloader/schemas/" + id, luis, schema_body("Cambiado"));
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(answer.body["message"], "El modelo de datos ya fue generado: el schema es de solo lectura");
    // Only that one is read-only.
    EXPECT_EQ(send("PUT", "/dataloader/schemas/" + other, luis, schema_body("Cambiado")).status, 200);

    // Indexed by id so that the checks do not depend on the order of the list. An id missing from
    // the list would give a null entry here, and the comparisons would fail.
    std::map<std::string, nlohmann::json> by_id;
    for (const auto& schema : listed(luis)) {
        by_id[schema["id"]] = schema;
    }
    EXPECT_EQ(by_id[id]["name"], "Ventas 2025");
    EXPECT_EQ(by_id[id]["status"], "generated");
    EXPECT_EQ(by_id[other]["name"], "Cambiado");
}

// How the designer keys the catalogue: upper case, accented vowels without accent.
std::string function_key(std::string name) {
    for (auto& ch : name) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    for (const auto& [accented, plain] : std::map<std::string, std::string>{
             {"Á", "A"}, {"É", "E"}, {"Í", "I"}, {"Ó", "O"}, {"Ú", "U"}, {"Ü", "U"}}) {
        // Searches from the start after each replacement. This ends because every pass removes one
        // accented letter and the plain one put in its place can never match again.
        for (auto at = name.find(accented); at != std::string::npos; at = name.find(accented)) {
            name.replace(at, accented.size(), plain);
        }
    }
    return name;
}

TEST_F(SchemaApi, FormulaCatalogueListsWellFormedFunctionsWithSpanishNames) {
    // The catalogue needs a token but no write permission: a request without one gets 401, while
    // the demo viewer can read it.
    EXPECT_EQ(http.Get("/dataloader/formula-functions")->status, 401);
    const auto answer = send("GET", "/dataloader/formula-functions", server.token_for("@invitado"));
    ASSERT_EQ(answer.status, 200);
    const auto& functions = answer.body["functions"];
    ASSERT_TRUE(functions.is_array());
    EXPECT_GE(functions.size(), 60u);

    const std::set<std::string> types = {"number", "text", "bool", "date", "any"};
    std::map<std::string, std::string> owner;  // every name and alias, as keyed, to its function
    for (const auto& f : functions) {
        SCOPED_TRACE(f.dump());
        ASSERT_TRUE(f["name"].is_string());
        const std::string name = f["name"];
        EXPECT_FALSE(name.empty());
        // A function's main name must already be in keyed form, so keying it changes nothing.
        // Aliases may be written otherwise and are keyed below before they are compared.
        EXPECT_EQ(function_key(name), name);
        EXPECT_TRUE(f["category"].is_string() && !f["category"].get<std::string>().empty());
        EXPECT_TRUE(f["description"].is_string() && f["description"].get<std::string>().size() > 10);
        // A missing type falls back to an empty string, which is not in the set, so it fails in
        // the same way as an unknown type.
        EXPECT_TRUE(types.count(f.value("returns", ""))) << "returns";
        ASSERT_TRUE(f["minArgs"].is_number_integer() && f["maxArgs"].is_number_integer());
        EXPECT_GE(f["minArgs"].get<int>(), 0);
        // A maximum of -1 is exempt from the ordering check; any other must be at least the
        // minimum, as with 2 and 3 for IF.
        EXPECT_TRUE(f["maxArgs"] == -1 || f["maxArgs"].get<int>() >= f["minArgs"].get<int>());
        ASSERT_TRUE(f["aliases"].is_array());
        // The name goes in with its aliases, so an alias that keys to its own function's name is
        // also reported as a duplicate.
        std::vector<std::string> keys = {name};
        for (const auto& alias : f["aliases"]) {
            ASSERT_TRUE(alias.is_string());
            keys.push_back(function_key(alias));
        }
        // A name shared by two functions would make the designer take the later one.
        for (const auto& key : keys) {
            // emplace leaves an existing entry alone, so on a clash it->second is still the
            // function that claimed the key first, and the message can name both.
            const auto [it, fresh] = owner.emplace(key, name);
            EXPECT_TRUE(fresh) << key << " names both " << it->second << " and " << name;
        }
    }
    const std::map<std::string, std::string> spanish = {{"SI", "IF"},
                                                        {"SUMA", "SUM"},
                                                        {"REDONDEAR", "ROUND"},
                                                        {"PROMEDIO", "AVERAGE"},
                                                        {"CONCATENAR", "CONCATENATE"},
                                                        {"HOY", "TODAY"},
                                                        {"AÑO", "YEAR"},
                                                        {"SI.ERROR", "IFERROR"}};
    for (const auto& [alias, name] : spanish) {
        // Looking up an alias that no function claimed inserts an empty string, which then shows
        // up as a mismatch.
        EXPECT_EQ(owner[alias], name) << alias;
    }
    // The two functions whose types the designer reasons about.
    for (const auto& f : functions) {
        // If either function were absent its checks would simply be skipped; the SI and SI.ERROR
        // lookups above are what require IF and IFERROR to be in the catalogue.
        if (f["name"] == "IF") {
            EXPECT_EQ(f["minArgs"], 2);
            EXPECT_EQ(f["maxArgs"], 3);
        }
        if (f["name"] == "IFERROR") {
            EXPECT_EQ(f["minArgs"], 2);
            EXPECT_EQ(f["maxArgs"], 2);
        }
    }
}

}  // namespace
}  // namespace devserver::testing
