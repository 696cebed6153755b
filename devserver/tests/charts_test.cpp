// The chart studio's backend: chart jobs as the client follows them (answer, live
// event, feed, status), saved charts with what their summaries derive from the specs,
// tenant scope, permissions and test controls. The charts' content is the reader's
// (tested with it); here only its shape is.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devserver/charts/saved_charts.h"
#include "ingestion_client.h"
#include "stream_reader.h"
#include "test_server.h"
#include "workbook_fixture.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// --- What a saved chart's summary derives from its charts ------------------------------

TEST(SavedChartSummary, ChartTypeIsTheSpecsMarkOrTheFirstMarkInside) {
    // The search goes depth first in document order: in the hconcat case the point nested in the
    // first vconcat wins over the bar that stands higher up but later. A layer with no mark of its
    // own is passed over, and an empty mark string counts as none. The last three rows have no
    // usable mark: a theta channel gives arc, anything else bar, even when "layer" is not a list.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"mark":"bar"})", "bar"},
        {R"({"mark":{"type":"line","point":true}})", "line"},
        {R"({"layer":[{"encoding":{}},{"mark":"area"},{"mark":"rule"}]})", "area"},
        {R"({"hconcat":[{"vconcat":[{"mark":{"type":"point"}}]},{"mark":"bar"}]})", "point"},
        {R"({"concat":[{"mark":"rect"}]})", "rect"},
        {R"({"facet":{"row":{"field":"a"}},"spec":{"layer":[{"mark":"tick"}]}})", "tick"},
        {R"({"repeat":["a","b"],"spec":{"mark":"circle"}})", "circle"},
        // No mark anywhere: guessed from the encoding.
        {R"({"encoding":{"theta":{"field":"n"}}})", "arc"},
        {R"({"mark":"","encoding":{"x":{"field":"a"}}})", "bar"},
        {R"({"layer":"not a list"})", "bar"},
    };
    // The spec is printed on failure because the rows carry no other label.
    for (const auto& [spec, type] : cases) {
        EXPECT_EQ(chart_type_of(json::parse(spec)), type) << spec;
    }
}

TEST(SavedChartSummary, TitleIsTheFirstChartTitleElseTheRepliesFirstSentence) {
    // This reply has no sentence end, so the title has to come from cutting it. The expected one
    // keeps 56 characters and adds the ellipsis; the next word, "último", would have brought the
    // text to 63. The cut falls between words, never inside one.
    const std::string long_reply =
        "Las ventas de la región norte crecieron mucho durante el último trimestre del año pasado";
    // A blank chart title is skipped in favour of the next chart's, and the chosen title is
    // trimmed. In a reply the dot of "3.5" does not end the sentence, the closing full stop is
    // dropped, a question mark stays, and a line break ends the title too. With neither a title
    // nor any text left, the fixed "Gráficos guardados" is used.
    const struct {
        std::string reply;
        json charts;
        std::string title;
    } cases[] = {
        {"Una respuesta.",
         json::parse(R"([{"title":"  ","spec":{}},{"title":" Ventas por mes ","spec":{}}])"),
         "Ventas por mes"},
        {"Las ventas subieron 3.5 puntos. Sobre todo en marzo.", json::parse(R"([{"spec":{}}])"),
         "Las ventas subieron 3.5 puntos"},
        {"¿Qué región vende más? La norte.", json::array(), "¿Qué región vende más?"},
        {"  Primera línea\nsegunda línea", json::array(), "Primera línea"},
        {long_reply, json::array(), "Las ventas de la región norte crecieron mucho durante el…"},
        {" \n ", json::array(), "Gráficos guardados"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saved_chart_title(c.reply, c.charts), c.title) << c.reply;
    }
}

// --- The endpoints ---------------------------------------------------------------------

Options quick_jobs() {
    // The short delay keeps the tests that wait for a finished job quick. The restart test starts
    // from these options too and then switches to storage on disk.
    auto options = test_options();
    options.job_delay = std::chrono::milliseconds(5);
    return options;
}

