// A workbook whose sheets the tenant already has is not loaded twice: recognised by what
// its sheets hold (not by the file's name or bytes), refused as a whole when nothing in
// it is new, loaded in part when some sheets are, and never doubled by a review.
#include <array>
#include <chrono>
#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include "devserver/common/time_text.h"
#include "devserver/datasets/datasets.h"
#include "devserver/datasets/fingerprint.h"
#include "devserver/ingestion/duplicates.h"
#include "ingestion_client.h"
#include "stream_reader.h"
#include "test_server.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// Today in UTC as the messages write it, worked out apart from the server's own code.
std::string today() {
    // The system clock counts from the Unix epoch in UTC, so rounding down to whole days gives the
    // UTC date without any time zone.
    const std::chrono::year_month_day day{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    std::array<char, 40> text{};
    // Day first, with zeros in front: the first of March 2026 is 01/03/2026. The array starts
    // zeroed and is larger than any text this format can produce.
    std::snprintf(text.data(), text.size(), "%02u/%02u/%04d", static_cast<unsigned>(day.day()),
                  static_cast<unsigned>(day.month()), static_cast<int>(day.year()));
    return text.data();
}

// The first row is the header, so this sheet counts as 3 rows in the messages. Total is Cantidad
// times Precio in each row, as in 3 x 2.5 = 7.5.
const SheetSpec kVentas = {"Ventas",
                           {{"Fecha", "Cliente", "Cantidad", "Precio", "Total"},
                            {"2024-01-05", "Norte", 2, 10, 20},
                            {"2024-01-09", "Sur", 3, 2.5, 7.5},
                            {"2024-01-12", "Norte", 1, 4, 4}}};

// Shares no field with the sales sheet and loads as an entity of its own, with 2 rows.
const SheetSpec kClientes = {"Clientes", {{"id", "zona"}, {"C1", "Norte"}, {"C2", "Sur"}}};

// February's sales lack Cliente (under another name) and Total: they need a review.
const SheetSpec kFebrero = {"Ventas",
                            {{"Fecha", "Nombre cliente", "Cantidad", "Precio"},
                             {"2024-02-01", "Este", 4, 5},
                             {"2024-02-03", "Oeste", 2, 1.5}}};

class DuplicateUpload : public ::testing::Test {
protected:
    // Static because the initialiser of `server` calls it while the fixture is still being built.
    // The server comes before the client and the token, which both need it.
    static Options quick_jobs() {
        auto options = test_options();
        options.job_delay = std::chrono::milliseconds(5);
        return options;
    }

    TestServer server{quick_jobs()};
    IngestionClient client{server};
    std::string luis = server.token_for("@luis");

    // Row counts of the tenant's entities by name.
    std::map<std::string, std::int64_t> row_counts() {
        std::map<std::string, std::int64_t> counts;
        const auto loaded = server.control("GET", "/datasets?userName=@luis&limit=0");
        for (const auto& entity : loaded["entities"]) {
            counts[entity["name"]] = entity["rowCount"];
        }
        return counts;
    }

    static std::string duplicate(const std::string& detail) {
        // The message of a refused upload: status and code, then the sentence that
        // duplicate_detail builds, which starts with the same words.
        return "[409] duplicate: este archivo " + detail;
    }
};

TEST_F(DuplicateUpload, TheSameRowsAgainAreRefusedWhateverTheFileIsCalledOrHowItIsLaidOut) {
    // The one load that succeeds; each copy below is measured against it.
    const auto first = client.upload(luis, "ventas.xlsx", make_xlsx({kVentas}));
    ASSERT_EQ(first["status"], "COMPLETED") << first.dump();

    // Rows re-sorted, columns swapped, headers in another case and spacing.
    const SheetSpec reordered = {"ventas",
                                 {{"cliente", "FECHA", " Total ", "Cantidad", "Precio"},
                                  {"Norte", "2024-01-12", 4, 1, 4},
                                  {"Norte", "2024-01-05", 20, 2, 10},
                                  {"Sur", "2024-01-09", 7.5, 3, 2.5}}};
    // Each copy changes something that must not matter: the file's name, its bytes, the order of
    // rows and columns, or the format. Refused copies add nothing, so they can run one after
    // another against the same data.
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
    } copies[] = {
        {"the same file", "ventas.xlsx", make_xlsx({kVentas})},
        {"the same rows in a file with another name", "Copia de ventas (2).xlsx", make_xlsx({kVentas}, true)},
        {"the same rows laid out otherwise", "ventas-ordenadas.xlsx", make_xlsx({reordered})},
        {"the same rows in a legacy workbook", "ventas.xls", make_xls({kVentas})},
    };
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.name);
        const auto again = client.upload(luis, copy.file, copy.bytes);
        EXPECT_EQ(again["status"], "FAILED");
        // The table is called Ventas in each message, even for the copy whose sheet is named
        // "ventas": the text names the entity that holds the rows, not the sheet just sent.
        EXPECT_EQ(again["message"], duplicate("ya se cargó el " + today() + " (3 filas en Ventas)"));
    }
    // Still the 3 rows of the first load after four more uploads.
    EXPECT_EQ(row_counts(), (std::map<std::string, std::int64_t>{{"Ventas", 3}}));

    // Booleans and shared texts read alike from both formats, however the .xls keeps them.
    const SheetSpec socios = {"Socios",
                              {{"Nombre", "Activo"}, {"Rosa Quispe", true}, {"Iván Mamani", false}}};
    ASSERT_EQ(client.upload(luis, "socios.xlsx", make_xlsx({socios}))["status"], "COMPLETED");
    const auto legacy = client.upload(luis, "socios.xls", make_xls({socios}, {true, 16, true}));
    EXPECT_EQ(legacy["status"], "FAILED");
    EXPECT_EQ(legacy["message"], duplicate("ya se cargó el " + today() + " (2 filas en Socios)"));
    EXPECT_EQ(row_counts(), (std::map<std::string, std::int64_t>{{"Socios", 2}, {"Ventas", 3}}));
}

