/*
 * Checks HttpRequest against a local server, together with the header and URL helpers that belong
 * to it. The /echo route returns the method, content types and body it received, so a test reads
 * the request back from the answer. The cases without the fixture need no working server: they use
 * a listener that stays silent, an address that is never contacted, or plain text functions.
 */
#include "host/services/http/http_request.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/services/http/http_url.h"
#include "host/services/http/response_headers.h"
#include "tests/services/context_ending.h"
#include "tests/support/test_support.h"

namespace virelant::services {
namespace {

using webshell::Context;

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = server_.routes();
        // Answers with what arrived: method, every Content-Type value, body.
        const auto echo = [](const httplib::Request& req, httplib::Response& res) {
            std::string types;
            // Each value gets its own brackets, so a Content-Type sent twice would read
            // "[application/json][text/plain]" instead of passing unnoticed.
            for (std::size_t i = 0; i < req.get_header_value_count("Content-Type"); ++i) {
                types += "[" + req.get_header_value("Content-Type", i) + "]";
            }
            res.set_content(req.method + " " + types + " " + req.body, "text/plain");
        };
        r.Get("/echo", echo);
        r.Post("/echo", echo);
        r.Put("/echo", echo);
        r.Delete("/echo", echo);
        r.Get("/repeat", [](const httplib::Request&, httplib::Response& res) {
            // In httplib, set_header adds a line and does not replace one, so X-Multi goes out
            // twice.
            res.set_header("X-Multi", "uno");
            res.set_header("X-Multi", "dos");
            res.set_header("x-lower-case", "v");
            res.set_content("", "text/plain");
        });
        r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no existe", "text/plain");
        });
        r.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
        // The first request is plain http, so this tests the scheme of the redirect target.
        r.Get("/to-file-scheme", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server_.start();
    }

    testing::TestServer server_;
};

TEST_F(HttpRequestTest, SendsOneContentTypeTheCallersWinning) {
    struct Case {
        std::string method;
        std::map<std::string, std::string> headers;
        std::string body;
        std::string received;
    };
    // An empty method means GET. A caller's Content-Type replaces the default application/json
    // whatever its case, while an unrelated header such as X-Other leaves the default in place.
    // The blank at the end of the first row is the separator before an empty body.
    const std::vector<Case> cases = {
        {"", {}, "", "GET [application/json] "},
        {"POST", {{"content-type", "text/plain"}}, "hola", "POST [text/plain] hola"},
        {"PUT", {{"CONTENT-TYPE", "text/csv"}}, "a,b", "PUT [text/csv] a,b"},
        {"DELETE", {{"X-Other", "1"}}, "", "DELETE [application/json] "},
    };
    for (const auto& c : cases) {
        const auto result =
            HttpRequest(Context::background(), c.method, server_.url("/echo"), c.headers, c.body);
        ASSERT_TRUE(result.ok()) << result.error().message();
        EXPECT_EQ(result.value().Status, 200);
        EXPECT_EQ(result.value().Body, c.received);
    }
}

TEST_F(HttpRequestTest, JoinsRepeatedResponseHeadersUnderCanonicalNames) {
    const auto result = HttpRequest(Context::background(), "GET", server_.url("/repeat"), {}, "");
    ASSERT_TRUE(result.ok()) << result.error().message();
    const auto& headers = result.value().Headers;
    // Repeated lines are joined with a comma and a blank, in the order in which they came.
    EXPECT_EQ(headers.at("X-Multi"), "uno, dos");
    EXPECT_EQ(headers.at("X-Lower-Case"), "v");
    // This lookup respects case, so a count of 0 shows that the spelling sent by the server is not
    // kept beside the canonical one.
    EXPECT_EQ(headers.count("x-lower-case"), 0U);
}