// The least a chart needs here: a mark to derive the type from and an empty inline data set, in an
// object, since saving refuses a spec that is not one.
json spec_of(const char* mark) {
    return {{"mark", mark}, {"data", {{"values", json::array()}}}};
}

// Three charts: bar, bar (as a mark object) and line.
json three_charts() {
    // The second chart has neither title nor explanation, so saving this list also shows that both
    // are optional. Its summary is the types bar, bar, line, and the title of the first chart.
    return json::array({{{"title", "Ventas por región"}, {"spec", spec_of("bar")}, {"explanation", "Suma."}},
                        {{"spec", {{"mark", {{"type", "bar"}}}}}},
                        {{"title", "Evolución"}, {"spec", spec_of("line")}}});
}

// The payloads of every "chart-generation" event of one job, in arrival order.
std::vector<json> chart_events(const std::string& stream, const std::string& job_id) {
    // Works on the whole text received so far, so callers can call it again as the stream grows
    // and always get the list from the first event on.
    std::vector<json> out;
    const std::string marker = "event: chart-generation\ndata: ";
    for (auto at = stream.find(marker); at != std::string::npos; at = stream.find(marker, at + 1)) {
        const auto start = at + marker.size();
        // The payload runs to the end of its line. When the last event has arrived only in part
        // there is no line end yet, and substr takes what is left; parsing with exceptions turned
        // off then yields a discarded value instead of throwing in the middle of a wait.
        auto payload = json::parse(stream.substr(start, stream.find('\n', start) - start), nullptr, false);
        // The object check has to come first, because value() throws on anything that is not an
        // object. Events of other jobs on the same stream are dropped here.
        if (payload.is_object() && payload.value("JobID", "") == job_id) {
            out.push_back(std::move(payload));
        }
    }
    return out;
}

// GoogleTest builds a new fixture object for each test, so every test has its own server and no
// jobs, saved charts or control settings carry over from one to the next. Tests act as @luis
// unless they need another role: he may save charts and delete his own, but not those of others.
class ChartStudio : public ::testing::Test {
protected:
    // Must stay the first member: the client and the token below are initialised from it, and
    // members are built in the order they are declared.
    TestServer server{quick_jobs()};
    httplib::Client http = server.client();
    std::string luis = server.token_for("@luis");

    // The call is qualified because this member hides the free function of the same name. The null
    // default body serves the GET and DELETE calls.
    Answer send(const std::string& method, const std::string& path, const std::string& token,
                const json& body = nullptr) {
        return testing::send(http, method, path, token, body);
    }

    // Starts a job and returns its id without waiting for it to run. The query is appended as it
    // is, so it must bring its own question mark. A status other than 202 is recorded as a failure
    // but does not stop the test; the id is then empty if the answer holds none.
    std::string ask(const std::string& token, const std::string& prompt = "ventas por región",
                    const std::string& query = "") {
        const auto started = send("POST", "/visualizer/charts" + query, token, {{"queryPrompt", prompt}});
        EXPECT_EQ(started.status, 202) << started.body.dump();
        return started.body.value("jobId", "");
    }

    // Drops the HTTP status, so an error's body comes back like any other. Tests that check for
    // 404 or 403 use send instead.
    json job(const std::string& token, const std::string& id) {
        return send("GET", "/visualizer/charts/jobs/" + id, token).body;
    }

    // Polls the job's status; an answer without one counts as not there yet. A passing state can
    // go by between two polls, so wait for PROCESSING only while the job is held there, as the
    // tests below do.
    bool reaches(const std::string& token, const std::string& id, const std::string& status) {
        return eventually([&] { return job(token, id).value("status", "") == status; });
    }

    // Returns the summary the server answers with, which has the new id and the derived title but
    // not the charts themselves.
    json save(const std::string& token, const std::string& reply, const json& charts) {
        const auto saved =
            send("POST", "/visualizer/saved-charts", token, {{"reply", reply}, {"charts", charts}});
        EXPECT_EQ(saved.status, 201) << saved.body.dump();
        return saved.body;
    }