// Sends one known sheet and one new sheet in the same workbook. The job completes for the new one
// and says what it left out; sent once more, the workbook has nothing new and fails as a whole.
TEST_F(DuplicateUpload, OnlyTheNewSheetsOfAWorkbookLoadAndTheMessageNamesTheOthers) {
    ASSERT_EQ(client.upload(luis, "ventas.xlsx", make_xlsx({kVentas}))["status"], "COMPLETED");

    StreamReader stream(server.port(), luis);
    // The stream is open before the upload starts, so the event cannot be sent while nobody is
    // listening.
    ASSERT_TRUE(stream.wait_for_status());
    const auto both = make_xlsx({kVentas, kClientes});
    const auto partly = client.upload(luis, "libro.xlsx", both);
    EXPECT_EQ(partly["status"], "COMPLETED");
    const std::string note =
        "Se cargaron 2 filas en la tabla Clientes. Se omitió la hoja Ventas: ya se había "
        "cargado el " +
        today() + " (3 filas en Ventas).";
    EXPECT_EQ(partly["message"], note);
    // The live event carries the same text, which the interface adds to its toast.
    EXPECT_TRUE(eventually([&] { return stream.text().find(json(note).dump()) != std::string::npos; }));
    EXPECT_EQ(row_counts(), (std::map<std::string, std::int64_t>{{"Ventas", 3}, {"Clientes", 2}}));

    // The sheet loaded a moment ago now counts as known too, so the refusal lists both tables with
    // their rows.
    const auto again = client.upload(luis, "libro (1).xlsx", both);
    EXPECT_EQ(again["status"], "FAILED");
    EXPECT_EQ(again["message"],
              duplicate("ya se cargó el " + today() + " (3 filas en Ventas y 2 filas en Clientes)"));
    EXPECT_EQ(row_counts(), (std::map<std::string, std::int64_t>{{"Ventas", 3}, {"Clientes", 2}}));
}

