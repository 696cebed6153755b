// Data-model generation: a saved schema becomes the tenant's entities, fields and
// links, turns read-only, and the workbooks uploaded afterwards land in its entities.
#include <gtest/gtest.h>

#include "devserver/datasets/datasets.h"
#include "devserver/datasets/entity_names.h"
#include "devserver/storage/store.h"
#include "ingestion_client.h"
#include "test_server.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// A short job delay keeps the uploads these tests wait for quick.
Options quick_jobs() {
    auto options = test_options();
    options.job_delay = std::chrono::milliseconds(5);
    return options;
}

// Two tables joined by one relation, with a computed column in productos. The accent in Categorías
// matters: later tests upload sheets spelled without it and expect them to match this table.
json catalogue_schema() {
    return {
        {"name", "Catálogo"},
        {"definition",
         {{"tables",
           {{{"name", "Categorías"},
             {"columns", {{{"name", "id"}, {"type", "integer"}}, {{"name", "nombre"}, {"type", "string"}}}}},
            {{"name", "productos"},
             {"columns",
              {{{"name", "id"}, {"type", "integer"}},
               {{"name", "categoria_id"}, {"type", "integer"}},
               {{"name", "precio"}, {"type", "decimal"}},
               {{"name", "costo"}, {"type", "decimal"}},
               {{"name", "margen"}, {"type", "decimal"}, {"formula", "{precio}-{costo}"}}}}}}},
          {"relations",
           {{{"from_table", "productos"},
             {"from_column", "categoria_id"},
             {"to_table", "Categorías"},
             {"to_column", "id"}}}}}}};
}

// Gives each test its own server, a client for it and a token for @luis. The members initialise in
// declaration order, so server must stay above client and luis, which both use it.
class SchemaGeneration : public ::testing::Test {
protected:
    TestServer server{quick_jobs()};
    IngestionClient client{server};
    std::string luis = server.token_for("@luis");

    // Saves a schema and returns its id, or an empty string if the answer has none. EXPECT is used
    // because a function that returns a value cannot hold a fatal assertion.
    std::string create(const std::string& token, const json& body = catalogue_schema()) {
        const auto made = client.post(token, "/dataloader/schemas", body);
        EXPECT_EQ(made["httpStatus"], 201) << made.dump();
        return made.value("id", "");
    }

    json generate(const std::string& token, const std::string& id) {
        return client.post(token, "/dataloader/schemas/" + id + "/generate", json::object());
    }

    // Finds the status through the schema list. An id that is not listed gives null, which equals
    // no status text, so the caller's comparison fails.
    json status_of(const std::string& token, const std::string& id) {
        const auto listed = client.get(token, "/dataloader/schemas");
        for (const auto& schema : listed["schemas"]) {
            if (schema["id"] == id) {
                return schema["status"];
            }
        }
        return nullptr;
    }

    // Reads the stored model through the test control route, apart from the API being tested.
    json datasets(const std::string& user = "@luis") {
        return server.control("GET", "/datasets?userName=" + user);
    }

    // Creates a user with exactly these permissions in @ana's tenant and returns a token for it.
    // The tenant id comes from the control route's token answer, and @ana's own token authorises
    // the creation.
    std::string user_with(const std::string& name, const std::vector<std::string>& permissions) {
        const std::string tenant = server.control("POST", "/token", {{"userName", "@ana"}})["tenantId"];
        const auto made = client.post(
            server.token_for("@ana"), "/auth/superadmin/users",
            {{"tenantId", tenant}, {"userName", name}, {"role", "USER"}, {"permissions", permissions}});
        EXPECT_EQ(made["httpStatus"], 201) << made.dump();
        return server.token_for(name);
    }
};

// Compares the generated model with catalogue_schema part by part: entity order, field order,
// field kinds and the link.
TEST_F(SchemaGeneration, TablesBecomeEntitiesWithTypedFieldsAndLinks) {
    const auto id = create(luis);
    const auto answer = generate(luis, id);
    // Comparing the whole answer also rules out additional keys.
    EXPECT_EQ(answer, json({{"status", "generated"}, {"httpStatus", 200}}));
    EXPECT_EQ(status_of(luis, id), "generated");

    const auto model = datasets();
    ASSERT_EQ(model["entities"].size(), 2u) << model.dump();
    EXPECT_EQ(model["entities"][0]["name"], "Categorías");
    EXPECT_EQ(model["entities"][0]["fields"],
              json::array({{{"name", "id"}, {"kind", "number"}}, {{"name", "nombre"}, {"kind", "text"}}}));
    EXPECT_EQ(model["entities"][1]["name"], "productos");
    // Integer and decimal columns both become number, and the computed margen is a field like the
    // others.
    EXPECT_EQ(model["entities"][1]["fields"], json::array({{{"name", "id"}, {"kind", "number"}},
                                                           {{"name", "categoria_id"}, {"kind", "number"}},
                                                           {{"name", "precio"}, {"kind", "number"}},
                                                           {{"name", "costo"}, {"kind", "number"}},
                                                           {{"name", "margen"}, {"kind", "number"}}}));
    // Declaring the model asks nothing of the first workbook.
    EXPECT_EQ(model["entities"][1]["requiredFields"], json::array());
    EXPECT_EQ(model["entities"][1]["rowCount"], 0);
    // The link names entities and fields as the schema writes them, accent included.
    EXPECT_EQ(model["links"], json::array({{{"sourceEntity", "productos"},
                                            {"sourceField", "categoria_id"},
                                            {"targetEntity", "Categorías"},
                                            {"targetField", "id"}}}));
}

