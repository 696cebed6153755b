// The schema assistant's job end to end: the request answered at once, the
// explanation streamed in pieces, the outcome on the event stream and in the feed.
#include <gtest/gtest.h>

#include "ingestion_client.h"
#include "stream_reader.h"
#include "test_server.h"

namespace devserver::testing {
namespace {

using nlohmann::json;

// A short delay keeps the streamed pieces coming quickly while the explanation still arrives as
// separate events.
Options quick_jobs() {
    auto options = test_options();
    options.job_delay = std::chrono::milliseconds(8);
    return options;
}

// The payloads of every "schema-proposal" event of one proposal, in arrival order.
std::vector<json> proposal_events(const std::string& stream, const std::string& proposal_id) {
    std::vector<json> out;
    // Matching the event line together with the start of its data line skips events of other kinds
    // on the same stream.
    const std::string marker = "event: schema-proposal\ndata: ";
    for (auto at = stream.find(marker); at != std::string::npos; at = stream.find(marker, at + 1)) {
        const auto start = at + marker.size();
        // The text may end in the middle of an event. Then no newline is found, the substring runs
        // to the end, and the parser, told not to throw, returns a discarded value that the object
        // check drops.
        auto payload = json::parse(stream.substr(start, stream.find('\n', start) - start), nullptr, false);
        if (payload.is_object() && payload.value("ProposalID", "") == proposal_id) {
            out.push_back(std::move(payload));
        }
    }
    return out;
}

// Runs proposals as @luis against a fresh server and reads the outcome from two places, the event
// stream and the notification feed.
class SchemaProposalJob : public ::testing::Test {
protected:
    TestServer server{quick_jobs()};
    IngestionClient client{server};
    std::string luis = server.token_for("@luis");
    // The feed names the actor by user id, so the id is fetched here for comparison with
    // actorUserId.
    std::string luis_id = server.control("POST", "/token", {{"userName", "@luis"}})["userId"];

    // Starts a proposal and waits for its final event; answers all its events.
    std::pair<std::string, std::vector<json>> run(const json& body) {
        // The stream is opened and its status awaited before the request is posted; otherwise the
        // first pieces could be sent before anyone listens.
        StreamReader stream(server.port(), luis);
        EXPECT_TRUE(stream.wait_for_status());
        const auto started = client.post(luis, "/dataloader/schemas/proposal", body);
        EXPECT_EQ(started["httpStatus"], 202) << started.dump();
        const std::string id = started.value("proposalId", "");
        EXPECT_FALSE(id.empty());
        // Each poll parses all the text received so far. The wait ends at the first last event
        // that is not PROCESSING, so a failed proposal ends it as well as a completed one.
        const bool ended = eventually([&] {
            const auto events = proposal_events(stream.text(), id);
            return !events.empty() && events.back()["Status"] != "PROCESSING";
        });
        EXPECT_TRUE(ended) << stream.text();
        return {id, proposal_events(stream.text(), id)};
    }

    // Finds the feed item of one proposal, or null, which the callers that test is_object report
    // as a failure.
    json feed_record(const std::string& id) {
        const auto feed = client.get(luis, "/notifications");
        for (const auto& item : feed["items"]) {
            if (item["type"] == "schema_proposal" && item["resourceId"] == id) {
                return item;
            }
        }
        return nullptr;
    }
};

// Follows a successful proposal: several PROCESSING pieces, then one final event with the schema,
// then a matching feed record.
TEST_F(SchemaProposalJob, StreamsTheExplanationThenCompletesWithTheDefinition) {
    const auto [id, events] = run({{"promptQuery", "Quiero controlar las ventas de mis productos"}});
    ASSERT_GE(events.size(), 4u);
    std::string explanation;
    // The bound i + 1 < size leaves out the final event, which carries the definition instead of a
    // piece of text.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["Status"], "PROCESSING");
        const std::string delta = events[i].value("Delta", "");
        EXPECT_FALSE(delta.empty());
        explanation += delta;
    }
    EXPECT_NE(explanation.find("ventas"), std::string::npos) << explanation;
    EXPECT_NE(explanation.find("Relaciones"), std::string::npos) << explanation;