// Counterpart of the refusals: what must still load. The last case holds exactly the rows of
// kVentas, so a copy is recognised per entity and not across the tenant's whole data.
TEST_F(DuplicateUpload, NewRowsAppendAndTheSameRowsUnderAnotherSheetNameLoadIntoThatEntity) {
    ASSERT_EQ(client.upload(luis, "ventas.xlsx", make_xlsx({kVentas}))["status"], "COMPLETED");
    auto changed = kVentas;
    // Row 0 is the header, so this is the Sur sale, whose Cantidad goes from 3 to 30. The other
    // two rows are still copies, and yet all 3 load: sheets are compared whole, not row by row.
    changed.rows[2][2] = 30;  // one value differs: new data, not a copy
    const struct {
        const char* name;
        SheetSpec sheet;
        std::string message;
    } loads[] = {
        {"one value changed", changed, "Se cargaron 3 filas en la tabla Ventas."},
        {"other rows",
         {"Ventas", {{"Fecha", "Cliente", "Cantidad", "Precio", "Total"}, {"2024-02-02", "Este", 1, 3, 3}}},
         "Se cargó 1 fila en la tabla Ventas."},
        {"the same rows, another sheet",
         {"Ventas 2023", kVentas.rows},
         "Se cargaron 3 filas en la tabla Ventas 2023."},
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(load.name);
        const auto done = client.upload(luis, "nuevas.xlsx", make_xlsx({load.sheet}));
        EXPECT_EQ(done["status"], "COMPLETED");
        EXPECT_EQ(done["message"], load.message);
    }
    // Ventas grows from 3 by 3 and then by 1 to 7, while the sheet with another name starts an
    // entity with 3 rows.
    EXPECT_EQ(row_counts(), (std::map<std::string, std::int64_t>{{"Ventas", 7}, {"Ventas 2023", 3}}));
}

// A file waiting for its review has not loaded yet: its fingerprint counts once the rows
// are in, and meanwhile a copy is refused instead of waiting for a second review that
// would load the rows twice.
TEST_F(DuplicateUpload, ACopyOfAFileWaitingForItsReviewIsRefusedAndTheReviewedRowsCountOnceLoaded) {
    // January goes in first so that Ventas already has its five fields; February's sheet is
    // measured against them and held for a review.
    ASSERT_EQ(client.upload(luis, "ventas-enero.xlsx", make_xlsx({kVentas}))["status"], "COMPLETED");
    const auto febrero = make_xlsx({kFebrero});
    const auto waiting = client.upload(luis, "ventas-2024-02.xlsx", febrero);
    ASSERT_EQ(waiting["status"], "NEEDS_REVIEW");

    const auto copy = client.upload(luis, "ventas-febrero.xlsx", febrero);
    EXPECT_EQ(copy["status"], "FAILED");
    // The wording differs from that for loaded data: uploaded and waiting, with the 2 rows counted
    // although none of them is in the table yet.
    EXPECT_EQ(copy["message"],
              duplicate("ya se subió el " + today() + " (2 filas en Ventas) y espera una revisión"));
    const auto reviews = client.get(luis, "/docengine/ingestion-reviews")["items"];
    // One review only: the refused copy did not open a second.
    ASSERT_EQ(reviews.size(), 1u);

    // Accepts just the options marked as recommended, taken from the only open review, which
    // belongs to the job still waiting.
    json accept = json::array();
    for (const auto& option : reviews[0]["options"]) {
        if (option["recommended"] == true) {
            accept.push_back(option["id"]);
        }
    }
    // The upload's answer carries two ids: the review is addressed by job, while the wait for the
    // result goes by upload.
    const std::string path = "/docengine/ingestion-jobs/" + waiting["jobId"].get<std::string>() + "/review";
    ASSERT_EQ(client.post(luis, path, {{"accept", accept}})["httpStatus"], 200);
    EXPECT_EQ(client.settled(luis, waiting["uploadId"])["status"], "COMPLETED");
    // January's 3 rows and February's 2, each counted once.
    EXPECT_EQ(row_counts(), (std::map<std::string, std::int64_t>{{"Ventas", 5}}));

    // Recognised as read from the file, before the corrections changed its rows.
    const auto after = client.upload(luis, "ventas-febrero.xlsx", febrero);
    EXPECT_EQ(after["status"], "FAILED");
    EXPECT_EQ(after["message"], duplicate("ya se cargó el " + today() + " (2 filas en Ventas)"));
    EXPECT_EQ(row_counts(), (std::map<std::string, std::int64_t>{{"Ventas", 5}}));

    // A cancelled review loaded nothing, so its file may come again.
    const auto marzo = make_xlsx({{"Ventas", {{"Fecha", "Cantidad"}, {"2024-03-01", 1}}}});
    // This sheet lacks three of the fields of Ventas, so it is held for a review like February's.
    const auto cancelled = client.upload(luis, "ventas-marzo.xlsx", marzo);
    ASSERT_EQ(cancelled["status"], "NEEDS_REVIEW");
    ASSERT_EQ(
        client.post(luis, "/docengine/ingestion-jobs/" + cancelled["jobId"].get<std::string>() + "/review",
                    {{"dismiss", true}})["httpStatus"],
        200);
    // Held again instead of refused: the dismissed upload is neither loaded nor waiting, so there
    // is nothing for this one to be a copy of.
    EXPECT_EQ(client.upload(luis, "ventas-marzo.xlsx", marzo)["status"], "NEEDS_REVIEW");
}