    // Looks through one page of at most 50 notifications and matches on both type and job id.
    // Gives null when there is no such record, which callers test for before reading fields, or
    // expect when the job is another tenant's.
    json feed_record(const std::string& token, const std::string& job_id) {
        const auto feed = send("GET", "/notifications?limit=50", token).body;
        for (const auto& item : feed["items"]) {
            if (item["type"] == "chart_generation" && item["resourceId"] == job_id) {
                return item;
            }
        }
        return nullptr;
    }

    // The new user is an ADMIN, so what they are refused in the tenant test comes from the tenant
    // boundary and not from a missing permission.
    std::string other_tenant_token() {
        server.control("POST", "/tenants",
                       {{"name", "Otra"}, {"users", {{{"userName", "@otra"}, {"role", "ADMIN"}}}}});
        return server.token_for("@otra");
    }
};

TEST_F(ChartStudio, JobAnswersAtOnceThenCompletesOnTheStreamTheFeedAndItsStatus) {
    // The stream must be open before the job is asked for; otherwise its PENDING event could go
    // out with nobody listening and the list of states below would lack it.
    StreamReader stream(server.port(), luis);
    ASSERT_TRUE(stream.wait_for_status());

    const auto started = send("POST", "/visualizer/charts?provider=claude&model=claude-3-5-sonnet-20241022",
                              luis, {{"queryPrompt", "ventas por región"}});
    ASSERT_EQ(started.status, 202) << started.body.dump();
    EXPECT_EQ(started.body["message"], "La generación de gráficos ha comenzado");
    const std::string id = started.body["jobId"];
    ASSERT_FALSE(id.empty());

    // The answer to the POST carries just a message and the id, so the result has to be fetched
    // from the job's status once it has finished.
    ASSERT_TRUE(reaches(luis, id, "COMPLETED"));
    const auto done = job(luis, id);
    EXPECT_FALSE(done.contains("message"));
    ASSERT_TRUE(done["data"]["reply"].is_string()) << done.dump();
    ASSERT_TRUE(done["data"]["charts"].is_array()) << done.dump();
    // Checks shape alone. No data has been loaded for this tenant, so an empty list of charts
    // passes as well.
    for (const auto& chart : done["data"]["charts"]) {
        EXPECT_TRUE(chart["spec"].is_object()) << chart.dump();
    }

    // Every state went out as "chart-generation", in order; the last carries the result.
    ASSERT_TRUE(eventually([&] {
        // The stream is read apart from the status requests, so the job may already show COMPLETED
        // there before its last event has been received here.
        const auto events = chart_events(stream.text(), id);
        return !events.empty() && events.back()["Status"] == "COMPLETED";
    })) << stream.text();
    const auto events = chart_events(stream.text(), id);
    std::vector<std::string> states;
    for (const auto& event : events) {
        states.push_back(event["Status"]);
    }
    // Compares the whole list, so a state that is missing, repeated or out of order fails.
    EXPECT_EQ(states, (std::vector<std::string>{"PENDING", "PROCESSING", "COMPLETED"}));
    // The event carries the same result as the status endpoint, so a client may use either. The
    // PENDING event has no Data key at all, not a null one.
    EXPECT_EQ(events.back()["Data"], done["data"]);
    EXPECT_FALSE(events.front().contains("Data"));

    // The feed keeps one record of the job, in its last state, with the provider asked for.
    const auto record = feed_record(luis, id);
    // Stops the test when the record is missing, since the lines below read its fields.
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["status"], "COMPLETED");
    EXPECT_EQ(record["title"], "Gráficos generados");
    EXPECT_TRUE(record.contains("finishedAt"));
    EXPECT_EQ(record["payload"]["provider"], "claude");
    EXPECT_EQ(record["payload"]["model"], "claude-3-5-sonnet-20241022");
    EXPECT_EQ(record["payload"]["data"], done["data"]);
}

