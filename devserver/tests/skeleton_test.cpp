// The stand-in's frame: health, error shape, CORS, flags, and the program's own start
// and stop.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_server.h"

namespace devserver::testing {
namespace {

// The request carries no Authorization header, so a 200 shows that the health route needs no
// login.
TEST(Skeleton, HealthzAnswersWithoutToken) {
    TestServer server;
    auto result = server.client().Get("/healthz");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(body_of(result)["status"], "ok");
}

TEST(Skeleton, UnknownRouteAndWrongMethodAnswerInTheErrorShape) {
    TestServer server;
    auto http = server.client();
    struct Case {
        const char* method;
        const char* path;
        int status;
    };
    // The cases fail for different reasons: an unknown path gives 404, a known path with the wrong
    // method gives 405, and an extra segment after the login path gives 404 because routes match
    // whole paths.
    for (const Case c : {Case{"GET", "/no/such/route", 404}, Case{"DELETE", "/healthz", 405},
                         Case{"POST", "/auth/login/extra", 404}}) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        // Anything other than GET and DELETE goes out as a POST with an empty JSON object, so a
        // case with another verb needs its own branch here.
        auto result = c.method == std::string("GET")      ? http.Get(c.path)
                      : c.method == std::string("DELETE") ? http.Delete(c.path)
                                                          : http.Post(c.path, "{}", "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
        const auto body = body_of(result);
        // The keyed reads below need an object, so an array or plain string stops the test here.
        ASSERT_TRUE(body.is_object());
        EXPECT_EQ(body["status"], c.status);
        EXPECT_TRUE(body["title"].is_string() && !body["title"].get<std::string>().empty());
        EXPECT_TRUE(body["message"].is_string() && !body["message"].get<std::string>().empty());
    }
}

// The text fails at the JSON parser, before any credentials could be looked at, and the 400 has to
// appear both in the status line and in the body.
TEST(Skeleton, MalformedJsonBodyIsABadRequest) {
    TestServer server;
    auto result = server.client().Post("/auth/login", "{not json", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(body_of(result)["status"], 400);
}

TEST(Cors, PreflightIsAnsweredOnlyForTheInterfaceOrigins) {
    auto options = test_options();
    // The trailing slash is deliberate: the matching case below sends the origin without one, as
    // browsers do, so the option has to be normalised before it is compared.
    options.extra_origins = {"http://example.test:8080/"};
    TestServer server(options);
    auto http = server.client();
    struct Case {
        const char* origin;
        bool allowed;
    };
    for (const Case c :
         {Case{"app://localhost", true}, Case{"http://localhost:5173", true},
          Case{"http://127.0.0.1:5173", true}, Case{"http://example.test:8080", true},
          Case{"http://localhost:5174", false}, Case{"https://app.localhost", false}, Case{"null", false}}) {
        SCOPED_TRACE(c.origin);
        // Browsers send preflights without credentials, so this one has no token although the path
        // lies under /auth.
        auto result =
            http.Options("/auth/superadmin/users",
                         {{"Origin", c.origin},
                          {"Access-Control-Request-Method", "PUT"},
                          {"Access-Control-Request-Headers", "authorization, content-type, x-refresh-code"}});
        ASSERT_TRUE(result);
        if (c.allowed) {
            EXPECT_EQ(result->status, 204);
            // The answer names the caller's own origin, not a wildcard.
            EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), c.origin);
            EXPECT_NE(result->get_header_value("Access-Control-Allow-Methods").find("PUT"),
                      std::string::npos);
            // The allowed headers are compared as exact text, so their order and lower case
            // matter; the methods above only have to contain PUT.
            EXPECT_EQ(result->get_header_value("Access-Control-Allow-Headers"),
                      "authorization, content-type, x-refresh-code");
        } else {
            // The exact refusal code is left open. What makes a browser block the real request is
            // the missing Allow-Origin header.
            EXPECT_GE(result->status, 400);
            EXPECT_FALSE(result->has_header("Access-Control-Allow-Origin"));
        }
    }
}

TEST(Cors, AnswersExposeTheSessionHeadersToAllowedOriginsOnly) {
    TestServer server;
    auto http = server.client();
    auto allowed = http.Get("/healthz", {{"Origin", "app://localhost"}});
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "app://localhost");
    // Page scripts can read few response headers unless they are listed here; without these names
    // the interface could not pick up its session tokens.
    const auto exposed = allowed->get_header_value("Access-Control-Expose-Headers");
    for (const char* name : {"Authorization", "X-Refresh-Token", "X-Refresh-Code"}) {
        EXPECT_NE(exposed.find(name), std::string::npos) << name;
    }
    // A foreign origin still gets its 200, since CORS is enforced by the browser, which withholds
    // the answer from the page when the header is absent.
    auto other = http.Get("/healthz", {{"Origin", "http://evil.test"}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
}

TEST(Flags, ParseTable) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    const std::vector<Case> cases{
        {{"--port", "0", "--memory", "--test-controls"}, true},
        {{"--memory", "--data", "/tmp/x"}, false},
        {{"--port", "70000"}, false},
        {{"--port"}, false},
        {{"--allow-origin"}, false},
        {{"--token-lifetime", "0"}, false},
        {{"--keepalive-interval", "abc"}, false},
        {{"--job-delay-ms", "-1"}, false},
        {{"--frobnicate"}, false},
        // The controls take no token: never on an address others reach.
        {{"--test-controls", "--host", "0.0.0.0"}, false},
        {{"--host", "192.168.1.20", "--test-controls"}, false},
        {{"--test-controls", "--host", "127.0.0.1"}, true},
        {{"--test-controls", "--host", "localhost"}, true},
        {{"--host", "0.0.0.0"}, true},
        {{"--public-url", "ftp://archivos.example.test"}, false},
        {{"--public-url", "https://archivos.example.test/"}, true},
        {{"--streams-per-user", "0"}, false},
    };
    for (const auto& c : cases) {
        // Index 0 holds the program name, as in a real argv, so the flags under test start at
        // index 1.
        std::vector<const char*> argv{"virelant-devserver"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto parsed = parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(parsed.ok(), c.ok) << (c.args.empty() ? "" : c.args.front());
    }
    const char* argv[] = {"virelant-devserver", "--keepalive-interval", "0.05", "--allow-origin",
                          "http://a.test",      "--job-delay-ms",       "0"};
    // The count is the program name plus three flag and value pairs: 1 + 3 * 2 = 7.
    const auto parsed = parse_options(7, argv);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->job_delay, std::chrono::milliseconds(0));
    // The keep-alive flag takes fractional seconds, so 0.05 becomes 50 ms, while the job delay is
    // given in milliseconds directly.
    EXPECT_EQ(parsed->keepalive_interval, std::chrono::milliseconds(50));
    EXPECT_EQ(parsed->extra_origins, std::vector<std::string>{"http://a.test"});
    // Neither flag was passed, so these two are the defaults.
    EXPECT_EQ(parsed->port, 3000);
    EXPECT_EQ(parsed->host, "127.0.0.1");
}

// The real program on a free port: the listening line comes first on standard output,
// and SIGTERM ends the process cleanly.
class ChildServer {
public:
    // If the pipe cannot be made, pid_ stays -1 and stdout_ null; first_line() then returns an
    // empty string and the test fails on the port.
    explicit ChildServer(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            close(out[0]);
            // execv wants writable, null-terminated pointers, hence the cast and the final
            // nullptr. The pointers borrow from args, which lives until the process image is
            // replaced.
            std::vector<char*> argv{const_cast<char*>(DEVSERVER_EXECUTABLE)};
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(DEVSERVER_EXECUTABLE, argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and stdio buffers that
            // fork copied from the test process.
            _exit(127);
        }
        // The parent must drop its copy of the write end, or a child that dies silently would
        // leave fgets waiting for an end of file that never comes.
        close(out[1]);
        stdout_ = fdopen(out[0], "r");
    }
    ~ChildServer() {
        // A reaped pid may be reused by the system, so it must not be signalled again; a pid of -1
        // would address a whole set of processes.
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_ != nullptr) {
            fclose(stdout_);
        }
    }
    std::string first_line() {
        char line[256] = {};
        if (stdout_ == nullptr || std::fgets(line, sizeof line, stdout_) == nullptr) {
            return {};
        }
        return line;
    }
    // The exit status after SIGTERM; -1 when it did not end within the safety limit.
    int terminate() {
        kill(pid_, SIGTERM);
        // WNOHANG returns at once while the child runs, so 300 rounds of 100 ms give it about 30
        // seconds.
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                // Death by signal is reported the shell's way: an unhandled SIGTERM (15) gives
                // 143, so the expected 0 means the program caught it and exited by itself.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    FILE* stdout_ = nullptr;
    bool reaped_ = false;
};

// Returns 0 when the line starts differently. The newline kept by fgets does no harm, as stoi
// stops at it: "...127.0.0.1:43210\n" gives 43210.
int port_from_line(const std::string& line) {
    const std::string prefix = "listening on http://127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
        return 0;
    }
    return std::stoi(line.substr(prefix.size()));
}

TEST(Program, PrintsItsAddressFirstAndStopsOnSigterm) {
    ChildServer child({"--memory", "--port", "0", "--password-iterations", "1000"});
    const std::string line = child.first_line();
    const int port = port_from_line(line);
    ASSERT_GT(port, 0) << line;
    // There is no retry, so the program must already be listening when it prints its line.
    httplib::Client http("127.0.0.1", port);
    auto result = http.Get("/healthz");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(child.terminate(), 0);
}

}  // namespace
}  // namespace devserver::testing