// The last guard, inside the load's transaction: two jobs that both found the content new
// (one of them after a review) do not both load it.
TEST(DatasetFingerprints, ContentAnEntityAlreadyHoldsIsNotLoadedAgain) {
    auto opened = Store::open(":memory:");
    ASSERT_TRUE(opened) << opened.error();
    // The first star opens the result and the second the pointer inside it. `opened` keeps owning
    // the store, so it has to stay alive as long as this reference and the Datasets built on it.
    auto& store = **opened;
    ASSERT_TRUE(
        store.exec("INSERT INTO tenants (id, name, created_ms) VALUES ('t1', 'Uno', 0), ('t2', 'Dos', 0)"));
    Datasets datasets(store);
    const Table ventas{"Ventas", {"Cliente", "Total"}, {{"Norte", 20}, {"Sur", 7.5}}, {}};
    const auto fingerprint = content_fingerprint(ventas);

    // Fingerprints go in beside the tables, one for each, and the result has one entry per table
    // in turn.
    const auto first = datasets.load("t1", "job-1", {ventas}, {fingerprint});
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ((*first)[0].rows, 2);
    EXPECT_FALSE((*first)[0].earlier);

    // Loading known content is not an error: the call succeeds, and the entry's `earlier` tells
    // that the rows were there already, so callers have to look at it before counting rows as
    // added.
    const auto second = datasets.load("t1", "job-2", {ventas}, {fingerprint});
    ASSERT_TRUE(second) << second.error();
    ASSERT_TRUE((*second)[0].earlier);
    EXPECT_EQ((*second)[0].earlier->entity_name, "Ventas");
    EXPECT_EQ((*second)[0].earlier->rows, 2);
    // The second call added nothing: 2 rows, not 4.
    EXPECT_EQ(datasets.find("t1", "Ventas")->row_count, 2);

    // Another tenant's data model is its own.
    EXPECT_FALSE(datasets.earlier_load("t2", "Ventas", fingerprint));
    const auto other = datasets.load("t2", "job-3", {ventas}, {fingerprint});
    ASSERT_TRUE(other) << other.error();
    EXPECT_FALSE((*other)[0].earlier);
}