TEST_F(ChartStudio, RequestNeedsAPromptAndAKnownProvider) {
    // An empty provider or model in the query counts as not given. A prompt of one space is
    // accepted while an empty one is not. Problems with the prompt, including a body that is not
    // an object, answer 400; an unknown provider answers 422.
    const struct {
        const char* query;
        json body;
        int status;
        const char* field;
        const char* provider;  // kept on the job when accepted
    } cases[] = {
        {"", {{"queryPrompt", "ventas"}}, 202, "", "gemini"},
        {"?provider=&model=", {{"queryPrompt", " "}}, 202, "", "gemini"},
        {"?provider=claude", {{"queryPrompt", "ventas"}}, 202, "", "claude"},
        {"?provider=openai", {{"queryPrompt", "ventas"}}, 422, "provider", ""},
        {"", {{"queryPrompt", ""}}, 400, "queryPrompt", ""},
        {"", {{"queryPrompt", 7}}, 400, "queryPrompt", ""},
        {"", json::object(), 400, "queryPrompt", ""},
        {"", json::array({"ventas"}), 400, "queryPrompt", ""},
    };
    for (const auto& c : cases) {
        const auto answer = send("POST", std::string("/visualizer/charts") + c.query, luis, c.body);
        EXPECT_EQ(answer.status, c.status) << c.query << " " << c.body.dump();
        if (c.status != 202) {
            EXPECT_EQ(answer.body["field"], c.field) << c.body.dump();
            continue;
        }
        const std::string id = answer.body["jobId"];
        // Read straight after the 202, without waiting: the feed has its record, with the provider
        // already settled, from the moment the job is accepted.
        const auto record = feed_record(luis, id);
        ASSERT_TRUE(record.is_object()) << c.query;
        EXPECT_EQ(record["payload"]["provider"], c.provider) << c.query;
        // With no model asked for, the key is left out rather than stored empty.
        EXPECT_FALSE(record["payload"].contains("model")) << c.query;
    }
}

TEST_F(ChartStudio, ControlsFailTheNextJobsAndHoldThemInProcessing) {
    StreamReader stream(server.port(), luis);
    ASSERT_TRUE(stream.wait_for_status());
    // The control has to be set before the jobs are asked for, and the order of the two requests
    // matters: the first one uses up the single failure and the second runs as usual.
    server.control("POST", "/charts", {{"failNext", 1}, {"message", "El proveedor no respondió."}});
    const auto failed = ask(luis);
    const auto next = ask(luis);
    ASSERT_TRUE(reaches(luis, failed, "FAILED"));
    // Whole-object comparison, so this also proves that a failed job has no data key.
    EXPECT_EQ(job(luis, failed), (json{{"status", "FAILED"}, {"message", "El proveedor no respondió."}}));
    // Only the next one fails.
    ASSERT_TRUE(reaches(luis, next, "COMPLETED"));
    // The emptiness check comes first because back() on an empty vector is undefined.
    ASSERT_TRUE(eventually([&] {
        return !chart_events(stream.text(), failed).empty() &&
               chart_events(stream.text(), failed).back()["Status"] == "FAILED";
    }));
    const auto event = chart_events(stream.text(), failed).back();
    EXPECT_EQ(event["Message"], "El proveedor no respondió.");
    EXPECT_FALSE(event.contains("Data"));
    const auto record = feed_record(luis, failed);
    EXPECT_EQ(record["title"], "No se pudieron generar los gráficos");
    EXPECT_EQ(record["message"], "El proveedor no respondió.");

    // Without a message, the default one.
    server.control("POST", "/charts", {{"failNext", 1}, {"message", nullptr}});
    // The null message brings back the default text in place of the one set earlier in this test.
    const auto plain = ask(luis);
    ASSERT_TRUE(reaches(luis, plain, "FAILED"));
    EXPECT_EQ(job(luis, plain)["message"], "Falla simulada de la generación de gráficos.");

    // Held: PROCESSING until released, then the outcome.
    server.control("POST", "/charts", {{"holdMs", 600000}});
    // The hold of 600000 ms is ten minutes, far longer than the test should run, so the job stays
    // in PROCESSING until the release below and the check that it has no data yet does not race
    // with its completion.
    const auto held = ask(luis);
    ASSERT_TRUE(reaches(luis, held, "PROCESSING"));
    EXPECT_FALSE(job(luis, held).contains("data"));
    // Releasing also resets the hold, which the control's answer shows as holdMs 0.
    EXPECT_EQ(server.control("POST", "/charts", {{"release", true}})["holdMs"], 0);
    EXPECT_TRUE(reaches(luis, held, "COMPLETED"));
}

