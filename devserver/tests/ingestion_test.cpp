// Data loading end to end against the stand-in: presigned uploads into its object
// store, ingestion jobs with their live events and feed records, reviews, link
// suggestions, and who may see and decide what.
#include <set>

#include <gtest/gtest.h>

#include "ingestion_client.h"
#include "stream_reader.h"
#include "test_server.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// Tests here wait for whole jobs, so the pause is cut to 5 ms. The rest of the options are the
// common test ones.
Options quick_jobs() {
    auto options = test_options();
    options.job_delay = std::chrono::milliseconds(5);
    return options;
}

// The payloads of every "ingestion.completed" event of one upload, in arrival order.
std::vector<json> ingestion_events(const std::string& stream, const std::string& upload_id) {
    std::vector<json> out;
    const std::string marker = "event: ingestion.completed\ndata: ";
    // The search goes on from one character past the last match, so each event in the text is
    // visited once and in the order it arrived.
    for (auto at = stream.find(marker); at != std::string::npos; at = stream.find(marker, at + 1)) {
        const auto start = at + marker.size();
        // The text may end in the middle of an event. The missing line end then makes the cut run
        // to the end of the text, and the parser, told not to throw, gives a discarded value. That
        // is no object, so the event is skipped and found whole on a later call.
        auto payload = json::parse(stream.substr(start, stream.find('\n', start) - start), nullptr, false);
        if (payload.is_object() && payload["Data"].value("UploadID", "") == upload_id) {
            out.push_back(std::move(payload));
        }
    }
    return out;
}

// An event without a "Status" counts as an empty string instead of being dropped, so it shows up
// as a difference when the list is compared.
std::vector<std::string> statuses(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (const auto& event : events) {
        out.push_back(event.value("Status", ""));
    }
    return out;
}

// Comparing the whole set of keys catches a field that was added as well as one that is missing,
// whatever their order.
std::set<std::string> keys_of(const json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.insert(key);
    }
    return keys;
}

// Answers a pointer into `datasets`, or null when no entity has that name. Callers keep the answer
// in a variable first, because the pointer dies with it.
const json* entity_named(const json& datasets, const std::string& name) {
    for (const auto& entity : datasets["entities"]) {
        if (entity["name"] == name) {
            return &entity;
        }
    }
    return nullptr;
}

class Ingestion : public ::testing::Test {
protected:
    // The order of these members matters: the client and the token are both made from the server,
    // so it has to be built before them and destroyed after. Each test gets its own fixture, hence
    // a server of its own with nothing loaded by another test.
    TestServer server{quick_jobs()};
    IngestionClient client{server};
    std::string luis = server.token_for("@luis");

    json datasets(const std::string& user = "@luis") {
        return server.control("GET", "/datasets?userName=" + user);
    }
    json rows_of(const std::string& entity) {
        const auto loaded = datasets();
        // An entity that does not exist gives a JSON null, different from one with 0 rows. Tests
        // compare with json() to show that no table was created.
        const auto* found = entity_named(loaded, entity);
        return found != nullptr ? (*found)["rowCount"] : json();
    }

    // Waits for the upload's events up to `last` and answers them all.
    std::vector<json> events_until(StreamReader& stream, const std::string& upload_id, std::size_t count) {
        std::vector<json> events;
        // Each try reads the whole text of the stream again. If the events do not come in time,
        // those found so far are returned, and the caller's comparison shows which states are
        // missing.
        eventually([&] {
            events = ingestion_events(stream.text(), upload_id);
            return events.size() >= count;
        });
        return events;
    }
};

// In each row Total is Cantidad × Precio: 2 × 10 = 20, 3 × 2.5 = 7.5, 1 × 4 = 4. The review tests
// rely on this for the formula they are offered, and on "Norte" being the client in two rows of
// three, so change these values with care.
const std::vector<SheetSpec> kVentas = {
    {"Ventas",
     {{"Fecha", "Cliente", "Cantidad", "Precio", "Total"},
      {"2024-01-05", "Norte", 2, 10, 20},
      {"2024-01-09", "Sur", 3, 2.5, 7.5},
      {"2024-01-12", "Norte", 1, 4, 4}}},
};