    const auto& last = events.back();
    EXPECT_EQ(last["Status"], "COMPLETED");
    EXPECT_EQ(last["Message"], "");
    EXPECT_EQ(last["Fixes"], json::array());
    // Collected into a set, so the order in which the tables are proposed does not matter.
    std::set<std::string> tables;
    for (const auto& table : last["Data"]["tables"]) {
        tables.insert(table["name"].get<std::string>());
    }
    EXPECT_EQ(tables, (std::set<std::string>{"ventas", "productos", "clientes"}));
    EXPECT_EQ(last["Data"]["relations"].size(), 2u);

    const auto record = feed_record(id);
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["status"], "COMPLETED");
    EXPECT_EQ(record["actorUserId"], luis_id);
    // The record must hold the same definition as the event, so a user who missed the stream still
    // gets the full result from the feed.
    EXPECT_EQ(record["payload"]["schema"], last["Data"]);
    EXPECT_EQ(record["payload"]["fixes"], json::array());
    EXPECT_FALSE(record["title"].get<std::string>().empty());
}

// Sends an existing schema along with the request, so the answer must build on it and not start
// again.
TEST_F(SchemaProposalJob, ReworksTheSentSchemaAndReportsItsFixes) {
    const json current = {
        {"tables", {{{"name", "clientes"}, {"columns", {{{"name", "nombre"}, {"type", "string"}}}}}}}};
    const auto [id, events] =
        run({{"promptQuery", "agrega la columna email a clientes"}, {"currentSchema", current}});
    ASSERT_FALSE(events.empty());
    const auto& last = events.back();
    ASSERT_EQ(last["Status"], "COMPLETED") << last.dump();
    // The request asks for email alone, and the sent table has no id. The result has id in front,
    // the original nombre kept and email at the end, with one fix reported.
    EXPECT_EQ(last["Data"]["tables"][0]["columns"], json::array({{{"name", "id"}, {"type", "integer"}},
                                                                 {{"name", "nombre"}, {"type", "string"}},
                                                                 {{"name", "email"}, {"type", "string"}}}));
    ASSERT_EQ(last["Fixes"].size(), 1u);
    EXPECT_EQ(feed_record(id)["payload"]["fixes"], last["Fixes"]);
}

// The request is accepted with 202 and fails later, within the job. The single event shows that no
// explanation was streamed before the failure.
TEST_F(SchemaProposalJob, ARequestItCannotReadFailsWithAMessage) {
    const auto [id, events] = run({{"promptQuery", "hola"}});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["Status"], "FAILED");
    const std::string message = events[0].value("Message", "");
    // The message has to mention ventas, so it offers a subject the assistant can handle and does
    // not merely report an error.
    EXPECT_NE(message.find("ventas"), std::string::npos) << message;
    EXPECT_FALSE(events[0].contains("Data"));

    const auto record = feed_record(id);
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["status"], "FAILED");
    EXPECT_EQ(record["message"], message);
    EXPECT_EQ(record["actorUserId"], luis_id);
}

// These bodies are refused at once with 422, unlike a readable but unusable request, which becomes
// a failed job.
TEST_F(SchemaProposalJob, RefusesABodyWithoutARequest) {
    // In turn: no request, a blank one, one that is not text, and a valid request whose current
    // schema is a string instead of an object.
    for (const json& body : {json::object(), json{{"promptQuery", "   "}}, json{{"promptQuery", 3}},
                             json{{"promptQuery", "ventas"}, {"currentSchema", "tablas"}}}) {
        SCOPED_TRACE(body.dump());
        const auto answer = client.post(luis, "/dataloader/schemas/proposal", body);
        EXPECT_EQ(answer["httpStatus"], 422);
        EXPECT_FALSE(answer.value("message", "").empty());
    }
    // An empty feed shows that none of the refused bodies started a job.
    EXPECT_EQ(client.get(luis, "/notifications")["items"], json::array());
}

}  // namespace
}  // namespace devserver::testing