TEST_F(ChartStudio, SavedChartsAreListedNewestFirstWithTypesFromTheirSpecs) {
    // The title comes from the first chart although the reply has a usable first sentence; chart
    // titles take precedence.
    const auto first = save(luis, "Las ventas del norte crecieron. Y mucho.", three_charts());
    EXPECT_EQ(first["title"], "Ventas por región");
    EXPECT_EQ(first["reply"], "Las ventas del norte crecieron. Y mucho.");
    // One type per chart in the charts' order, repeats included, so it can be matched to them by
    // index.
    EXPECT_EQ(first["chartTypes"], json({"bar", "bar", "line"}));
    EXPECT_EQ(first["chartCount"], 3);
    EXPECT_FALSE(first.contains("charts"));
    const auto created = first["createdAt"].get<std::string>();
    // The length fits a UTC timestamp with milliseconds: 10 characters of date, the T, 8 of time,
    // a dot, 3 digits and the Z make 24.
    EXPECT_EQ(created.size(), 24u);
    EXPECT_EQ(created.back(), 'Z');

    // A result without charts is kept for its reply.
    const auto second = save(luis, "No encontré datos de inventario.", json::array());
    EXPECT_EQ(second["title"], "No encontré datos de inventario");
    EXPECT_EQ(second["chartTypes"], json::array());
    EXPECT_EQ(second["chartCount"], 0);

    // Anyone of the tenant sees the history.
    const auto list = send("GET", "/visualizer/saved-charts", server.token_for("@invitado"));
    ASSERT_EQ(list.status, 200);
    ASSERT_EQ(list.body.size(), 2u) << list.body.dump();
    // The two were saved back to back, so the order has to hold even when their createdAt values
    // are the same.
    EXPECT_EQ(list.body[0], second);
    EXPECT_EQ(list.body[1], first);

    const auto opened = send("GET", "/visualizer/saved-charts/" + first["id"].get<std::string>(), luis);
    ASSERT_EQ(opened.status, 200);
    // Opening returns the charts exactly as they were saved, and leaves out the derived chartTypes
    // and chartCount that the list entries carry.
    EXPECT_EQ(opened.body, (json{{"id", first["id"]},
                                 {"title", "Ventas por región"},
                                 {"reply", first["reply"]},
                                 {"charts", three_charts()},
                                 {"createdAt", created}}));

    // The second DELETE answers 404, not 204, so deleting is not silently repeatable. The other
    // entry must remain in the list untouched.
    const auto path = "/visualizer/saved-charts/" + second["id"].get<std::string>();
    EXPECT_EQ(send("DELETE", path, luis).status, 204);
    EXPECT_EQ(send("GET", path, luis).status, 404);
    EXPECT_EQ(send("DELETE", path, luis).status, 404);
    EXPECT_EQ(send("GET", "/visualizer/saved-charts", luis).body, json::array({first}));
}

