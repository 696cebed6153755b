// Uploads whose tables sit among titles and notes: what the completion says, the review
// that asks for an unclear header, and the sheets left out.
#include <gtest/gtest.h>

#include "ingestion_client.h"
#include "test_server.h"
#include "tests/support/test_support.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// GoogleTest builds a new fixture for each test, so each starts with its own server and without
// datasets loaded by another. The leading :: is needed because a plain testing would mean
// devserver::testing here.
class TableFindingUpload : public ::testing::Test {
protected:
    // Static because it runs while the members are being initialised. The 5 ms delay keeps jobs
    // asynchronous but short.
    static Options quick_jobs() {
        auto options = test_options();
        options.job_delay = std::chrono::milliseconds(5);
        return options;
    }
    // Declared first, since the client and the token below are made from it and it must outlive
    // the client.
    TestServer server{quick_jobs()};
    IngestionClient client{server};
    std::string luis = server.token_for("@luis");

    // Looks an entity up by name in the user's datasets. A missing one gives a null json, which
    // callers use to check that a sheet was not loaded.
    json entity(const std::string& name) {
        const auto loaded = server.control("GET", "/datasets?userName=@luis");
        for (const auto& found : loaded["entities"]) {
            if (found["name"] == name) {
                return found;
            }
        }
        return nullptr;
    }
    // Goes by the job id alone, so the answer to the first upload still serves to fetch a second
    // review of the same job.
    json review_of(const json& waiting) {
        return client.get(luis,
                          "/docengine/ingestion-jobs/" + waiting["jobId"].get<std::string>() + "/review");
    }
    // Accepts options by id; `accept` is a json array of ids taken from review_of.
    json decide(const json& waiting, const json& accept) {
        return client.post(luis,
                           "/docengine/ingestion-jobs/" + waiting["jobId"].get<std::string>() + "/review",
                           {{"accept", accept}});
    }
};

// The header is at index 4, which the messages call row 5. Three texts above and one below are the
// notes; the blank rows are not counted.
const SheetSpec kTitledSales{"Ventas",
                             {{"Ventas de marzo de 2024"},
                              {"Fuente: sistema de caja"},
                              {},
                              {"Montos en soles"},
                              {"Fecha", "Producto", "Monto"},
                              {"2024-03-01", "Lápiz", 4.5},
                              {"2024-03-02", "Cuaderno", 12},
                              {},
                              {"Elaborado por Ana"}}};

const SheetSpec kUnclearHeader{
    "Metas", {{"Región", "Enero", "Febrero"}, {"Zona", "Mes 1", "Mes 2"}, {"Norte", 10, 20}, {"Sur", 5, 7}}};

TEST_F(TableFindingUpload, ATableAmongNotesLoadsItsColumnsAndTheMessageSaysWhichRowsWereTaken) {
    const auto done = client.upload(
        luis, "ventas-marzo.xlsx",
        make_xlsx(
            {kTitledSales, {"Notas", {{"Revisar los montos con contabilidad antes del cierre del mes."}}}}));
    ASSERT_EQ(done["status"], "COMPLETED") << done.dump();
    // Rows are numbered from 1 for the user, so header index 4 is shown as 5. The sheet without a
    // table is named in the same message instead of failing the upload.
    EXPECT_EQ(
        done["message"],
        "Se cargaron 2 filas en la tabla Ventas. Se tomó la fila 5 como encabezado y se omitieron 4 filas "
        "de notas. Se omitió la hoja Notas: no tiene una tabla de datos.");
    const auto ventas = entity("Ventas");
    // Stops here if the entity is missing, before its rows are read from a null value.
    ASSERT_TRUE(ventas.is_object());
    EXPECT_EQ(ventas["rows"],
              json::array({{{"Fecha", "2024-03-01"}, {"Producto", "Lápiz"}, {"Monto", 4.5}},
                           {{"Fecha", "2024-03-02"}, {"Producto", "Cuaderno"}, {"Monto", 12}}}));
    EXPECT_TRUE(entity("Notas").is_null());

    // The studio charts the real columns.
    const auto started =
        client.post(luis, "/visualizer/charts", {{"queryPrompt", "Monto por Producto en barras"}});
    const std::string job_id = started.value("jobId", "");
    ASSERT_FALSE(job_id.empty()) << started.dump();
    json job;
    // The lambda keeps the last answer in `job`, which is both printed if the wait fails and read
    // by the checks that follow.
    ASSERT_TRUE(virelant::testing::eventually([&] {
        job = client.get(luis, "/visualizer/charts/jobs/" + job_id);
        return job.value("status", "") == "COMPLETED";
    })) << job.dump();
    ASSERT_FALSE(job["data"]["charts"].empty()) << job.dump();
    // One bar for each product, and not in the order of the sheet: Cuaderno comes first although
    // Lápiz was loaded before it.
    EXPECT_EQ(job["data"]["charts"][0]["spec"]["data"]["values"],
              json::array({{{"grupo", "Cuaderno"}, {"valor", 12}}, {{"grupo", "Lápiz"}, {"valor", 4.5}}}))
        << job.dump();
}