// Generates once, then tries both ways of changing the schema afterwards. Each must answer 409
// with the same message and leave the model as it was.
TEST_F(SchemaGeneration, AGeneratedSchemaIsReadOnlyAndGeneratedOnce) {
    const auto id = create(luis);
    ASSERT_EQ(generate(luis, id)["httpStatus"], 200);
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"POST", "/dataloader/schemas/" + id + "/generate"}, {"PUT", "/dataloader/schemas/" + id}}) {
        SCOPED_TRACE(method + " " + path);
        auto http = server.client();
        const auto body = catalogue_schema().dump();
        // Generation takes an empty object while the update sends a full valid schema, so the
        // refusal cannot be blamed on the body.
        const auto result = method == "POST" ? http.Post(path.c_str(), bearer(luis), "{}", "application/json")
                                             : http.Put(path.c_str(), bearer(luis), body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 409);
        EXPECT_EQ(body_of(result)["message"],
                  "El modelo de datos ya fue generado: el schema es de solo lectura");
    }
    // Generating again made nothing twice.
    const auto model = datasets();
    EXPECT_EQ(model["entities"].size(), 2u);
    EXPECT_EQ(model["links"].size(), 1u);
}

// Each case is refused for a different reason, and afterwards the data and the drafts must be
// untouched.
TEST_F(SchemaGeneration, RefusesWhatTheCallerMayNotGenerate) {
    server.control("POST", "/tenants",
                   {{"name", "Otra"}, {"users", {{{"userName", "@otra"}, {"role", "ADMIN"}}}}});
    const auto ours = create(luis);
    // This user may read and create but lacks UPDATE, which is what generation is expected to
    // require.
    const auto reader = user_with("@lectora", {"READ", "CREATE"});
    auto empty = catalogue_schema();
    empty["definition"] = {{"tables", json::array()}, {"relations", json::array()}};
    const auto empty_id = create(luis, empty);

    // One refusal: who asks, for which schema, and the status expected.
    struct Case {
        std::string name;
        std::string token;
        std::string id;
        int status;
    };
    // Another tenant's schema answers 404 just like an unknown id, so the answer does not reveal
    // that it exists. Missing permission gives 403 and a schema with nothing to generate 422.
    const std::vector<Case> cases{
        {"another tenant's schema", server.token_for("@otra"), ours, 404},
        {"an unknown id", luis, "no-existe", 404},
        {"a user without UPDATE", reader, ours, 403},
        {"a schema without tables", luis, empty_id, 422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = generate(c.token, c.id);
        EXPECT_EQ(answer["httpStatus"], c.status) << answer.dump();
        EXPECT_FALSE(answer.value("message", "").empty());
    }
    // Nothing was generated, and the refused schemas are still editable.
    EXPECT_EQ(datasets()["entities"], json::array());
    EXPECT_EQ(datasets("@otra")["entities"], json::array());
    EXPECT_EQ(status_of(luis, ours), "draft");
    EXPECT_EQ(status_of(luis, empty_id), "draft");
}

// Generates first and uploads second: the sheets must fill the declared entities instead of
// creating new ones.
TEST_F(SchemaGeneration, WorkbooksUploadedLaterLandInTheGeneratedEntities) {
    ASSERT_EQ(generate(luis, create(luis))["httpStatus"], 200);
    // Sheet names differ from the tables in case and accents only.
    const auto bytes = make_xlsx(
        {{"CATEGORIAS", {{"id", "nombre"}, {1, "Bebidas"}, {2, "Snacks"}}},
         {"Productos", {{"id", "categoria_id", "precio", "costo", "margen"}, {10, 1, 2.5, 1.5, 1.0}}}});
    const auto settled = client.upload(luis, "carga.xlsx", bytes);
    ASSERT_EQ(settled["status"], "COMPLETED") << settled.dump();

    const auto model = datasets();
    // A sheet that failed to match would have added a third entity.
    ASSERT_EQ(model["entities"].size(), 2u) << model.dump();
    // The entity keeps the schema's spelling, not that of the sheet.
    EXPECT_EQ(model["entities"][0]["name"], "Categorías");
    EXPECT_EQ(model["entities"][0]["rowCount"], 2);
    EXPECT_EQ(model["entities"][0]["fields"].size(), 2u);
    EXPECT_EQ(model["entities"][1]["name"], "productos");
    EXPECT_EQ(model["entities"][1]["rowCount"], 1);
    EXPECT_EQ(model["entities"][1]["rows"][0]["margen"], 1);
}

// The reverse order: data is uploaded first and the schema generated over it, so generation has to
// merge into an existing entity.
TEST_F(SchemaGeneration, AnEntityLoadedBeforeKeepsItsDataAndGainsTheMissingFields) {
    const auto bytes = make_xlsx({{"categorias", {{"id", "nombre", "notas"}, {1, "Bebidas", "frías"}}}});
    ASSERT_EQ(client.upload(luis, "antes.xlsx", bytes)["status"], "COMPLETED");
    auto schema = catalogue_schema();
    // Table 0 is Categorías. The added column exists in the schema but not in the workbook, while
    // notas exists in the workbook but not in the schema.
    schema["definition"]["tables"][0]["columns"].push_back({{"name", "Descripción"}, {"type", "string"}});
    ASSERT_EQ(generate(luis, create(luis, schema))["httpStatus"], 200);

    const auto model = datasets();
    ASSERT_EQ(model["entities"].size(), 2u) << model.dump();
    const auto& categories = model["entities"][0];
    // The name from the first upload stays, although the schema spells it with a capital and an
    // accent.
    EXPECT_EQ(categories["name"], "categorias");
    EXPECT_EQ(categories["rowCount"], 1);
    // Loaded fields keep their place, including notas, which the schema does not mention. The
    // column missing from the entity is appended at the end.
    EXPECT_EQ(categories["fields"], json::array({{{"name", "id"}, {"kind", "number"}},
                                                 {{"name", "nombre"}, {"kind", "text"}},
                                                 {{"name", "notas"}, {"kind", "text"}},
                                                 {{"name", "Descripción"}, {"kind", "text"}}}));
    // The link to the entity named without the accent is still made.
    EXPECT_EQ(model["links"].size(), 1u);
}

// Two names mean the same entity when entity_key gives the same key for both. The pairs cover
// case, accents, diaeresis and both outer and repeated inner spaces.
TEST(SchemaGenerationNames, EntitiesAreFoundIgnoringCaseSpacingAndAccentsButNotTheEnye) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    // The ñ is a letter of its own in Spanish, so Año matches AÑO but not ano, while the ü of
    // Pingüino does fold to u.
    const std::vector<Case> cases{
        {"Categorías", "CATEGORIAS", true},
        {"  Categorías ", "categorÍas", true},
        {"Facturación", "FACTURACIÓN", true},
        {"Pingüino", "PINGUINO", true},
        {"Año", "AÑO", true},
        {"Año", "ano", false},
        {"ventas 2025", "Ventas  2025", true},
        {"ventas", "venta", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(entity_key(c.a) == entity_key(c.b), c.same) << entity_key(c.a) << " / " << entity_key(c.b);
    }
}

// A data folder written before accents were folded holds keys such as "categorías": opening
// it brings them up to date, so the entity is found by every spelling again.
TEST(SchemaGenerationNames, KeysStoredByAnOlderVersionAreRefreshedOnOpen) {
    auto opened = Store::open(":memory:");
    ASSERT_TRUE(opened) << opened.error();
    auto& store = **opened;
    // Plain SQL puts unfolded keys into name_key directly. Entities e1 and e2 are chosen to clash:
    // folding categorías gives categorias, which e2 already holds.
    ASSERT_TRUE(store.exec(
        "INSERT INTO tenants (id, name, created_ms) VALUES ('t1', 'Uno', 0);"
        "INSERT INTO dataset_entities (id, tenant_id, name, name_key, created_ms, updated_ms) VALUES "
        "('e1', 't1', 'Categorías', 'categorías', 0, 0), ('e2', 't1', 'Categorias', 'categorias', 0, 0),"
        "('e3', 't1', 'Facturación', 'facturación', 0, 0)"));

    // Built after the rows are in, so it meets the old keys as it would in an existing data
    // folder.
    Datasets datasets(store);
    // The stored key still had its accent, so finding e3 by the unaccented spelling shows that the
    // key was refreshed.
    const auto facturacion = datasets.find("t1", "FACTURACION");
    ASSERT_TRUE(facturacion);
    EXPECT_EQ(facturacion->id, "e3");
    // Two entities that now fold alike: the one already holding the key keeps it, the other
    // keeps its old key rather than breaking the pair's uniqueness.
    EXPECT_EQ(datasets.find("t1", "categorias")->id, "e2");
}

}  // namespace
}  // namespace devserver::testing