TEST_F(ChartStudio, SaveRefusesChartsWithoutAnObjectSpec) {
    // The field in the answer is a path to the offending value, with the chart's index counted
    // from zero: in the fifth row the first chart is fine and the second lacks its spec, hence
    // charts[1].spec. Title and explanation may be absent, but must be strings when given.
    const struct {
        json body;
        const char* field;
    } cases[] = {
        {{{"reply", "x"}}, "charts"},
        {{{"reply", "x"}, {"charts", json::object()}}, "charts"},
        {{{"reply", 3}, {"charts", json::array()}}, "reply"},
        {{{"charts", json::array({"bar"})}}, "charts[0]"},
        {{{"charts", json::array({{{"spec", spec_of("bar")}}, {{"title", "sin spec"}}})}}, "charts[1].spec"},
        {{{"charts", json::array({{{"spec", "bar"}}})}}, "charts[0].spec"},
        {{{"charts", json::array({{{"spec", spec_of("bar")}, {"title", 5}}})}}, "charts[0].title"},
        {{{"charts", json::array({{{"spec", spec_of("bar")}, {"explanation", json::array()}}})}},
         "charts[0].explanation"},
    };
    for (const auto& c : cases) {
        const auto answer = send("POST", "/visualizer/saved-charts", luis, c.body);
        EXPECT_EQ(answer.status, 400) << c.body.dump();
        EXPECT_EQ(answer.body["field"], c.field) << c.body.dump();
    }
    // None of the refused requests stored anything, not even the one whose first chart was valid.
    EXPECT_EQ(send("GET", "/visualizer/saved-charts", luis).body, json::array());
    // A missing reply is an empty one.
    const auto saved = save(luis, "", three_charts());
    const auto bare = send("POST", "/visualizer/saved-charts", luis, {{"charts", json::array()}});
    ASSERT_EQ(bare.status, 201);
    EXPECT_EQ(bare.body["reply"], "");
    EXPECT_EQ(bare.body["title"], "Gráficos guardados");
    EXPECT_EQ(saved["title"], "Ventas por región");
}

TEST_F(ChartStudio, JobsAndSavedChartsBelongToTheTenant) {
    const auto otra = other_tenant_token();
    const auto id = ask(luis);
    const auto saved = save(luis, "Hola.", three_charts());
    const auto saved_path = "/visualizer/saved-charts/" + saved["id"].get<std::string>();

    // Another tenant's job or chart answers 404, the same as an id that does not exist, so the
    // answer does not reveal that it is there.
    EXPECT_EQ(send("GET", "/visualizer/charts/jobs/" + id, otra).status, 404);
    EXPECT_EQ(send("GET", "/visualizer/charts/jobs/no-such-job", luis).status, 404);
    EXPECT_EQ(send("GET", saved_path, otra).status, 404);
    EXPECT_EQ(send("DELETE", saved_path, otra).status, 404);
    EXPECT_EQ(send("GET", "/visualizer/saved-charts", otra).body, json::array());
    // Still there for its own tenant, and the job for anyone of it.
    EXPECT_EQ(send("GET", saved_path, luis).status, 200);
    EXPECT_EQ(send("GET", "/visualizer/charts/jobs/" + id, server.token_for("@ana")).status, 200);
    // Nor does its feed tell the other tenant of it.
    EXPECT_TRUE(reaches(luis, id, "COMPLETED"));
    // Checked after the job has completed, so a null here cannot be put down to asking too early.
    EXPECT_TRUE(feed_record(otra, id).is_null());
}