TEST_F(HttpRequestTest, AnyStatusIsAResultAndRedirectsAreFollowed) {
    const auto missing = HttpRequest(Context::background(), "GET", server_.url("/missing"), {}, "");
    // An HTTP error status does not make the call fail; the caller has to check Status. Errors are
    // for requests that got no usable answer.
    ASSERT_TRUE(missing.ok()) << missing.error().message();
    EXPECT_EQ(missing.value().Status, 404);
    EXPECT_EQ(missing.value().Body, "no existe");

    const auto redirected = HttpRequest(Context::background(), "GET", server_.url("/redirect"), {}, "");
    ASSERT_TRUE(redirected.ok()) << redirected.error().message();
    EXPECT_EQ(redirected.value().Status, 200);
    // The default Content-Type is sent to the redirect's target too.
    EXPECT_EQ(redirected.value().Body, "GET [application/json] ");
}

TEST_F(HttpRequestTest, SpeaksOnlyHttpAndHttps) {
    // The literal is wrapped in std::string because the elements of a braced list in a range-for
    // must have one type.
    for (const auto& url : {std::string("file:///etc/hostname"), server_.url("/to-file-scheme")}) {
        const auto result = HttpRequest(Context::background(), "GET", url, {}, "");
        ASSERT_FALSE(result.ok()) << url;
        // The text carries no area prefix here, while downloads and uploads put their own in front
        // of the same words.
        EXPECT_EQ(result.error().message(), "unsupported protocol scheme \"file\"") << url;
    }
}

TEST(HttpRequest, ServerThatNeverAnswersHitsTheLimit) {
    const testing::SilentListener silent;
    // The limit is passed as 200 ms to keep the test short; nothing else would end this call, as
    // its context is never cancelled.
    const auto result =
        HttpRequest(Context::background(), "GET", silent.url("/"), {}, "", std::chrono::milliseconds(200));
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message().find("timed out"), std::string::npos) << result.error().message();
}

// Closing the window must not wait for a request the server never answers:
// the application context ends it, connection and all, at once.
TEST(HttpRequest, EndsWhenTheContextEnds) {
    const testing::SilentListener silent;
    testing::expectEndedByItsContext(
        [&](const Context& app) {
            // Twenty seconds lie well above the five that the helper allows. With a limit below
            // five, the request could end by its own timeout and still be back in time, so the
            // helper's wait would prove nothing.
            return HttpRequest(app, "GET", silent.url("/"), {}, "", std::chrono::seconds(20));
        },
        [](const webshell::Result<dtos::HttpResponseData>& result) {
            ASSERT_FALSE(result.ok());
            EXPECT_TRUE(result.error().is(webshell::kCanceled)) << result.error().message();
        });
}

TEST(HttpRequest, RefusesHeadersThatWouldSplitTheRequest) {
    // Written as it stands, the value would end its line and start a second header, "X-Injected:
    // 2". The expected error is about the header and not the connection, so nothing has to listen
    // at this address. The message names the field but does not repeat its value.
    const auto result =
        HttpRequest(Context::background(), "GET", "http://127.0.0.1:9/", {{"X-A", "1\r\nX-Injected: 2"}}, "");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "invalid header field \"X-A\"");
}

TEST(CanonicalHeaderName, UpperCasesWordStarts) {
    // The first letter of each part between hyphens becomes upper case and the rest lower, so
    // "X-REFRESH-TOKEN" changes as well as "content-type". Empty parts are kept, as in "a--b".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"content-type", "Content-Type"},
        {"X-REFRESH-TOKEN", "X-Refresh-Token"},
        {"etag", "Etag"},
        {"a--b", "A--B"},
        {"", ""},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(canonicalHeaderName(given), expected);
    }
}

TEST(UrlForLog, DropsCredentialsQueryAndFragment) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://bucket.example/obj?X-Amz-Signature=abc&X-Amz-Expires=60", "https://bucket.example/obj"},
        {"http://user:secret@h:3000/events/sse#f", "http://h:3000/events/sse"},
        {"http://h/a@b", "http://h/a@b"},
        {"http://h", "http://h"},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(urlForLog(given), expected);
    }
}

}  // namespace
}  // namespace virelant::services
