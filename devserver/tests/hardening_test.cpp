// What an attacker or a careless client can send: bodies too large or cut short,
// nesting too deep, no token, too many event streams, a forged Host. The stand-in
// refuses each without holding more than its limits and keeps answering "/healthz".
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ingestion_client.h"
#include "raw_connection.h"
#include "stream_reader.h"
#include "test_server.h"

namespace devserver::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Every refusal here is immediate; before the limits existed the same requests waited
// for a body that never came.
constexpr auto kPrompt = 3s;

// The three-second timeouts turn a server with no free thread into a quick failure instead of a
// long wait. ASSERT_TRUE leaves only this helper, so the calling test runs on after a failure.
void expect_healthy(const TestServer& server) {
    auto http = server.client();
    http.set_connection_timeout(3, 0);
    http.set_read_timeout(3, 0);
    auto result = http.Get("/healthz");
    ASSERT_TRUE(result) << "the stand-in stopped answering";
    EXPECT_EQ(result->status, 200);
}

// Puts all openings before all closings: "[" and "]" with depth 2 give "[[]]". The result is
// balanced, so a refusal is about the depth and not about broken syntax.
std::string nested(const std::string& open, const std::string& close, std::size_t depth) {
    std::string text;
    text.reserve(depth * (open.size() + close.size()));
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// Builds the request by hand so that a test decides which length or coding header is present,
// which an HTTP library would fill in itself. An empty token leaves the Authorization line out.
// The headers must be empty or end in CRLF, because the blank line that closes the head follows
// them directly.
std::string request(const std::string& head, const std::string& token, const std::string& headers,
                    const std::string& body = {}) {
    return head + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") + headers + "\r\n" + body;
}

// HTTP counts the length in bytes, as size() does: "{bad!" gives 5.
std::string with_length(const std::string& body) {
    return "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
}

// Cuts the body into chunks of at most 65536 bytes, each led by its size in hexadecimal: a full
// chunk is announced as 10000, "{bad!" as 5. A chunk of size zero ends the body, so the loop must
// never write an empty piece; an empty body gives the closing chunk alone.
std::string chunked(const std::string& body) {
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += 65536) {
        const auto piece = body.substr(at, 65536);
        std::array<char, 32> size{};
        std::snprintf(size.data(), size.size(), "%zx\r\n", piece.size());
        out += size.data() + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

TEST(Hardening, BadRequestsAreRefusedAndAuthenticationComesFirst) {
    TestServer server;
    const std::string ana = server.token_for("@ana");
    const std::string by_chunks = "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n";
    // Both nested bodies are balanced JSON and go out with a valid token, so they get as far as
    // the parser and its depth limit.
    const std::string deep_permissions =
        R"({"userId":"x","role":"USER","permissions":)" + nested("[", "]", 100000) + "}";
    const std::string deep_accept = R"({"accept":)" + nested("[", "]", 50000) + "}";
    // Well-formed sign-ins, only too large: without the limit they would be read whole
    // and answered 401.
    const std::string large_login =
        R"({"userName":")" + std::string(std::size_t{2} * 1024 * 1024, 'a') + R"(","password":"x"})";
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    };
    // The two read-all cases without a token carry JSON that cannot be parsed. Answering 401 and
    // not 400 shows that the token is checked before the body, whether it comes with a length or
    // in chunks.
    const std::vector<Case> cases{
        {"declared length past the JSON limit",
         request("POST /auth/login", "", with_length(large_login), large_login), 413},
        {"chunked JSON past its limit", request("POST /auth/login", "", by_chunks, chunked(large_login)),
         413},
        {"malformed JSON without a token",
         request("POST /notifications/read-all", "", with_length("{bad!"), "{bad!"), 401},
        {"chunked body without a token",
         request("POST /notifications/read-all", "", by_chunks, chunked("{bad!")), 401},
        {"no length and no coding: an empty body", request("POST /notifications/read-all", ana, ""), 204},
        {"nesting 100000 deep",
         request("PUT /auth/superadmin/users", ana, with_length(deep_permissions), deep_permissions), 400},
        {"nested arrays in a decision",
         request("POST /docengine/ingestion-jobs/x/review", ana, with_length(deep_accept), deep_accept), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A connection per case, because a server may close the one on which it refused a body
        // without reading it to the end.
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.send(c.bytes));
        // The wait is bounded, so a server that still hopes for more body misses the deadline and
        // fails the case.
        EXPECT_EQ(connection.status_within(kPrompt), c.status);
    }
    expect_healthy(server);
}

// A body far past any limit, to a path that does not even exist: read past and dropped
// up to a bound, then the connection is cut; never held whole.
TEST(Hardening, ABodyFarPastAnyLimitIsCutNotHeld) {
    TestServer server;
    RawConnection connection(server.port());
    // The head promises chunks and the closing one is never sent, so the server cannot put off its
    // decision until the body ends.
    ASSERT_TRUE(connection.send(request("POST /no/such/path", "", "Transfer-Encoding: chunked\r\n")));
    // The size line is hexadecimal: 100000 there is 0x100000, or 1048576 bytes.
    const std::string megabyte = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
    constexpr int kMegabytes = 96;
    int sent = 0;
    // A failed send means that the server has closed the connection. Socket buffers may take some
    // pieces after the cut, so the count is compared with the full 96 and not with an exact bound.
    while (sent < kMegabytes && connection.send(megabyte)) {
        ++sent;
    }
    EXPECT_LT(sent, kMegabytes) << "the stand-in read the whole body";
    expect_healthy(server);
}

TEST(Hardening, RefusedValuesAreNamedNotRepeated) {
    TestServer server;
    const std::string ana = server.token_for("@ana");
    const std::string tenant = server.control("POST", "/token", {{"userName", "@ana"}})["tenantId"];
    auto http = server.client();
    // An object with a recognisable key stands where the name of a permission belongs.
    const json body = {{"tenantId", tenant},
                       {"userName", "@nuevo"},
                       {"role", "USER"},
                       {"permissions", {{{"<marca>", {1, 2, 3}}}}}};
    auto result = http.Post("/auth/superadmin/users", bearer(ana), body.dump(), "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 422);
    EXPECT_EQ(body_of(result)["field"], "permissions");
    // The key occurs nowhere else, so finding it in the answer would mean that the input was
    // echoed. The answer names the field instead.
    EXPECT_EQ(result->body.find("<marca>"), std::string::npos) << result->body;
}

TEST(Hardening, ObjectUploadsStopAtTheTenantsSizeLimitWhateverTheEncoding) {
    TestServer server;
    IngestionClient client(server);
    const std::string luis = server.token_for("@luis");
    constexpr std::size_t kLimit = 100000;
    // A low limit keeps the bodies of this test small.
    server.control("POST", "/ingestion/limits", {{"maxFileBytes", kLimit}});
    // Every upload announces exactly the limit, so the URL is granted and a refusal can only come
    // from the PUT itself.
    const auto presigned = [&] {
        auto answer = client.presign(luis, "libro.xlsx", kLimit);
        EXPECT_EQ(answer["httpStatus"], 200);
        return answer;
    };
    // The status carries a jobId once the object was taken in; without one, the refused body
    // started no job.
    const auto arrived = [&](const json& answer) {
        return client.status(luis, answer["uploadId"]).contains("jobId");
    };

    const auto exact = presigned();
    EXPECT_EQ(client.put(exact["url"], std::string(kLimit, 'x')), 200);
    EXPECT_TRUE(arrived(exact));

    const auto over = presigned();
    // The limit itself is allowed: 100000 bytes passed above, and 100001 do not.
    EXPECT_EQ(client.put(over["url"], std::string(kLimit + 1, 'x')), 413);
    EXPECT_FALSE(arrived(over));

    // Without a length the body comes in chunks: counted as it arrives all the same.
    const auto streamed = presigned();
    auto http = server.client();
    std::size_t sent = 0;
    // This form of httplib's Put takes a content provider and no length, which makes it send the
    // body in chunks.
    auto result = http.Put(
        path_of(streamed["url"]), httplib::Headers{},
        [&](std::size_t, httplib::DataSink& sink) {
            const std::string piece(10000, 'x');
            // The test is "greater than", so ten pieces, exactly 100000 bytes, are not the end: an
            // eleventh goes out and 110000 bytes are offered in all.
            if (sent > kLimit) {
                sink.done();
                return true;
            }
            sent += piece.size();
            return sink.write(piece.data(), piece.size());
        },
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    EXPECT_FALSE(arrived(streamed));
    expect_healthy(server);
}

TEST(Hardening, StreamsAreCappedPerUserAndLeaveThreadsForOtherRequests) {
    auto options = test_options();
    options.threads = 8;  // 6 for streams, 2 kept for everything else
    options.streams_per_user = 2;
    TestServer server(options);
    // Three users with two streams each fill the six places. The refused stream needs a fourth
    // user who is still below the cap per user.
    server.control("POST", "/tenants",
                   {{"name", "Otra"}, {"users", {{{"userName", "@otra"}, {"role", "USER"}}}}});

    // The readers live here until the test ends, because losing one would free its thread on the
    // server. Holding them by unique_ptr keeps the pointers that open_stream hands out valid when
    // the vector grows.
    std::vector<std::unique_ptr<StreamReader>> streams;
    const auto open_stream = [&](const std::string& user) {
        streams.push_back(std::make_unique<StreamReader>(server.port(), server.token_for(user)));
        EXPECT_TRUE(streams.back()->wait_for_status()) << user;
        return streams.back().get();
    };
    // A third stream of one user closes that user's oldest.
    auto* oldest = open_stream("@luis");
    open_stream("@luis");
    open_stream("@luis");
    EXPECT_TRUE(oldest->wait_for_end());
    EXPECT_EQ(server.control("GET", "/sse?userName=@luis")["openForUser"], 2);
    // Each user opens three and keeps two, which with the first user's two makes six. The last one
    // arrives when six are already open and still gets 200, because its own user's oldest stream
    // makes room.
    for (const char* user : {"@ana", "@ana", "@ana", "@invitado", "@invitado", "@invitado"}) {
        EXPECT_EQ(open_stream(user)->status(), 200) << user;
    }
    // Six streams hold six threads: a seventh is refused, ordinary requests still run.
    EXPECT_EQ(open_stream("@otra")->status(), 503);
    EXPECT_EQ(server.control("GET", "/sse")["open"], 6);
    expect_healthy(server);
}

TEST(Hardening, PresignedUrlsStartWithThePublicAddressWhateverTheHostHeader) {
    // One round leaves public_url unset and expects the server's own address; the other sets it
    // and expects that address.
    for (const std::string& public_url : {std::string(), std::string("https://archivos.example.test")}) {
        SCOPED_TRACE(public_url);
        auto options = test_options();
        if (!public_url.empty()) {
            options.public_url = public_url;
        }
        TestServer server(options);
        const std::string expected = public_url.empty() ? server.base_url() : public_url;
        auto http = server.client();
        auto headers = bearer(server.token_for("@luis"));
        // httplib adds its own Host only when the caller gives none, so this one is sent. A URL
        // built from the header would begin with this name.
        headers.emplace("Host", "atacante.example:666");
        auto result = http.Get("/docengine/url/presigned?name=libro.xlsx&size=10", headers);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200);
        const std::string url = body_of(result)["url"];
        // rfind with position 0 looks at the start of the string only, so a match further along
        // does not count.
        EXPECT_EQ(url.rfind(expected + "/objects/", 0), 0U) << url;
        expect_healthy(server);
    }
}

}  // namespace
}  // namespace devserver::testing