TEST_F(ChartStudio, ReadingNeedsReadSavingCreateAndDeletingDeleteOrOwnership) {
    const auto ana = server.token_for("@ana");
    const std::string tenant = server.control("POST", "/token", {{"userName", "@ana"}})["tenantId"];
    // This user has CREATE and DELETE but not READ, so each refusal below can come only from the
    // missing READ, even for saving and deleting.
    const auto made = send("POST", "/auth/superadmin/users", ana,
                           {{"tenantId", tenant},
                            {"userName", "@sinlectura"},
                            {"role", "USER"},
                            {"permissions", {"CREATE", "DELETE"}}});
    ASSERT_EQ(made.status, 201) << made.body.dump();
    const auto blind = server.token_for("@sinlectura");
    const auto kept = save(luis, "Hola.", three_charts());
    const auto kept_path = "/visualizer/saved-charts/" + kept["id"].get<std::string>();
    const auto job_id = ask(luis);

    const std::pair<const char*, std::string> calls[] = {
        {"POST", "/visualizer/charts"},
        {"GET", "/visualizer/charts/jobs/" + job_id},
        {"GET", "/visualizer/saved-charts"},
        {"POST", "/visualizer/saved-charts"},
        {"GET", kept_path},
        {"DELETE", kept_path},
        {"GET", "/dashboard/analysis-guide"},
    };
    for (const auto& [method, path] : calls) {
        // One body serves both POST endpoints, with a prompt for one and a list of charts for the
        // other, so that neither call could fail for its content instead of the permission.
        const auto body =
            std::string(method) == "POST" ? json{{"queryPrompt", "x"}, {"charts", json::array()}} : json();
        EXPECT_EQ(send(method, path, blind, body).status, 403) << method << " " << path;
    }
    // The refused DELETE left the chart in place; the checks on ownership further down need it
    // too.
    EXPECT_EQ(send("GET", kept_path, luis).status, 200);

    // A viewer reads and asks, but does not keep results.
    const auto invitado = server.token_for("@invitado");
    EXPECT_EQ(send("POST", "/visualizer/charts", invitado, {{"queryPrompt", "x"}}).status, 202);
    EXPECT_EQ(send("GET", "/dashboard/analysis-guide", invitado).status, 200);
    // The body is one that @luis may save, so the 403 is about the viewer's role.
    EXPECT_EQ(send("POST", "/visualizer/saved-charts", invitado, {{"charts", json::array()}}).status, 403);

    // Without DELETE a user removes only what they saved; an admin removes anything.
    const auto anas = save(ana, "De Ana.", json::array());
    const auto anas_path = "/visualizer/saved-charts/" + anas["id"].get<std::string>();
    EXPECT_EQ(send("DELETE", anas_path, luis).status, 403);
    // Has to run before @luis deletes the chart, while there is still something to refuse. Within
    // the tenant the refusal is 403, unlike the 404 given to another tenant.
    EXPECT_EQ(send("DELETE", kept_path, invitado).status, 403);
    EXPECT_EQ(send("DELETE", kept_path, luis).status, 204);
    EXPECT_EQ(send("DELETE", anas_path, ana).status, 204);
    // A chart of @luis that @ana did not save, to show that the admin's right does not depend on
    // ownership.
    const auto again = save(luis, "Otra vez.", json::array());
    EXPECT_EQ(send("DELETE", "/visualizer/saved-charts/" + again["id"].get<std::string>(), ana).status, 204);
}

TEST_F(ChartStudio, AnalysisGuideOfATenantWithoutDataHasNoTopics) {
    const auto guide = send("GET", "/dashboard/analysis-guide", luis);
    ASSERT_EQ(guide.status, 200);
    // The key is present with an empty list, so a client can loop over the topics without checking
    // for it.
    EXPECT_EQ(guide.body, (json{{"topics", json::array()}}));
}