TEST_F(TableFindingUpload, AWorkbookWithNothingTableLikeFailsNamingItsSheets) {
    // Loose notes, and a header with nothing under it (a template sent back untouched).
    const auto failed = client.upload(luis, "notas.xlsx",
                                      make_xlsx({{"Notas", {{"Revisar los montos antes del cierre."}}},
                                                 {"Vacía", {}},
                                                 {"Metas", {{"Región", "Meta", "Mes"}}}}));
    EXPECT_EQ(failed["status"], "FAILED");
    // Notas and Metas are named, while the empty sheet Vacía is passed over in silence.
    EXPECT_EQ(
        failed["message"],
        "[422] empty_workbook: El libro no tiene una tabla de datos: en las hojas Notas y Metas no hay un "
        "encabezado con filas de datos debajo.");
}

// Follows one job from the question about its header to the loaded table: upload, review,
// decision, and then waiting for the job to settle again.
TEST_F(TableFindingUpload, AnUnclearHeaderWaitsForTheUserToChooseItsRow) {
    const auto waiting = client.upload(luis, "metas.xlsx", make_xlsx({kUnclearHeader}));
    ASSERT_EQ(waiting["status"], "NEEDS_REVIEW") << waiting.dump();
    const auto review = review_of(waiting);
    // The error joins the kind of question and the sheet's name.
    EXPECT_EQ(review["errors"], json({"header:Metas"}));
    ASSERT_EQ(review["options"].size(), 2u) << review.dump();
    const auto& second = review["options"][1];
    EXPECT_EQ(second["kind"], "header");
    EXPECT_EQ(second["entity"], "Metas");
    // Counted from 1 for the user: this is the candidate at sheet index 1.
    EXPECT_EQ(second["targetField"], "Fila 2");
    EXPECT_EQ(second["recommended"], false);
    EXPECT_EQ(second["preview"], json({"Zona · Mes 1 · Mes 2", "Norte · 10 · 20", "Sur · 5 · 7"}));
    EXPECT_FALSE(second.contains("plan"));

    EXPECT_EQ(decide(waiting, json::array({second["id"]}))["httpStatus"], 200);
    const auto done = client.settled(luis, waiting["uploadId"]);
    ASSERT_EQ(done["status"], "COMPLETED") << done.dump();
    // The first row, once a possible header, is now the one skipped note, and 4 - 2 = 2 rows
    // remain as data.
    EXPECT_EQ(
        done["message"],
        "Se cargaron 2 filas en la tabla Metas. Se tomó la fila 2 como encabezado y se omitió 1 fila de "
        "notas.");
    EXPECT_EQ(entity("Metas")["rows"], json::array({{{"Zona", "Norte"}, {"Mes 1", 10}, {"Mes 2", 20}},
                                                    {{"Zona", "Sur"}, {"Mes 1", 5}, {"Mes 2", 7}}}));
}

TEST_F(TableFindingUpload, TheChosenHeaderStillHoldsWhenItsColumnsNeedAReviewToo) {
    // Loads an entity Metas with a fourth column, Meta, which the next workbook lacks. That
    // difference is what brings up the second review.
    ASSERT_EQ(client.upload(
                  luis, "metas-enero.xlsx",
                  make_xlsx({{"Metas", {{"Zona", "Mes 1", "Mes 2", "Meta"}, {"Este", 1, 2, 3}}}}))["status"],
              "COMPLETED");
    const auto waiting = client.upload(luis, "metas.xlsx", make_xlsx({kUnclearHeader}));
    ASSERT_EQ(waiting["status"], "NEEDS_REVIEW");
    // Option 1 is row 2 of the sheet. The columns can be compared with the entity only after this
    // answer, so the header question comes first.
    EXPECT_EQ(decide(waiting, json::array({review_of(waiting)["options"][1]["id"]}))["httpStatus"], 200);

    // Row 2 gives the entity's columns but Meta: the columns are reviewed next.
    const auto columns = client.settled(luis, waiting["uploadId"]);
    ASSERT_EQ(columns["status"], "NEEDS_REVIEW") << columns.dump();
    // Same job id as before, now answering with the review of the columns.
    const auto review = review_of(waiting);
    EXPECT_EQ(review["errors"], json({"missing:Metas.Meta"}));
    json omit;
    // The option is found by its kind, not its position; if there is none, `omit` stays null and
    // the assertion below stops before a decision is sent.
    for (const auto& option : review["options"]) {
        if (option["kind"] == "omit") {
            omit = option["id"];
        }
    }
    ASSERT_FALSE(omit.is_null()) << review.dump();
    EXPECT_EQ(decide(waiting, json::array({omit}))["httpStatus"], 200);
    const auto done = client.settled(luis, waiting["uploadId"]);
    ASSERT_EQ(done["status"], "COMPLETED") << done.dump();
    const auto metas = entity("Metas");
    // One row from the first upload plus two from this one: the new rows are added and do not
    // replace the old.
    EXPECT_EQ(metas["rowCount"], 3);
    // Objects compare whole, so a Meta key with a null value would fail too: the omitted column
    // must be absent from the row.
    EXPECT_EQ(metas["rows"][2], json({{"Zona", "Sur"}, {"Mes 1", 5}, {"Mes 2", 7}})) << metas.dump();
}

}  // namespace
}  // namespace devserver::testing