TEST_F(Ingestion, UploadsMoveThroughTheirStatesWithLiveEventsAndFailWithCodedMessages) {
    // Asked before the cases change the limits, so these are the defaults; 26,214,400 bytes are 25
    // MB. The client adds "httpStatus" to the body, which is why it is part of the comparison.
    EXPECT_EQ(client.get(luis, "/docengine/ingestion-limits"), json({{"maxFileBytes", 26214400},
                                                                     {"maxRowsPerSheet", 100000},
                                                                     {"maxTotalRows", 200000},
                                                                     {"maxSheets", 20},
                                                                     {"httpStatus", 200}}));
    // The stream has to be open before the first upload, or its early events, PENDING among them,
    // could be gone before anyone listens.
    StreamReader stream(server.port(), luis);
    ASSERT_TRUE(stream.wait_for_status());

    // Two sheets with 3 + 2 = 5 rows. The limit cases each go one below one of these numbers: 1
    // sheet, 2 rows in a sheet, 4 rows in all.
    const auto two_sheets =
        make_xlsx({kVentas[0], {"Clientes", {{"id", "zona"}, {"C1", "Norte"}, {"C2", "Sur"}}}});
    const struct {
        const char* name;
        json controls;  // path -> body, applied before the upload
        std::string bytes;
        std::vector<std::string> states;
        std::string message;
    } cases[] = {
        {"valid workbook",
         json::object(),
         two_sheets,
         {"PENDING", "PROCESSING", "COMPLETED"},
         "Se cargaron 5 filas en 2 tablas: Ventas, Clientes."},
        {"temporary failure",
         {{"/ingestion/retry-next", {{"times", 1}}}},
         make_xlsx({{"Productos", {{"sku", "nombre"}, {"P-1", "Café"}}}}),
         {"PENDING", "PROCESSING", "RETRYING", "PROCESSING", "COMPLETED"},
         "Se cargó 1 fila en la tabla Productos."},
        {"legacy .xls",
         json::object(),
         make_xls({{"Inventario", {{"sku", "stock"}, {"P-1", 12}}}}),
         {"PENDING", "PROCESSING", "COMPLETED"},
         "Se cargó 1 fila en la tabla Inventario."},
        {"forced failure",
         {{"/ingestion/fail-next", {{"message", "[503] upstream: El motor no respondió."}}}},
         two_sheets,
         {"PENDING", "PROCESSING", "FAILED"},
         "[503] upstream: El motor no respondió."},
        {"not a workbook",
         json::object(),
         "fecha;total\n2024-01-01;3\n",
         {"PENDING", "PROCESSING", "FAILED"},
         "[422] invalid_file: El archivo no es un libro de Excel (.xlsx o .xls)."},
        {"too many sheets",
         {{"/ingestion/limits", {{"maxSheets", 1}}}},
         two_sheets,
         {"PENDING", "PROCESSING", "FAILED"},
         "[422] too_many_sheets: El libro tiene 2 hojas y el máximo es 1."},
        {"too many rows in a sheet",
         {{"/ingestion/limits", {{"maxRowsPerSheet", 2}}}},
         two_sheets,
         {"PENDING", "PROCESSING", "FAILED"},
         "[422] too_many_rows: La hoja \"Ventas\" tiene 3 filas y el máximo por hoja es 2."},
        {"too many rows in all",
         {{"/ingestion/limits", {{"maxTotalRows", 4}}}},
         two_sheets,
         {"PENDING", "PROCESSING", "FAILED"},
         "[422] too_many_rows: El libro tiene 5 filas y el máximo es 4."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the limit the previous case set. Otherwise maxSheets 1 would still be in force in
        // the row cases, and they would fail with the wrong message.
        server.control("POST", "/ingestion/limits", {{"reset", true}});
        // The key is the control path and the value the body to post. A case with an empty object
        // posts nothing.
        for (const auto& [path, body] : c.controls.items()) {
            server.control("POST", path, body);
        }
        const auto settled = client.upload(luis, "libro.xlsx", c.bytes);
        ASSERT_EQ(settled["status"], c.states.back()) << settled.dump();
        EXPECT_EQ(settled["message"], c.message);

        // One stream serves all the cases, so the events are picked by upload id. The wait is for
        // as many events as the case lists states.
        const auto events = events_until(stream, settled["uploadId"], c.states.size());
        EXPECT_EQ(statuses(events), c.states);
        for (const auto& event : events) {
            EXPECT_EQ(keys_of(event), (std::set<std::string>{"Status", "Data"}));
            EXPECT_EQ(keys_of(event["Data"]), (std::set<std::string>{"ID", "UploadID", "ErrorMessage"}));
            // The retried job keeps its id: both of its PROCESSING events belong to the job that
            // the upload names.
            EXPECT_EQ(event["Data"]["ID"], settled["jobId"]);
        }
        // back() on an empty list is undefined, and the check on the states above does not stop
        // the test.
        if (!events.empty()) {
            // Despite its name, the field also carries the closing message of a job that went
            // well.
            EXPECT_EQ(events.back()["Data"]["ErrorMessage"], c.message);
        }
    }
    server.control("POST", "/ingestion/limits", {{"reset", true}});

    // The data really landed, typed, and each job left one feed record of its last state.
    const auto loaded = datasets();
    const auto* ventas = entity_named(loaded, "Ventas");
    ASSERT_NE(ventas, nullptr);
    // The two-sheet workbook was sent five times but only the first load was to succeed. A count
    // above 3 would mean that a failed job had left rows behind.
    EXPECT_EQ((*ventas)["rowCount"], 3);
    EXPECT_EQ((*ventas)["fields"][4], json({{"name", "Total"}, {"kind", "number"}}));
    EXPECT_EQ(
        (*ventas)["rows"][1],
        json(
            {{"Fecha", "2024-01-09"}, {"Cliente", "Sur"}, {"Cantidad", 3}, {"Precio", 2.5}, {"Total", 7.5}}));
    const auto feed = client.get(luis, "/notifications?limit=50");
    std::map<std::string, int> by_status;
    for (const auto& item : feed["items"]) {
        EXPECT_EQ(item["type"], "ingestion");
        ++by_status[item["status"].get<std::string>()];
    }
    // Eight uploads give eight records: the valid workbook, the retried one and the .xls
    // completed, and the other five failed. The states on the way, RETRYING included, leave no
    // record of their own.
    EXPECT_EQ(by_status, (std::map<std::string, int>{{"COMPLETED", 3}, {"FAILED", 5}}));
}

// A workbook with exactly the allowed rows loads; one row more is refused. Each case
// loads sheets of its own names, so no case adds to another's tables.
TEST_F(Ingestion, RowLimitsAdmitExactlyTheLimit) {
    // Sheet A has 3 rows and B has 2, 5 in all. The limits below are set exactly at 3 and 5, then
    // one lower.
    const auto workbook = [](const std::string& prefix) {
        return make_xlsx({{prefix + "A", {{"id", "n"}, {"a1", 1}, {"a2", 2}, {"a3", 3}}},
                          {prefix + "B", {{"id", "n"}, {"b1", 1}, {"b2", 2}}}});
    };
    const struct {
        const char* name;
        json limits;
        std::string message;  // empty: the workbook loads
    } cases[] = {
        {"rows per sheet at the limit", {{"maxRowsPerSheet", 3}}, ""},
        {"rows per sheet one past the limit",
         {{"maxRowsPerSheet", 2}},
         "[422] too_many_rows: La hoja \"C1A\" tiene 3 filas y el máximo por hoja es 2."},
        {"total rows at the limit", {{"maxTotalRows", 5}}, ""},
        {"total rows one past the limit",
         {{"maxTotalRows", 4}},
         "[422] too_many_rows: El libro tiene 5 filas y el máximo es 4."},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prefix comes from the position of the case: the second one gets "C1", and its
        // expected message names the sheet "C1A". Moving or inserting cases means changing that
        // text.
        const std::string prefix = "C" + std::to_string(index++);
        auto limits = c.limits;
        // Sent in the same request as the new limit, so each case runs with the defaults except
        // for the one it names.
        limits["reset"] = true;
        server.control("POST", "/ingestion/limits", limits);
        const auto settled = client.upload(luis, prefix + ".xlsx", workbook(prefix));
        if (c.message.empty()) {
            EXPECT_EQ(settled["status"], "COMPLETED") << settled.dump();
            EXPECT_EQ(rows_of(prefix + "A"), 3);
        } else {
            EXPECT_EQ(settled["status"], "FAILED");
            EXPECT_EQ(settled["message"], c.message);
            // Null, not 0: the refused workbook must not even leave an empty table.
            EXPECT_EQ(rows_of(prefix + "A"), json());
        }
    }
}

TEST_F(Ingestion, TheObjectStoreTakesOnlyCorrectlySignedFreshPuts) {
    const auto bytes = make_xlsx(kVentas);
    // Each call starts another upload with its own URL and id, so a test of a used or lapsed URL
    // does not disturb the others.
    const auto presign = [&] { return client.presign(luis, "ventas.xlsx", bytes.size()); };
    // Takes the URL by copy and changes its last character, to "1" if it was "0" and to "0"
    // otherwise, so the result is certain to differ from the signed one.
    const auto tampered = [](std::string url) {
        auto& last = url.back();
        last = last == '0' ? '1' : '0';
        return url;
    };
    const auto without_query = [](const std::string& url) { return url.substr(0, url.find('?')); };

    const auto first = presign();
    ASSERT_EQ(first["httpStatus"], 200);
    EXPECT_NE(first["url"].get<std::string>().find("/objects/"), std::string::npos);
    // These attempts share one URL on purpose. It has to stay usable after each refusal, as the
    // PUT that ends in 200 further down shows.
    EXPECT_EQ(client.put(tampered(first["url"]), bytes), 403);
    EXPECT_EQ(client.put(without_query(first["url"]), bytes), 403);
    // The URL was signed for an .xlsx name. The right bytes under another content type are
    // refused, even under the one for legacy Excel files.
    EXPECT_EQ(client.put(first["url"], bytes, "text/csv"), 403);
    EXPECT_EQ(client.put(first["url"], bytes, "application/vnd.ms-excel"), 403);
    // The forced refusal is spent on a single PUT: the next one to this same URL is accepted.
    server.control("POST", "/objects/refuse-next", {{"status", 503}});
    EXPECT_EQ(client.put(first["url"], bytes), 503);
    // Nothing of that reached ingestion.
    EXPECT_EQ(client.status(luis, first["uploadId"]), json({{"status", "PENDING"}, {"httpStatus", 200}}));

    EXPECT_EQ(client.put(first["url"], bytes), 200);
    EXPECT_EQ(client.put(first["url"], bytes), 409);  // one object per upload
    EXPECT_EQ(client.settled(luis, first["uploadId"])["status"], "COMPLETED");

    // With a lifetime of zero seconds the URL has already lapsed when it is handed out, so there
    // is no need to wait. `first` was signed before this change.
    server.control("POST", "/objects/url-lifetime", {{"seconds", 0}});
    const auto lapsed = presign();
    EXPECT_EQ(client.put(lapsed["url"], bytes), 403);

    // The browser's preflight from the interface's origins, and the PUT's own answer.
    auto http = server.client();
    // A preflight is about the path and the origin only. It is sent without regard to this URL
    // having been used already.
    const auto path = path_of(first["url"]);
    auto preflight = http.Options(path.c_str(), {{"Origin", "app://localhost"},
                                                 {"Access-Control-Request-Method", "PUT"},
                                                 {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "app://localhost");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "content-type");
    auto foreign = http.Options(
        path.c_str(), {{"Origin", "https://elsewhere.example"}, {"Access-Control-Request-Method", "PUT"}});
    ASSERT_TRUE(foreign);
    // A missing header reads as an empty string, and without it a browser does not let the foreign
    // page go on to the PUT.
    EXPECT_EQ(foreign->get_header_value("Access-Control-Allow-Origin"), "");
    // The object of this URL is already stored, which would mean 409. Getting 403 shows that the
    // forced refusal was the one to answer.
    server.control("POST", "/objects/refuse-next", {{"status", 403}});
    auto refused = http.Put(path.c_str(), {{"Origin", "http://localhost:5173"}}, bytes,
                            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    // The refusal carries the header too. Without it the browser would hide the answer, and the
    // interface would see a network error instead of the 403.
    EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), "http://localhost:5173");
}

// The first Ventas defines the entity; later ones lacking its fields need a review.
class Review : public Ingestion {
protected:
    void SetUp() override {
        // A failed assertion in SetUp() keeps the test itself from running, so no test goes on
        // without the table. After it Ventas has 3 rows, the number later tests compare with to
        // show that nothing was added.
        ASSERT_EQ(client.upload(luis, "ventas-enero.xlsx", make_xlsx(kVentas))["status"], "COMPLETED");
    }

    // Answers the first option for that field and kind, or null. It points into `review`, which
    // the caller has to keep while using it.
    static const json* option_for(const json& review, const std::string& field, const std::string& kind) {
        for (const auto& option : review["options"]) {
            if (option["targetField"] == field && option["kind"] == kind) {
                return &option;
            }
        }
        return nullptr;
    }
};

TEST_F(Review, AcceptingTheProposedCorrectionsLoadsTheRowsWithTheFieldsFilledIn) {
    StreamReader stream(server.port(), luis);
    ASSERT_TRUE(stream.wait_for_status());
    // Cliente and Total are missing. "Nombre cliente" can stand for the first, and the second can
    // be worked out from Cantidad and Precio.
    const auto febrero = make_xlsx({{"Ventas",
                                     {{"Fecha", "Nombre cliente", "Cantidad", "Precio"},
                                      {"2024-02-01", "Este", 4, 5},
                                      {"2024-02-03", "Oeste", 2, 1.5}}}});
    // upload() also returns when the job stops for a review, so the job is still open here.
    const auto waiting = client.upload(luis, "ventas-2024-02.xlsx", febrero);
    ASSERT_EQ(waiting["status"], "NEEDS_REVIEW");

    const auto listed = client.get(luis, "/docengine/ingestion-reviews");
    ASSERT_EQ(listed["items"].size(), 1u);
    const auto review = listed["items"][0];
    auto single =
        client.get(luis, "/docengine/ingestion-jobs/" + waiting["jobId"].get<std::string>() + "/review");
    EXPECT_EQ(single["httpStatus"], 200);
    // The client adds this key to each answer. The copy inside the list does not have it, so it
    // goes before the two are compared.
    single.erase("httpStatus");
    EXPECT_EQ(single, review);
    EXPECT_EQ(review["jobId"], waiting["jobId"]);
    EXPECT_EQ(review["uploadId"], waiting["uploadId"]);
    EXPECT_EQ(review["fileName"], "ventas-2024-02.xlsx");
    EXPECT_EQ(review["canDecide"], true);
    // Each error reads missing:Entity.Field, and the options refer to these same texts in
    // "resolves".
    EXPECT_EQ(review["errors"], json({"missing:Ventas.Cliente", "missing:Ventas.Total"}));
    EXPECT_EQ(review["unresolved"], json::array());
    for (const auto& option : review["options"]) {
        EXPECT_EQ(keys_of(option), (std::set<std::string>{"id", "kind", "entity", "targetField", "resolves",
                                                          "recommended", "explanation", "preview"}));
    }
    // Computed from the file: the renamed column for Cliente, Cantidad × Precio for
    // Total (learned from January), the file's period is not offered for a non-date.
    const auto* column = option_for(review, "Cliente", "column");
    const auto* formula = option_for(review, "Total", "formula");
    const auto* constant = option_for(review, "Cliente", "constant");
    // Checked together before they are followed below, since option_for() gives null for an option
    // that was not offered.
    ASSERT_TRUE(column && formula && constant && option_for(review, "Total", "omit"));
    EXPECT_EQ((*column)["recommended"], true);
    EXPECT_EQ((*column)["preview"], json({"Este", "Oeste"}));
    EXPECT_EQ((*formula)["recommended"], true);
    // Worked out from the two February rows, 4 × 5 = 20 and 2 × 1.5 = 3, and shown as text.
    EXPECT_EQ((*formula)["preview"], json({"20", "3"}));
    EXPECT_EQ((*formula)["resolves"], json({"missing:Ventas.Total"}));
    EXPECT_EQ((*constant)["recommended"], false);
    // "Norte" is the client in two of January's three rows. It is offered for both new rows but
    // not recommended, as the file has a column of its own for the field.
    EXPECT_EQ((*constant)["preview"], json({"Norte", "Norte"}));
    EXPECT_EQ(option_for(review, "Cliente", "period"), nullptr);

    const std::string path = "/docengine/ingestion-jobs/" + review["jobId"].get<std::string>() + "/review";
    // None of these may close the review or change it, because the valid decision below is made on
    // the same job and has to find it open.
    const struct {
        const char* name;
        json body;
    } refused[] = {
        {"nothing chosen", {{"accept", json::array()}}},
        {"two ways for one field", {{"accept", {(*column)["id"], (*constant)["id"]}}}},
        {"an unknown option", {{"accept", {"opt-999"}}}},
        {"no decision", json::object()},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(client.post(luis, path, r.body)["httpStatus"], 422);
    }
    EXPECT_EQ(client.post(luis, path, {{"accept", {(*column)["id"], (*formula)["id"]}}})["httpStatus"], 200);
    // The first decision is final: a cancellation that comes after it is a conflict and must not
    // stop the load.
    EXPECT_EQ(client.post(luis, path, {{"dismiss", true}})["httpStatus"], 409);

    const auto done = client.settled(luis, waiting["uploadId"]);
    EXPECT_EQ(done["status"], "COMPLETED");
    EXPECT_EQ(done["message"], "Se cargaron 2 filas en la tabla Ventas.");
    // Five states, as accepting sends the waiting job back to PROCESSING before it completes.
    EXPECT_EQ(statuses(events_until(stream, waiting["uploadId"], 5)),
              (std::vector<std::string>{"PENDING", "PROCESSING", "NEEDS_REVIEW", "PROCESSING", "COMPLETED"}));
    EXPECT_EQ(client.get(luis, "/docengine/ingestion-reviews")["items"], json::array());

    const auto loaded = datasets();
    const auto* ventas = entity_named(loaded, "Ventas");
    ASSERT_NE(ventas, nullptr);
    // January's 3 rows plus February's 2, in the same table.
    EXPECT_EQ((*ventas)["rowCount"], 5);
    EXPECT_EQ((*ventas)["fields"].size(), 5u);  // "Nombre cliente" became Cliente, no field of its own
    EXPECT_EQ(
        (*ventas)["rows"][3],
        json({{"Fecha", "2024-02-01"}, {"Cliente", "Este"}, {"Cantidad", 4}, {"Precio", 5}, {"Total", 20}}));
    // 2 × 1.5. The JSON library compares numbers by value, so 3 and 3.0 are equal here.
    EXPECT_EQ((*ventas)["rows"][4]["Total"], 3);
}

// Only what means the field is offered: a column named like it, never a calculation
// guessed from two columns that happen to hold numbers (dates among them: office suites
// store them as serial numbers), nor a value only some earlier rows had.
TEST_F(Review, OnlyOptionsThatMeanTheFieldAreOffered) {
    // Only Precio is missing. Fecha holds date serial numbers, plain numbers to the reader, so a
    // guess at a formula would have them at hand as one more numeric column.
    const auto abril = make_xlsx({{"Ventas",
                                   {{"Fecha", "Cliente", "Cantidad", "Precio unitario", "Total"},
                                    {45385, "Norte", 4, 12.5, 50},
                                    {45390, "Sur", 1, 8, 8}}}});
    const auto waiting = client.upload(luis, "ventas-abril.xlsx", abril);
    ASSERT_EQ(waiting["status"], "NEEDS_REVIEW");
    const auto review = client.get(luis, "/docengine/ingestion-reviews")["items"][0];
    std::vector<std::string> kinds;
    for (const auto& option : review["options"]) {
        kinds.push_back(option["kind"]);
    }
    // The complete list in order, so an extra option fails the test too. No constant is offered:
    // January's prices were 10, 2.5 and 4, with none repeated.
    EXPECT_EQ(kinds, (std::vector<std::string>{"column", "omit"})) << review.dump();
    const auto* column = option_for(review, "Precio", "column");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ((*column)["recommended"], true);
    EXPECT_EQ((*column)["explanation"], "Usa los valores de la columna \"Precio unitario\" de tu archivo.");
}

// A sheet that only shares a name with an entity is first offered as a table of its own.
TEST_F(Review, ASheetSharingOnlyItsNameIsOfferedFirstAsATableOfItsOwn) {
    // Of the five columns of Ventas this sheet has only Total, so four are missing and its other
    // two are unknown to the table.
    const auto waiting = client.upload(
        luis, "ventas-tiendas.xlsx",
        make_xlsx(
            {{"Ventas",
              {{"Tienda", "Región", "Total"}, {"Miraflores", "Lima", 120}, {"Cayma", "Arequipa", 80}}}}));
    ASSERT_EQ(waiting["status"], "NEEDS_REVIEW");
    const auto review = client.get(luis, "/docengine/ingestion-reviews")["items"][0];
    ASSERT_FALSE(review["options"].empty());
    const auto& apart = review["options"][0];
    EXPECT_EQ(apart["kind"], "new_entity");
    EXPECT_EQ(apart["recommended"], true);
    // It settles the errors of the review on its own, which is why accepting this single option
    // below is enough.
    EXPECT_EQ(apart["resolves"], review["errors"]);
    EXPECT_EQ(apart["explanation"],
              "Tu hoja Ventas comparte solo 1 de las 5 columnas de Ventas: cárgala aparte como la tabla "
              "Ventas (2), "
              "sin mezclarla.");
    for (const auto& option : review["options"]) {
        // Tienda and Región are no client, date or price, and nothing is joined.
        EXPECT_NE(option["kind"], "column") << option.dump();
        EXPECT_NE(option["kind"], "concat") << option.dump();
        // Exactly one option may be recommended. The comparison is by content, so it holds for the
        // first option and no other.
        EXPECT_EQ(option["recommended"], option == apart) << option.dump();
    }

    const std::string path = "/docengine/ingestion-jobs/" + review["jobId"].get<std::string>() + "/review";
    EXPECT_EQ(client.post(luis, path, {{"accept", json::array({apart["id"]})}})["httpStatus"], 200);
    const auto done = client.settled(luis, waiting["uploadId"]);
    EXPECT_EQ(done["status"], "COMPLETED") << done.dump();
    EXPECT_EQ(done["message"], "Se cargaron 2 filas en la tabla Ventas (2).");
    // The old table keeps its 3 rows and the 2 new ones are in the table with the number added to
    // its name.
    EXPECT_EQ(rows_of("Ventas"), 3);
    EXPECT_EQ(rows_of("Ventas (2)"), 2);
}

TEST_F(Review, CancellingEndsTheJobAndLoadsNothing) {
    // Cliente, Precio and Total are missing, so the job cannot finish by itself and waits to be
    // decided.
    const auto waiting = client.upload(luis, "ventas-marzo.xlsx",
                                       make_xlsx({{"Ventas", {{"Fecha", "Cantidad"}, {"2024-03-01", 1}}}}));
    ASSERT_EQ(waiting["status"], "NEEDS_REVIEW");
    const std::string path = "/docengine/ingestion-jobs/" + waiting["jobId"].get<std::string>() + "/review";
    EXPECT_EQ(client.post(luis, path, {{"dismiss", true}})["httpStatus"], 200);
    const auto ended = client.settled(luis, waiting["uploadId"]);
    // A cancelled load has no state of its own: it ends as FAILED, and the code at the start of
    // the message tells it from other failures.
    EXPECT_EQ(ended["status"], "FAILED");
    EXPECT_EQ(ended["message"],
              "[409] review_cancelled: La carga de ventas-marzo.xlsx se canceló en la revisión.");
    // Once decided, the review is gone from its address as well, not only from the list.
    EXPECT_EQ(client.get(luis, path)["httpStatus"], 404);
    EXPECT_EQ(rows_of("Ventas"), 3);
}

TEST_F(Review, AnOmittedFieldLoadsWithoutItAndOthersLeftOutFailTheJob) {
    const auto waiting =
        client.upload(luis, "ventas-abril.xlsx",
                      make_xlsx({{"Ventas", {{"Fecha", "Cliente", "Cantidad"}, {"2024-04-01", "Sur", 1}}}}));
    ASSERT_EQ(waiting["status"], "NEEDS_REVIEW");
    const auto review = client.get(luis, "/docengine/ingestion-reviews")["items"][0];
    const std::string path = "/docengine/ingestion-jobs/" + review["jobId"].get<std::string>() + "/review";
    // Precio and Total are missing; omitting only Total leaves Precio unresolved.
    EXPECT_EQ(
        client.post(luis, path, {{"accept", {(*option_for(review, "Total", "omit"))["id"]}}})["httpStatus"],
        200);
    // The decision was answered with 200, since its form is valid. That a field is still
    // unresolved comes out afterwards, as the end of the job.
    const auto ended = client.settled(luis, waiting["uploadId"]);
    EXPECT_EQ(ended["status"], "FAILED");
    EXPECT_EQ(ended["message"], "[422] missing_fields: Faltan columnas obligatorias: Ventas · Precio.");
    // Omitting one field did not bring in part of the file: January's rows are alone in the table.
    EXPECT_EQ(rows_of("Ventas"), 3);
}

TEST_F(Ingestion, OverlappingValuesAreSuggestedAsALinkWithRealCounts) {
    ASSERT_EQ(client.upload(luis, "clientes.xlsx",
                            make_xlsx({{"Clientes",
                                        {{"id", "zona"},
                                         {"C1", "Norte"},
                                         {"C2", "Sur"},
                                         {"C3", "Este"},
                                         {"C4", "Oeste"}}}}))["status"],
              "COMPLETED");
    // With a single table there is nothing to link it to, so the suggestion below has to come from
    // loading the second one.
    EXPECT_EQ(client.get(luis, "/docengine/link-suggestions")["items"], json::array());
    // Four of the five cliente_id values exist in Clientes and C9 does not: 4 / 5 = 0.8 of
    // coverage. C2 appears twice and counts as two matches but as one sample. C4, which no order
    // uses, does not lower the figure.
    ASSERT_EQ(client.upload(luis, "pedidos.xlsx",
                            make_xlsx({{"Pedidos",
                                        {{"pedido", "cliente_id", "monto"},
                                         {"P1", "C1", 10.5},
                                         {"P2", "C2", 20.25},
                                         {"P3", "C2", 5.5},
                                         {"P4", "C9", 7.75},
                                         {"P5", "C3", 1.5}}}}))["status"],
              "COMPLETED");

    const auto items = client.get(luis, "/docengine/link-suggestions")["items"];
    ASSERT_EQ(items.size(), 1u) << items.dump();
    auto suggestion = items[0];
    const std::string id = suggestion["id"];
    // The id is made by the server and cannot be known beforehand. It is kept for the requests
    // below and taken out so that the rest can be compared whole.
    suggestion.erase("id");
    EXPECT_EQ(suggestion, json({{"sourceEntity", "Pedidos"},
                                {"sourceField", "cliente_id"},
                                {"targetEntity", "Clientes"},
                                {"targetField", "id"},
                                {"coverage", 0.8},
                                {"matched", 4},
                                {"total", 5},
                                {"samples", {"C1", "C2", "C3"}},
                                {"canDecide", true}}));

    // A body without a decision is refused and leaves the suggestion open, as the acceptance that
    // follows shows.
    EXPECT_EQ(client.post(luis, "/docengine/link-suggestions/" + id, json::object())["httpStatus"], 422);
    const auto linked = client.post(luis, "/docengine/link-suggestions/" + id, {{"accept", true}});
    // The counts are of rows: P1, P2, P3 and P5 are linked, while P4 is left pending because its
    // client C9 does not exist.
    EXPECT_EQ(linked["linked"], 4);
    EXPECT_EQ(linked["pending"], 1);
    // As with reviews, the first decision stands and a later, opposite one is a conflict.
    EXPECT_EQ(client.post(luis, "/docengine/link-suggestions/" + id, {{"dismiss", true}})["httpStatus"], 409);
    EXPECT_EQ(client.get(luis, "/docengine/link-suggestions")["items"], json::array());
    EXPECT_EQ(datasets()["links"], json::array({{{"sourceEntity", "Pedidos"},
                                                 {"sourceField", "cliente_id"},
                                                 {"targetEntity", "Clientes"},
                                                 {"targetField", "id"}}}));
}

TEST_F(Ingestion, UploadsReviewsAndSuggestionsStayInTheirTenantAndOnlyTheUploaderOrAnAdminDecides) {
    server.control("POST", "/tenants",
                   {{"name", "Otra"}, {"users", {{{"userName", "@otra"}, {"role", "ADMIN"}}}}});
    const auto otra = server.token_for("@otra");
    const auto ana = server.token_for("@ana");
    const auto invitado = server.token_for("@invitado");
    // A user of the same tenant, allowed to upload, who did not upload these files.
    const std::string tenant = server.control("POST", "/token", {{"userName", "@ana"}})["tenantId"];
    ASSERT_EQ(client.post(ana, "/auth/superadmin/users",
                          {{"tenantId", tenant},
                           {"userName", "@marta"},
                           {"role", "USER"},
                           {"permissions", {"CREATE", "READ", "UPDATE"}}})["httpStatus"],
              201);
    // She has the CREATE permission, so the 403 she gets below can only come from not being the
    // uploader. @invitado is the opposite case, a user who may not upload either.
    const auto marta = server.token_for("@marta");

    const auto clientes = make_xlsx({{"Clientes", {{"id", "zona"}, {"C1", "Norte"}, {"C2", "Sur"}}}});
    ASSERT_EQ(client.upload(luis, "clientes.xlsx", clientes)["status"], "COMPLETED");
    // Each of the three orders names an existing client, so accepting the link at the end has to
    // join 3 rows.
    ASSERT_EQ(client.upload(
                  luis, "pedidos.xlsx",
                  make_xlsx({{"Pedidos",
                              {{"pedido", "cliente"}, {"P1", "C1"}, {"P2", "C1"}, {"P3", "C2"}}}}))["status"],
              "COMPLETED");
    // The table already has "zona" and this file does not, which leaves the job waiting for the
    // whole test.
    const auto waiting = client.upload(luis, "clientes-2.xlsx", make_xlsx({{"Clientes", {{"id"}, {"C3"}}}}));
    ASSERT_EQ(waiting["status"], "NEEDS_REVIEW");
    const std::string job = waiting["jobId"];
    const std::string upload = waiting["uploadId"];
    const std::string suggestion = client.get(luis, "/docengine/link-suggestions")["items"][0]["id"];

    // Another tenant sees none of it and reaches none of it.
    EXPECT_EQ(client.get(otra, "/docengine/ingestion-reviews")["items"], json::array());
    EXPECT_EQ(client.get(otra, "/docengine/link-suggestions")["items"], json::array());
    // The limits, unlike the data, can be read from the other tenant too.
    EXPECT_EQ(client.get(otra, "/docengine/ingestion-limits")["maxSheets"], 20);
    // Another tenant gets 404, as if the job did not exist, while users of the same tenant, who
    // can see it, get 403. None of these requests may decide anything: the review and the
    // suggestion are still open for @ana at the end. A null body belongs to the GET requests,
    // which do not send it.
    const struct {
        const char* name;
        std::string token;
        std::string method;
        std::string path;
        json body;
        int status;
        std::string field;  // the field a 422 names
    } requests[] = {
        {"other tenant, status", otra, "GET", "/docengine/uploads/" + upload + "/status", nullptr, 404, ""},
        {"other tenant, review", otra, "GET", "/docengine/ingestion-jobs/" + job + "/review", nullptr, 404,
         ""},
        {"other tenant, decide review",
         otra,
         "POST",
         "/docengine/ingestion-jobs/" + job + "/review",
         {{"dismiss", true}},
         404,
         ""},
        {"other tenant, decide link",
         otra,
         "POST",
         "/docengine/link-suggestions/" + suggestion,
         {{"dismiss", true}},
         404,
         ""},
        {"viewer, decide review",
         invitado,
         "POST",
         "/docengine/ingestion-jobs/" + job + "/review",
         {{"dismiss", true}},
         403,
         ""},
        {"viewer, decide link",
         invitado,
         "POST",
         "/docengine/link-suggestions/" + suggestion,
         {{"dismiss", true}},
         403,
         ""},
        {"same tenant, not the uploader, decide review",
         marta,
         "POST",
         "/docengine/ingestion-jobs/" + job + "/review",
         {{"dismiss", true}},
         403,
         ""},
        {"same tenant, not the uploader, decide link",
         marta,
         "POST",
         "/docengine/link-suggestions/" + suggestion,
         {{"accept", true}},
         403,
         ""},
        {"viewer, upload", invitado, "GET", "/docengine/url/presigned?name=a.xlsx&size=10", nullptr, 403, ""},
        {"no token", "", "GET", "/docengine/ingestion-reviews", nullptr, 401, ""},
        {"bad presign", luis, "GET", "/docengine/url/presigned?name=a.xlsx&size=-1", nullptr, 422, "size"},
        // Decisions are booleans; anything else is named, not guessed.
        {"review, dismiss as text",
         luis,
         "POST",
         "/docengine/ingestion-jobs/" + job + "/review",
         {{"dismiss", "yes"}},
         422,
         "dismiss"},
        {"link, accept as a number",
         luis,
         "POST",
         "/docengine/link-suggestions/" + suggestion,
         {{"accept", 1}},
         422,
         "accept"},
        {"link, dismiss as null",
         luis,
         "POST",
         "/docengine/link-suggestions/" + suggestion,
         {{"dismiss", nullptr}},
         422,
         "dismiss"},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.name);
        const auto answer =
            r.method == "GET" ? client.get(r.token, r.path) : client.post(r.token, r.path, r.body);
        EXPECT_EQ(answer["httpStatus"], r.status);
        // Only the 422 cases name a field. An empty name means that the status is the whole
        // expectation.
        if (!r.field.empty()) {
            EXPECT_EQ(answer["field"], r.field);
        }
    }

    // The same tenant sees them; the flag tells who may decide.
    EXPECT_EQ(client.get(invitado, "/docengine/ingestion-reviews")["items"][0]["canDecide"], false);
    EXPECT_EQ(client.get(invitado, "/docengine/link-suggestions")["items"][0]["canDecide"], false);
    EXPECT_EQ(client.get(marta, "/docengine/ingestion-reviews")["items"][0]["canDecide"], false);
    EXPECT_EQ(client.get(marta, "/docengine/link-suggestions")["items"][0]["canDecide"], false);
    EXPECT_EQ(client.get(ana, "/docengine/ingestion-reviews")["items"][0]["canDecide"], true);
    EXPECT_EQ(client.get(ana, "/docengine/link-suggestions")["items"][0]["canDecide"], true);
    // The link is decided first and the review after it. Both succeed, which shows that the
    // refused requests had left them untouched.
    EXPECT_EQ(client.post(ana, "/docengine/link-suggestions/" + suggestion, {{"accept", true}})["linked"], 3);
    EXPECT_EQ(
        client.post(ana, "/docengine/ingestion-jobs/" + job + "/review", {{"dismiss", true}})["httpStatus"],
        200);
    // The uploader sees the outcome of a decision made by someone else: the job ends as a
    // cancelled one does.
    EXPECT_EQ(client.settled(luis, upload)["status"], "FAILED");
}

}  // namespace
}  // namespace devserver::testing