// The road of the studio over loaded data: a guide example, asked for, comes back as
// charts on the job, the stream and the feed alike, and saving them summarises them.
TEST_F(ChartStudio, GuideExampleOverLoadedDataBecomesChartsThatCanBeSaved) {
    IngestionClient ingestion(server);
    // The first row is the header; the four below mix text columns with numeric ones, which gives
    // the guide something to group by and something to measure.
    const SheetSpec ventas{"Ventas",
                           {{"Región", "Producto", "Importe", "Cantidad"},
                            {"Norte", "Café", 120.5, 3},
                            {"Sur", "Té", 80, 2},
                            {"Norte", "Té", 40, 1},
                            {"Centro", "Café", 200, 5}}};
    // The upload must be complete before the guide is read, as the topics come from the loaded
    // data.
    ASSERT_EQ(ingestion.upload(luis, "ventas.xlsx", make_xlsx({ventas}))["status"], "COMPLETED");

    const auto guide = send("GET", "/dashboard/analysis-guide", luis).body;
    ASSERT_FALSE(guide["topics"].empty()) << guide.dump();
    for (const auto& each : guide["topics"]) {
        for (const char* key : {"entity", "displayName"}) {
            EXPECT_TRUE(each[key].is_string()) << each.dump();
        }
        for (const char* key : {"measures", "dimensions", "examples"}) {
            EXPECT_TRUE(each[key].is_array()) << each.dump();
        }
        EXPECT_TRUE(each["hasPeriod"].is_boolean()) << each.dump();
    }
    const auto& topic = guide["topics"][0];
    ASSERT_FALSE(topic["examples"].empty()) << topic.dump();

    StreamReader stream(server.port(), luis);
    ASSERT_TRUE(stream.wait_for_status());
    // The example is sent word for word: what the guide suggests must be a request that the chart
    // reader can answer with at least one chart.
    const auto id = ask(luis, topic["examples"][0].get<std::string>());
    ASSERT_TRUE(reaches(luis, id, "COMPLETED"));
    const auto data = job(luis, id)["data"];
    ASSERT_FALSE(data["charts"].empty()) << data.dump();
    ASSERT_TRUE(eventually([&] {
        const auto events = chart_events(stream.text(), id);
        return !events.empty() && events.back()["Status"] == "COMPLETED";
    }));
    EXPECT_EQ(chart_events(stream.text(), id).back()["Data"], data);
    EXPECT_EQ(feed_record(luis, id)["payload"]["data"], data);

    const auto saved = save(luis, data["reply"], data["charts"]);
    EXPECT_EQ(saved["chartCount"], data["charts"].size());
    // The summary's types are compared with chart_type_of applied to each returned spec, so the
    // test holds whichever marks the reader picks.
    for (std::size_t i = 0; i < data["charts"].size(); ++i) {
        EXPECT_EQ(saved["chartTypes"][i], chart_type_of(data["charts"][i]["spec"])) << i;
    }
}

TEST(ChartPersistence, SavedChartsAndUnfinishedJobsSurviveARestart) {
    // Declared before both servers so that it is destroyed after them and the directory outlives
    // the restart.
    const virelant::testing::TempDir scratch;
    auto options = quick_jobs();
    options.in_memory = false;
    options.data_dir = scratch.str();
    std::string job_id;
    json saved;
    {
        // The inner scope is the restart: the first server is destroyed at its closing brace,
        // before the second one opens the same directory.
        TestServer first(options);
        auto http = first.client();
        const auto luis = first.token_for("@luis");
        // Without the hold the job could finish before the server stops, and nothing unfinished
        // would be left to resume.
        first.control("POST", "/charts", {{"holdMs", 600000}});
        const auto started = http.Post("/visualizer/charts", bearer(luis),
                                       json{{"queryPrompt", "ventas"}}.dump(), "application/json");
        ASSERT_TRUE(started);
        job_id = body_of(started)["jobId"];
        const auto kept =
            http.Post("/visualizer/saved-charts", bearer(luis),
                      json{{"reply", "Hola."}, {"charts", three_charts()}}.dump(), "application/json");
        ASSERT_TRUE(kept);
        saved = body_of(kept);
        // Waits until the job has really begun, so that the restart finds it in PROCESSING and not
        // still in PENDING.
        ASSERT_TRUE(eventually([&] {
            return body_of(http.Get(("/visualizer/charts/jobs/" + job_id).c_str(), bearer(luis)))["status"] ==
                   "PROCESSING";
        }));
    }
    TestServer second(options);
    auto http = second.client();
    const auto luis = second.token_for("@luis");
    // Nobody asks again: the second server takes the stored job up by itself, under the same id,
    // and finishes it although the first one was still holding it.
    EXPECT_TRUE(eventually([&] {
        return body_of(http.Get(("/visualizer/charts/jobs/" + job_id).c_str(), bearer(luis)))["status"] ==
               "COMPLETED";
    }));
    // Equality with the summary received before the restart means that id, title, types and
    // creation time were all kept, and that the chart is there once.
    EXPECT_EQ(body_of(http.Get("/visualizer/saved-charts", bearer(luis))), json::array({saved}));
}

}  // namespace
}  // namespace devserver::testing