// Compares variants of one small table with the base by fingerprint. Order of rows and columns and
// the sheet's name must not count; values, their types, field names and the number of rows must.
TEST(DatasetFingerprints, TellApartSheetsThatDifferInAnyValueFieldOrRow) {
    const Table base{"Ventas", {"Cliente", "Total"}, {{"Norte", 20}, {"Sur", 7.5}}, {}};
    const auto same = content_fingerprint(base);
    const struct {
        const char* name;
        Table table;
        // Whether the variant must have the base's fingerprint. "A row more" repeats an existing
        // row, so repeats have to count. "Values moved" keeps the same values in each column and
        // changes only which ones share a row, so a digest taken column by column would miss it.
        bool equal;
    } cases[] = {
        {"rows swapped", {"Ventas", {"Cliente", "Total"}, {{"Sur", 7.5}, {"Norte", 20}}, {}}, true},
        {"columns swapped", {"Ventas", {"Total", "Cliente"}, {{20, "Norte"}, {7.5, "Sur"}}, {}}, true},
        {"another sheet name", {"Otra", {"Cliente", "Total"}, {{"Norte", 20}, {"Sur", 7.5}}, {}}, true},
        {"a value changed", {"Ventas", {"Cliente", "Total"}, {{"Norte", 21}, {"Sur", 7.5}}, {}}, false},
        {"a number as text", {"Ventas", {"Cliente", "Total"}, {{"Norte", "20"}, {"Sur", 7.5}}, {}}, false},
        {"a row more",
         {"Ventas", {"Cliente", "Total"}, {{"Norte", 20}, {"Sur", 7.5}, {"Sur", 7.5}}, {}},
         false},
        {"a field renamed", {"Ventas", {"Zona", "Total"}, {{"Norte", 20}, {"Sur", 7.5}}, {}}, false},
        {"an empty field more",
         {"Ventas", {"Cliente", "Total", "Nota"}, {{"Norte", 20, nullptr}, {"Sur", 7.5, nullptr}}, {}},
         false},
        {"values moved between fields",
         {"Ventas", {"Cliente", "Total"}, {{"Norte", 7.5}, {"Sur", 20}}, {}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(content_fingerprint(c.table) == same, c.equal);
    }
}

TEST(DuplicateMessages, ListTheSheetsByDayInSpanish) {
    // Fixed times keep the expected texts independent of the day the test runs.
    const auto day1 = *ms_from_iso("2026-03-01T10:00:00Z");
    // Half an hour before midnight in UTC: written in a zone ahead of UTC, this would come out as
    // 03/03/2026 and fail.
    const auto day2 = *ms_from_iso("2026-03-02T23:30:00Z");
    // The fields are the sheet's name, the entity's name, its rows, the time and whether it still
    // waits for a review. The two names differ here in case, so the texts show which one is used
    // where.
    const KnownSheet ventas{"Ventas", "ventas", 240, day1, false};
    const KnownSheet clientes{"Clientes", "Clientes", 1, day1, false};
    const KnownSheet inventario{"Inventario", "Inventario", 12, day2, false};
    const KnownSheet pendiente{"Hoja1", "Pedidos", 5, day2, true};

    EXPECT_EQ(duplicate_detail({ventas}), "este archivo ya se cargó el 01/03/2026 (240 filas en ventas)");
    // Inventario stands between the two sheets of the first day, yet the text joins those two
    // under one date: sheets are grouped by day, not listed as given. A single row reads "1 fila".
    EXPECT_EQ(duplicate_detail({ventas, inventario, clientes}),
              "este archivo ya se cargó el 01/03/2026 (240 filas en ventas y 1 fila en Clientes) y el "
              "02/03/2026 (12 filas en Inventario)");
    // A waiting sheet gets a clause with its own verb, since its rows were uploaded but not
    // loaded.
    EXPECT_EQ(duplicate_detail({ventas, pendiente}),
              "este archivo ya se cargó el 01/03/2026 (240 filas en ventas) y ya se subió el 02/03/2026 (5 "
              "filas en Pedidos) y espera una revisión");

    EXPECT_EQ(skipped_sheets_note({}), "");
    EXPECT_EQ(skipped_sheets_note({clientes}),
              "Se omitió la hoja Clientes: ya se había cargado el 01/03/2026 (1 fila en Clientes).");
    // With two sheets the noun and both verbs turn plural, and the dates follow in the same order
    // as the names.
    EXPECT_EQ(skipped_sheets_note({clientes, inventario}),
              "Se omitieron las hojas Clientes e Inventario: ya se habían cargado el 01/03/2026 (1 fila en "
              "Clientes) y el 02/03/2026 (12 filas en Inventario).");
    // Both names of the sheet show: Hoja1 as the sheet left out, Pedidos as the table its rows are
    // meant for.
    EXPECT_EQ(skipped_sheets_note({pendiente}),
              "Se omitió la hoja Hoja1: ya se había subido el 02/03/2026 (5 filas en Pedidos) y espera una "
              "revisión.");
    // Spanish "y" turns into "e" before an i sound, and the h of Historia is silent. Only the last
    // name decides; the others are joined by commas.
    EXPECT_EQ(spanish_list({"Ventas", "Hielo", "Hierro", "Ídolos", "Historia"}),
              "Ventas, Hielo, Hierro, Ídolos e Historia");
    // Hielo also starts with "hi", but "hie" is a diphthong and keeps "y", so looking at the first
    // two letters is not enough.
    EXPECT_EQ(spanish_list({"Ventas", "Hielo"}), "Ventas y Hielo");
}

}  // namespace
}  // namespace devserver::testing
