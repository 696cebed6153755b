// Log lines hold what requests carry as text: a request cannot end a line or write one.
#include <chrono>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "devserver/common/log.h"
#include "devserver/common/log_text.h"
#include "raw_connection.h"
#include "test_server.h"

namespace devserver::testing {
namespace {

// Checks that text taken from a request stays within one log line, first on escape_log_text alone
// and then through a running server. The server test sends a path whose %0D%0A decodes to a line
// break followed by an invented log entry, and reads back what the server wrote to stderr. Stderr
// capture therefore has to begin before the server starts and end after the log is flushed.
TEST(LogLines, ControlCharactersAndBackslashesAreWrittenAsEscapes) {
    const struct {
        const char* text;
        const char* logged;
    } cases[] = {
        {"/schemas/abc", "/schemas/abc"},
        {"/a\n2027-01-04 00:00:00.000 info devserver: forged",
         "/a\\n2027-01-04 00:00:00.000 info devserver: forged"},
        {"/a\r\n\tb", "/a\\r\\n\\tb"},
        {"\x1b[31mrojo\x1b[0m\x7f", "\\x1b[31mrojo\\x1b[0m\\x7f"},
        {"antes\\ndespués", "antes\\\\ndespués"},
        {"a\xC2\x85z", "a\\u0085z"},                         // NEL
        {"a\xE2\x80\xA8z\xE2\x80\xA9", "a\\u2028z\\u2029"},  // line and paragraph separators
        {"Ñandú €", "Ñandú €"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_log_text(c.text), c.logged) << c.text;
    }
}

TEST(LogLines, ARequestPathWithAnEncodedLineBreakDoesNotForgeALogLine) {
    auto options = test_options();
    // The request has to be logged for this test to have anything to read, so quiet is switched
    // off.
    options.quiet = false;
    ::testing::internal::CaptureStderr();
    {
        TestServer server(options);
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.send(
            "GET /healthz%0D%0A2027-01-04%2000:00:00.000%20info%20devserver:%20forged HTTP/1.1\r\n"
            "Host: 127.0.0.1\r\nConnection: close\r\n\r\n"));
        EXPECT_NE(connection.status_within(std::chrono::seconds(5)), 0);
        // Flushed before the capture is read, so entries the logger still holds are part of the
        // captured text.
        log().flush();
    }
    const auto captured = ::testing::internal::GetCapturedStderr();
    std::istringstream lines(captured);
    std::string line;
    // Without this flag the test would pass on a log that never mentions the request at all.
    bool seen = false;
    while (std::getline(lines, line)) {
        if (line.find("forged") != std::string::npos) {
            seen = true;
            EXPECT_NE(line.find("GET /healthz\\r\\n2027-01-04 00:00:00.000 info devserver: forged"),
                      std::string::npos)
                << line;
        }
        EXPECT_FALSE(line.starts_with("2027-01-04 00:00:00.000")) << line;
    }
    EXPECT_TRUE(seen) << captured;
}

}  // namespace
}  // namespace devserver::testing
